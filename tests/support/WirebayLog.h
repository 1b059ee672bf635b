// Reading the Wirebay stand-in's call log and driving its control file.
//   log lines:  "<ms> W u<usage> XX .. [FAIL]", "<ms> R u<usage> XX .. [FAIL]",
//               "<ms> OPEN [FAIL]", "<ms> CLOSE", "<ms> FILTER <23 hex values>",
//               "<ms> CALLBACK SET|NULL", "<ms> ATTACH u<n>", "<ms> REMOVE u<n>",
//               "<ms> INPUT u<n> XX ..", "<ms> ACK <control line number>"
//   commands:   attach <usage>.., remove <usage>.., input <usage> <hex bytes>,
//               fwreply <8 hex bytes>, fail write on|off, fail open on|off
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct WirebayEntry {
    long long ms = 0;
    std::string kind;                   // W, R, OPEN, CLOSE, FILTER, CALLBACK, ATTACH, REMOVE, INPUT, ACK
    int usage = 0;                      // W, R, ATTACH, REMOVE, INPUT
    std::vector<unsigned char> bytes;   // W, R, INPUT
    std::vector<unsigned long> values;  // FILTER: the 23 values; ACK: the line number
    std::string word;                   // CALLBACK: SET or NULL
    bool fail = false;
    std::string line;  // the whole line
};

std::vector<WirebayEntry> ReadWirebayLog(const std::wstring& path);
// The entries of one kind, in log order.
std::vector<WirebayEntry> EntriesOfKind(const std::vector<WirebayEntry>& log, const std::string& kind);
// "0A 03 01 00 00 00 00 00" -> bytes.
std::vector<unsigned char> HexBytes(const std::string& text);

// A log and a control file in a scratch folder of their own, named for the
// stand-in through WIREBAY_LOG, WIREBAY_CTL and WIREBAY_ATTACHED.
class WirebaySession {
public:
    explicit WirebaySession(const std::wstring& name, bool attached = true);
    // The stand-in reads its environment on its first call: call this before.
    void ExportToThisProcess() const;
    // For a child process (ChildProcess::Start).
    std::vector<std::pair<std::wstring, std::wstring>> Environment() const;
    const std::wstring& LogPath() const { return m_log; }
    const std::wstring& ControlPath() const { return m_control; }
    std::vector<WirebayEntry> Log() const { return ReadWirebayLog(m_log); }

    // Appends one command line; returns its line number.
    int Send(const std::string& command);
    bool WaitForAck(int lineNumber, DWORD timeoutMs = 5000) const;
    // Sends and waits until the stand-in has carried it out.
    bool Command(const std::string& command, DWORD timeoutMs = 5000);
    // Waits until an entry satisfies the condition.
    bool WaitForEntry(const std::function<bool(const WirebayEntry&)>& condition, DWORD timeoutMs = 5000) const;

private:
    std::wstring m_log, m_control;
    bool m_attached;
    int m_lines = 0;
};

}  // namespace testsupport
