// Runs the staged Linkward.exe against the simulated keyboard and the tray
// stand-in, with their logs in a scratch folder, and plays the frame, the
// settings page and the foreign windows that Linkward posts to.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RequestOrder.h"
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

// The page's requests as the page makes them: numbered in its order, with the
// last of Linkward's notices it had handled.
PageRequestTag Request(WORD number, WORD heard);
// The number of the last notice Linkward posted to the page window (a profile
// choice or a lighting value); 0 when none came.
WORD LastNotice(const FakeWindows& windows);
// The loading bar, then the upload of the slot's profile (lighting included).
bool PostUpload(const LinkwardSession& session, int slot, const PageRequestTag& tag, BYTE reset = 0);
// Waits for Linkward's answer to the page's request; sent tells whether it
// reached the keyboard whole.
bool WaitForUploadEnd(const LinkwardSession& session, const FakeWindows& windows, WORD request, bool& sent,
                      DWORD timeoutMs = 30000);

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
