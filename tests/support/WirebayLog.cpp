#include "WirebayLog.h"

#include <sstream>

#include "TestSupport.h"

namespace testsupport {

std::vector<unsigned char> HexBytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) bytes.push_back((unsigned char)strtoul(word.c_str(), nullptr, 16));
    return bytes;
}

static WirebayEntry ParseLine(const std::string& line) {
    WirebayEntry entry;
    entry.line = line;
    std::istringstream words(line);
    words >> entry.ms >> entry.kind;
    std::vector<std::string> rest;
    std::string word;
    while (words >> word) rest.push_back(word);
    // A trailing FAIL is taken off first so it is never parsed as a byte or value.
    if (!rest.empty() && rest.back() == "FAIL") {
        entry.fail = true;
        rest.pop_back();
    }
    size_t first = 0;
    // "u3" sets usage 3; a lone "u" is too short to count.
    if (!rest.empty() && rest[0].size() > 1 && rest[0][0] == 'u') {
        entry.usage = atoi(rest[0].c_str() + 1);
        first = 1;
    }
    for (size_t i = first; i < rest.size(); ++i) {
        if (entry.kind == "FILTER" || entry.kind == "ACK")
            entry.values.push_back(strtoul(rest[i].c_str(), nullptr, entry.kind == "ACK" ? 10 : 16));
        else if (entry.kind == "CALLBACK") entry.word = rest[i];
        else entry.bytes.push_back((unsigned char)strtoul(rest[i].c_str(), nullptr, 16));
    }
    return entry;
}

std::vector<WirebayEntry> ReadWirebayLog(const std::wstring& path) {
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    std::vector<WirebayEntry> log;
    size_t start = 0, end;
    // Only complete lines: the stand-in may be writing the last one.
    while ((end = text.find('\n', start)) != std::string::npos) {
        std::string line = text.substr(start, end - start);
        // Windows line endings are accepted; blank lines are skipped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) log.push_back(ParseLine(line));
        start = end + 1;
    }
    return log;
}

std::vector<WirebayEntry> EntriesOfKind(const std::vector<WirebayEntry>& log, const std::string& kind) {
    std::vector<WirebayEntry> found;
    for (const auto& entry : log)
        if (entry.kind == kind) found.push_back(entry);
    return found;
}

WirebaySession::WirebaySession(const std::wstring& name, bool attached) : m_attached(attached) {
    std::wstring folder = ScratchFolder(L"wirebay-" + name);
    m_log = folder + L"wirebay.log";
    m_control = folder + L"wirebay.ctl";
    WriteFileBytes(m_control, {});
}

std::vector<std::pair<std::wstring, std::wstring>> WirebaySession::Environment() const {
    return {{L"WIREBAY_LOG", m_log}, {L"WIREBAY_CTL", m_control}, {L"WIREBAY_ATTACHED", m_attached ? L"1" : L"0"}};
}

void WirebaySession::ExportToThisProcess() const {
    for (const auto& value : Environment()) SetEnvironmentVariableW(value.first.c_str(), value.second.c_str());
}

int WirebaySession::Send(const std::string& command) {
    HANDLE file = CreateFileW(m_control.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open returns -1 without counting a line.
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::string line = command + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), (DWORD)line.size(), &written, nullptr);
    CloseHandle(file);
    // The count goes up even if WriteFile wrote short, keeping it equal to the lines attempted.
    return ++m_lines;
}

bool WirebaySession::WaitForAck(int lineNumber, DWORD timeoutMs) const {
    return WaitForEntry(
        [lineNumber](const WirebayEntry& e) {
            return e.kind == "ACK" && !e.values.empty() && e.values[0] == (unsigned long)lineNumber;
        },
        timeoutMs);
}

bool WirebaySession::Command(const std::string& command, DWORD timeoutMs) {
    int line = Send(command);
    // A failed Send is not waited on.
    return line > 0 && WaitForAck(line, timeoutMs);
}

bool WirebaySession::WaitForEntry(const std::function<bool(const WirebayEntry&)>& condition, DWORD timeoutMs) const {
    return WaitFor(
        [&] {
            // The whole log is reread on each poll, so entries from before the call also satisfy
            // the condition.
            for (const auto& entry : Log())
                if (condition(entry)) return true;
            return false;
        },
        timeoutMs);
}

}  // namespace testsupport
