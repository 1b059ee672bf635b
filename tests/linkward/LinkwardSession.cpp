/*
 * Runs the program under test for the tests and watches what it does. A session stages and
 * launches it, and optionally a tray program first, passing log and control file paths through the
 * environment. Commands are appended as lines to the control file, and each is confirmed by an
 * "ACK n" line in the log, which WirebayLog parses into records. FakeWindows creates recording
 * windows with the titles the program looks for, so that messages it posts to them land in one
 * shared list; Messages pumps this thread's queue before searching it. Free helpers read
 * config.ini, post page requests and wait for their answers, and manage the installation registry
 * key.
 */
#include "LinkwardSession.h"

#include "KeyFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ConfigFile.h"
#include "Messages.h"

namespace linkward {
namespace {

// Window() finds the program by this title, and the tray program is found and closed by the next
// one.
const wchar_t kHidTitle[] = L"Orvek RT-P52 Keyboard_Hid";
const wchar_t kTrayTitle[] = L"Orvek RT-P52 Keyboard_Nookbar";
// Both the frame and its child page carry this title; RecordingProc tells them apart by parent.
const wchar_t kFrameTitle[] = L"Orvek RT-P52 Keyboard";
// The four foreign windows closed on plug changes, and the one told of each upload's end.
const wchar_t* const kForeignTitles[] = {L"Launch_Program", L"PardelMacro", L"PARDEL_SingleKey_Dlg", L"ManageProfile",
                                         L"DLGLoading"};
const wchar_t kRegistryKey[] = L"Software\\Orvek RT-P52 Keyboard";

// Process-wide, so a second FakeWindows clears what the first recorded, because the constructor
// clears it.
std::vector<Received> g_received;

// Records only WM_USER and above, plus WM_CLOSE. A child window is named "page", a top-level
// window with the frame title is named "frame", and every other window keeps its own title, for
// example "DLGLoading".
LRESULT CALLBACK RecordingProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_CLOSE) {
        wchar_t title[128] = {};
        GetWindowTextW(wnd, title, 128);
        std::wstring name = title;
        if (GetParent(wnd)) name = L"page";
        else if (name == kFrameTitle) name = L"frame";
        g_received.push_back({name, message, wParam, lParam});
        if (message == WM_CLOSE) return 0;  // stay, so that a second notice is seen too
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

// Splits on '\n' and drops one trailing '\r' from each line, so "12 W\r\n34" yields just "12 W".
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<BYTE> bytes = testsupport::ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (BYTE b : bytes) {
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += (char)b;
        }
    }
    return lines;  // a line still being written is left out
}

// Opens for append on every call and shares read and write, so the program can read the file
// between lines. It succeeds only if every byte, newline included, was written.
bool AppendLine(const std::wstring& path, const std::string& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text = line + "\n";
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

// The first two words are the time in ms and the kind. A word starting with 'u', seen before any
// byte, sets the usage, "FAIL" sets the flag, and two-hex-digit words become bytes. For example,
// "1500 W u2 0A 03" gives ms 1500, kind "W", usage 2 and bytes {0x0A, 0x03}. The count in "ACK 3"
// is a single character, so it is skipped.
WirebayLine ParseLine(const std::string& text) {
    WirebayLine line;
    line.text = text;
    std::istringstream words(text);
    words >> line.ms >> line.kind;
    std::string word;
    while (words >> word) {
        if (word[0] == 'u' && line.usage == 0 && line.bytes.empty()) {
            line.usage = atoi(word.c_str() + 1);
        } else if (word == "FAIL") {
            line.failed = true;
        } else if (word.size() == 2 && isxdigit((unsigned char)word[0]) && isxdigit((unsigned char)word[1])) {
            line.bytes.push_back((BYTE)strtoul(word.c_str(), nullptr, 16));
        }
    }
    return line;
}

std::wstring ConfigPath() { return testsupport::DataFolder() + L"config.ini"; }

}  // namespace

// Each word is read as base 16 with no length check, so "0A 3" gives {0x0A, 0x03}.
std::vector<BYTE> Hex(const char* text) {
    std::vector<BYTE> bytes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) bytes.push_back((BYTE)strtoul(word.c_str(), nullptr, 16));
    return bytes;
}

// Writes upper-case two-digit bytes separated by single spaces, so {10, 3} becomes "0A 03"; an
// empty vector gives "".
std::string HexText(const std::vector<BYTE>& bytes) {
    std::string text;
    char part[4];
    for (BYTE b : bytes) {
        snprintf(part, sizeof part, "%02X", b);
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

// The page is created with WS_CHILD under the frame, so it is destroyed along with the frame and
// is therefore not kept in m_windows.
FakeWindows::FakeWindows() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LinkwardTestRecorder";
    RegisterClassW(&wc);
    m_frame = CreateWindowExW(0, wc.lpszClassName, kFrameTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    m_page = CreateWindowExW(0, wc.lpszClassName, kFrameTitle, WS_CHILD, 0, 0, 100, 50, m_frame, nullptr, wc.hInstance,
                             nullptr);
    m_windows = {m_frame};
    for (const wchar_t* title : kForeignTitles)
        m_windows.push_back(CreateWindowExW(0, wc.lpszClassName, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                            wc.hInstance, nullptr));
    g_received.clear();
}

FakeWindows::~FakeWindows() {
    for (HWND wnd : m_windows) DestroyWindow(wnd);
    g_received.clear();
}

// Posted messages reach RecordingProc only when this runs, and it must run on the thread that
// created the windows.
void FakeWindows::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<Received> FakeWindows::Messages(const std::wstring& window, UINT message) const {
    Pump();  // what was posted before the event the caller waited on is delivered now
    std::vector<Received> found;
    for (const Received& r : g_received)
        if (r.window == window && r.message == message) found.push_back(r);
    return found;
}

std::vector<Received> FakeWindows::Messages(const std::wstring& window) const {
    Pump();
    std::vector<Received> found;
    for (const Received& r : g_received)
        if (r.window == window) found.push_back(r);
    return found;
}

void FakeWindows::Clear() { g_received.clear(); }

// The control file starts empty, so m_controlLines, counting from zero, stays in step with the
// acknowledgements that Control awaits.
LinkwardSession::LinkwardSession(const std::wstring& name, SessionOptions options, const std::wstring& install)
    : m_install(install.empty() ? testsupport::StageLinkwardDir() : install), m_options(options) {
    m_scratch = testsupport::ScratchFolder(name);
    m_wirebayLog = m_scratch + L"wirebay.log";
    m_wirebayCtl = m_scratch + L"wirebay.ctl";
    m_trayLog = m_scratch + L"nookbar.log";
    testsupport::WriteFileBytes(m_wirebayCtl, {});
}

// Closes the program before the tray, then clears away any tray window still left.
LinkwardSession::~LinkwardSession() {
    if (m_linkward.Running()) Close();
    if (m_tray.Running()) {
        if (HWND tray = FindWindowW(nullptr, kTrayTitle)) PostMessageW(tray, WM_CLOSE, 0, 0);
        m_tray.Wait(5000);
    }
    CloseStrayTray();
}

bool LinkwardSession::Start() {
    if (!Launch()) return false;
    // The link is opened during start-up; the window answers once start-up is done.
    return WaitFor(
        [&] {
            // A WM_NULL with a 100 ms timeout succeeds only once the window's thread is pumping
            // messages.
            return Window() != nullptr && SendMessageTimeoutW(Window(), WM_NULL, 0, 0, SMTO_NORMAL, 100, nullptr) != 0;
        },
        testsupport::kProgramStartMs);
}

void LinkwardSession::Kill() {
    m_linkward.Terminate();
    m_linkward.Wait(testsupport::kProgramStartMs);
}

// The tray is not started a second time. The saved options are restored afterwards, so a later
// Start launches the tray again.
bool LinkwardSession::StartAgain() {
    SessionOptions options = m_options;
    m_options.startTray = false;
    const bool started = Start();
    m_options = options;
    return started;
}

// The fixed four variables come first and m_env entries follow them. When the tray is asked for,
// the program is launched only after the tray's window exists.
bool LinkwardSession::Launch() {
    std::vector<std::pair<std::wstring, std::wstring>> env = {
        {L"WIREBAY_LOG", m_wirebayLog},
        {L"WIREBAY_CTL", m_wirebayCtl},
        {L"WIREBAY_ATTACHED", m_options.attached ? L"1" : L"0"},
        {L"NOOKBAR_LOG", m_trayLog},
    };
    for (auto& extra : m_env) env.push_back(extra);
    if (m_options.startTray) {
        if (!m_tray.Start(m_install + L"nookbar.exe", L"", env)) return false;
        if (!WaitFor([&] { return FindWindowW(nullptr, kTrayTitle) != nullptr; }, testsupport::kProgramStartMs))
            return false;
    }
    return m_linkward.Start(m_install + L"Linkward.exe", L"", env);
}

// Returns true only if the program ended on its own within the start-up timeout; a forced
// termination still reports false.
bool LinkwardSession::Close() {
    HWND wnd = Window();
    if (wnd) PostMessageW(wnd, WM_CLOSE, 0, 0);
    bool ended = false;
    WaitFor([&] { return !m_linkward.Running(); }, testsupport::kProgramStartMs);
    ended = !m_linkward.Running();
    if (!ended) m_linkward.Terminate();
    return ended;
}

HWND LinkwardSession::Window() const { return FindWindowW(nullptr, kHidTitle); }

// The n-th line written must be answered by a log line that reads exactly "ACK n" from "ACK"
// onwards. Because the comparison is equality, "ACK 30" does not satisfy the third line.
bool LinkwardSession::Control(const std::string& line) {
    if (!AppendLine(m_wirebayCtl, line)) return false;
    std::string ack = "ACK " + std::to_string(++m_controlLines);
    return WaitFor(
        [&] {
            for (const WirebayLine& l : WirebayLog())
                if (l.kind == "ACK" && l.text.substr(l.text.find("ACK")) == ack) return true;
            return false;
        },
        10000);
}

// Stops at the first usage whose command or tray notice fails, leaving the usages after it
// unattached.
bool LinkwardSession::Attach(const std::vector<int>& usages) {
    for (int usage : usages) {
        int before = TrayPlugNotices(1);
        if (!Control("attach " + std::to_string(usage))) return false;
        // One attach sequence per newly listed collection, each ending with the tray notice.
        if (!WaitFor([&] { return TrayPlugNotices(1) > before; }, 15000)) return false;
        // The state is recorded after the tray notice: a message sent to
        // Linkward's window is answered once the sequence has returned, so
        // no write of the test's races the recording.
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(Window(), WM_NULL, 0, 0, SMTO_NORMAL, 15000, &answer)) return false;
    }
    return true;
}

std::vector<WirebayLine> LinkwardSession::WirebayLog() const {
    std::vector<WirebayLine> lines;
    for (const std::string& text : ReadLines(m_wirebayLog)) lines.push_back(ParseLine(text));
    return lines;
}

std::vector<std::string> LinkwardSession::TrayLog() const { return ReadLines(m_trayLog); }

// from indexes the whole log and not only the reports, so callers take WirebayLog().size() before
// acting. Only the kinds "W" and "R" are kept.
std::vector<WirebayLine> LinkwardSession::Reports(size_t from) const {
    std::vector<WirebayLine> all = WirebayLog(), reports;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].kind == "W" || all[i].kind == "R") reports.push_back(all[i]);
    return reports;
}

// For state 1, counts the tray log lines containing "MSG 0x5401 1 0".
int LinkwardSession::TrayPlugNotices(int state) const {
    std::string wanted = "MSG 0x5401 " + std::to_string(state) + " 0";
    int count = 0;
    for (const std::string& line : TrayLog())
        if (line.find(wanted) != std::string::npos) ++count;
    return count;
}

bool LinkwardSession::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND wnd = Window();
    return wnd && PostMessageW(wnd, message, wParam, lParam);
}

// Pumps before each check, so recorder windows receive posted messages while the test waits.
bool LinkwardSession::WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) const {
    return testsupport::WaitFor(
        [&] {
            FakeWindows::Pump();
            return condition();
        },
        timeoutMs);
}

// At most four rounds. Each round closes one tray window, waiting 5 s before terminating its
// process, and the loop returns as soon as no tray window is found.
void CloseStrayTray() {
    for (int i = 0; i < 4; ++i) {
        HWND tray = FindWindowW(nullptr, kTrayTitle);
        if (!tray) return;
        DWORD pid = 0;
        GetWindowThreadProcessId(tray, &pid);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        PostMessageW(tray, WM_CLOSE, 0, 0);
        if (process) {
            if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }
}

// Reads from the [Setting] section and returns -1 when the key is absent.
int ConfigInt(const wchar_t* key) { return (int)GetPrivateProfileIntW(L"Setting", key, -1, ConfigPath().c_str()); }

// Writes the file first, then posts 0x658 with the slot in wParam, if the program's window exists.
void SetCurrentSlot(int slot) {
    WriteConfigProfile(slot);
    const UINT profileSelected = 0x658;
    if (HWND linkward = FindWindowW(nullptr, kHidTitle)) PostMessageW(linkward, profileSelected, slot, 0);
}

// Slot defaults, plus kMarkedKey set to a single key whose code depends on the slot, so that each
// slot's data can be told apart.
std::unique_ptr<tagPROFILE_DATA> MarkedProfile(int slot) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(slot, *data, TRUE);
    tagKEY_SETTING& key = data->ButtonSet[kMarkedKey];
    key.bySelFunc = KEYCLASS_KEYBOARD;
    key.byBtnFun = KEYFUNC_SINGLE_KEY;
    key.byKeyNumber = MarkedCode(slot);
    return data;
}

// The low word holds the count and the high word holds 0x7E57, so a count of 1 gives 0x7E570001.
// WaitForAnswer matches answers against this number.
PageRequest Request(PageRequestKind kind, int slot, WORD count) {
    PageRequest request;
    request.number = MAKELONG(count, 0x7E57);
    request.kind = kind;
    request.slot = slot;
    return request;
}

// Posting order: an upload first shows the progress window, then the announcement is posted, then
// the message for the kind. reset travels only with an upload, and other kinds post only the
// announcement.
bool PostRequest(const LinkwardSession& session, const PageRequest& request, BYTE reset) {
    WPARAM number;
    LPARAM what;
    PackAnnouncement(request, number, what);
    if (request.kind == REQUEST_UPLOAD && !session.Post(WM_UPLOAD_PROGRESS_SHOW)) return false;
    if (!session.Post(WM_PAGE_REQUEST, number, what)) return false;
    switch (request.kind) {
    case REQUEST_CHOICE: return session.Post(WM_PROFILE_SELECTED, request.slot, 0);
    case REQUEST_UPLOAD: return session.Post(WM_PROFILE_UPLOAD, 1, reset);
    case REQUEST_LIGHTING: return session.Post(WM_LIGHTING_UPLOAD, request.slot, 0);
    default: return true;
    }
}

// The first answer whose wParam equals the request number is unpacked into answer.
bool WaitForAnswer(const LinkwardSession& session, const FakeWindows& windows, const PageRequest& request,
                   RequestAnswer& answer, DWORD timeoutMs) {
    return session.WaitFor(
        [&] {
            for (const Received& r : windows.Messages(L"page", WM_REQUEST_ANSWERED)) {
                if (DWORD(r.wParam) != request.number) continue;
                answer = UnpackAnswer(r.wParam, r.lParam);
                return true;
            }
            return false;
        },
        timeoutMs);
}

// Returns "<missing>" when the key is absent.
std::wstring ConfigString(const wchar_t* key) {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(L"Setting", key, L"<missing>", value, 256, ConfigPath().c_str());
    return value;
}

// Deleting before creating means each test starts from an empty key, and the destructor removes it
// again.
InstallationKey::InstallationKey() {
    Delete();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
}

InstallationKey::~InstallationKey() { Delete(); }

void InstallationKey::Delete() { RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey); }

bool InstallationKey::Exists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Returns "<missing>" when the value is absent or is not a string.
std::wstring InstallationKey::FwVersion() {
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kRegistryKey, L"FWVersion", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// Returns -1 when the value is absent or is not a DWORD.
long InstallationKey::DevicePlug() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kRegistryKey, L"DevicePlug", RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return -1;
    return (long)value;
}

}  // namespace linkward
