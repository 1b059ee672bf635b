// Runs the staged Linkward.exe against the simulated keyboard and the tray
// stand-in, with their logs in a scratch folder, and plays the frame, the
// settings page and the foreign windows that Linkward posts to.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageRequests.h"
#include "ProfileRecords.h"
#include "TestSupport.h"

namespace linkward {

// One line of the simulated keyboard's log.
struct WirebayLine {
    unsigned long ms = 0;
    std::string kind;         // W, R, OPEN, ATTACH, ACK, ...
    int usage = 0;            // u<usage> of W, R, ATTACH, REMOVE, INPUT
    std::vector<BYTE> bytes;  // the report of W, R, INPUT
    bool failed = false;      // " FAIL" after a write
    std::string text;         // the whole line
};

// "0A 04 01 ..." as bytes.
std::vector<BYTE> Hex(const char* text);
std::string HexText(const std::vector<BYTE>& bytes);

// A message posted to one of the windows this test process plays.
struct Received {
    std::wstring window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The frame "Orvek RT-P52 Keyboard" with the settings page inside it, the
// four foreign windows Linkward closes on plug changes and "DLGLoading", told
// of each upload's end. They record what they
// receive; Pump() hands out this thread's messages.
class FakeWindows {
public:
    FakeWindows();
    ~FakeWindows();
    static void Pump();
    std::vector<Received> Messages(const std::wstring& window, UINT message) const;
    // Everything the window received, in order.
    std::vector<Received> Messages(const std::wstring& window) const;
    void Clear();
    HWND Page() const { return m_page; }
    HWND Frame() const { return m_frame; }

private:
    std::vector<HWND> m_windows;
    HWND m_frame = nullptr;
    HWND m_page = nullptr;
};

struct SessionOptions {
    bool attached = false;  // all five collections present from the first open
    bool startTray = true;  // start nookbar before Linkward, so Linkward starts none
};

class LinkwardSession {
public:
    // install: the folder Linkward runs from (the staged one when empty).
    explicit LinkwardSession(const std::wstring& name, SessionOptions options = {}, const std::wstring& install = L"");
    ~LinkwardSession();

    bool Start();
    // Starts the tray and Linkward without waiting for Linkward's window.
    bool Launch();
    // Posts WM_CLOSE to the hidden window and waits for the program to end.
    bool Close();
    // Ends Linkward at once, as a crash would; the tray program stays.
    void Kill();
    // Linkward again after Kill, on the same keyboard and logs; its keyboard
    // follows the control file's lines from the first again, so a test that
    // restarts it adds none before.
    bool StartAgain();
    HWND Window() const;
    bool Running() const { return m_linkward.Running(); }

    // Appends a line to the keyboard's control file and waits for its ACK.
    bool Control(const std::string& line);
    // Attaches collections one by one, waiting for each attach sequence to
    // reach the tray window and to end.
    bool Attach(const std::vector<int>& usages);

    std::vector<WirebayLine> WirebayLog() const;
    std::vector<std::string> TrayLog() const;
    // Writes and reads of the keyboard's log from line `from` on.
    std::vector<WirebayLine> Reports(size_t from) const;
    // Count of tray lines "MSG 0x5401 <state> 0".
    int TrayPlugNotices(int state) const;

    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Waits while pumping this thread's messages.
    bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) const;

    std::wstring Scratch() const { return m_scratch; }
    std::vector<std::pair<std::wstring, std::wstring>>& ExtraEnvironment() { return m_env; }

private:
    std::wstring m_install, m_scratch, m_wirebayLog, m_wirebayCtl, m_trayLog;
    SessionOptions m_options;
    int m_controlLines = 0;
    testsupport::ChildProcess m_tray;
    testsupport::ChildProcess m_linkward;
    std::vector<std::pair<std::wstring, std::wstring>> m_env;
};

// Ends the tray program Linkward started by itself, if any.
void CloseStrayTray();

// The page's requests as the page makes them: numbered as a page numbers
// them, announced with WM_PAGE_REQUEST, then posted as documented (an upload
// with the loading bar first).
PageRequest Request(PageRequestKind kind, int slot, WORD count);
bool PostRequest(const LinkwardSession& session, const PageRequest& request, BYTE reset = 0);
// Waits for Linkward's answer to the page's request.
bool WaitForAnswer(const LinkwardSession& session, const FakeWindows& windows, const PageRequest& request,
                   RequestAnswer& answer, DWORD timeoutMs = 30000);

// Every slot's key 44 (key 45 on the keyboard picture) produces a code of its
// own in its marked profile, so that a key map tells whose profile it came from.
const int kMarkedKey = 44;
inline BYTE MarkedCode(int slot) { return BYTE(0x04 + slot); }  // A, B, C, D
// The slot's defaults, with key 44 marked.
std::unique_ptr<tagPROFILE_DATA> MarkedProfile(int slot);

// config.ini [Setting] key as a number (-1 when missing).
int ConfigInt(const wchar_t* key);
std::wstring ConfigString(const wchar_t* key);
// A profile chosen on the page: config.ini [Setting] Profile, then
// WM_PROFILE_SELECTED to Linkward when it runs.
void SetCurrentSlot(int slot);

// HKCU\Software\Orvek RT-P52 Keyboard for the length of a test.
class InstallationKey {
public:
    InstallationKey();
    ~InstallationKey();
    static void Delete();
    static bool Exists();
    static std::wstring FwVersion();
    static long DevicePlug();  // -1 when missing
};

}  // namespace linkward
