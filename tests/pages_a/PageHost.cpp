/*
 * Hosts the settings page library for tests by copying it into a scratch folder, writing skin,
 * layout, keyboard and string documents and solid-colour bitmaps there, then loading its exports
 * and opening the page inside a recording frame window. Three windows created here take the tray,
 * Linkward and frame titles the page looks for. Linkward's procedure pairs each announcement from
 * the page with the request message that follows it, records the message, and posts back an answer
 * whose kind the test sets through file-level state. That state and the records are globals shared
 * by every fixture, so the constructor resets them. Tests find controls by their layout
 * rectangles, press or click them, pump messages until a condition or trace line appears, then
 * read the records and screen pixels.
 */
#include "PageHost.h"

#include "RealInput.h"

#include <cstdio>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "Messages.h"
#include "ProfileRecords.h"
#include "PageRequests.h"
#include "TestSupport.h"

namespace pagehost {

namespace {

// Used both as the frame's title and as the title of the page child that FindPage looks for inside
// it.
const wchar_t kFrameTitle[] = L"Orvek RT-P52 Keyboard";

// Messages at or above WM_USER that reached Linkward, each with the number and slot of the
// announcement paired with it.
std::vector<PostedMessage> g_linkwardRecord;
// Close and caption-press messages the frame swallowed, in arrival order.
std::vector<PostedMessage> g_frameRecord;
// Chooses how LinkwardProc and AnswerUpload respond; set by SetLinkwardAnswer and reset by the
// constructor.
LinkwardAnswer g_linkwardAnswer = LINKWARD_SENDS;

// The page is a child of the frame with the same title: find the top-level frame, then its first
// child so titled, or null if either is absent.
HWND FindPage() {
    HWND frame = FindWindowW(nullptr, kFrameTitle);
    return frame ? FindWindowExW(frame, nullptr, nullptr, kFrameTitle) : nullptr;
}

// The announcement of the page's next request, which the request takes.
PageRequest g_announced;
// The current slot as Linkward holds it: the one config.ini records (a choice
// on the keyboard is recorded there before the page hears of it), or the last
// one read while config.ini cannot be read.
int g_linkwardSlot = 0;
// An outcome every upload is given, whatever the answer set; OUTCOME_DONE: none.
RequestOutcome g_uploadOutcome = OUTCOME_DONE;
// Key slot sent with every forced upload outcome; set together with g_uploadOutcome.
int g_unreadMacroKey = 0;

// config.ini wins whenever its Profile key reads as a non-negative number; the fallback -1 marks
// it missing or unreadable, and the cached slot is returned unchanged.
int LinkwardSlot() {
    const int recorded = ConfigInt(L"Setting", L"Profile", -1);
    if (recorded >= 0) g_linkwardSlot = recorded;
    return g_linkwardSlot;
}

// As Linkward answers an announced request: with how it ended and the slot
// current after it.
bool Answers() { return g_linkwardAnswer != LINKWARD_RECORDS_ONLY && g_linkwardAnswer != LINKWARD_DOCUMENTED; }

// Nothing is posted for an absent announcement or in the records-only and documented modes. The
// answer always carries the slot current at this moment, read through LinkwardSlot, so a profile
// selection written to config.ini just before is already reflected.
void Answer(const PageRequest& request, RequestOutcome outcome, int keySlot = 0) {
    if (!request.Present() || !Answers()) return;
    RequestAnswer answer;
    answer.number = request.number;
    answer.outcome = outcome;
    answer.currentSlot = LinkwardSlot();
    answer.keySlot = keySlot;
    WPARAM wParam;
    LPARAM lParam;
    PackAnswer(answer, wParam, lParam);
    PostMessageW(FindPage(), WM_REQUEST_ANSWERED, wParam, lParam);
}

// What the page sees of Linkward taking an upload: the marks of the work it
// sent cleared, and the answer. An upload for a profile the keyboard has
// left is not sent.
void AnswerUpload(const PageRequest& request, int slot, bool keys) {
    // The forced outcome check comes after the mode check, so records-only and documented modes
    // post nothing even when an outcome is forced.
    if (!Answers()) return;
    if (g_uploadOutcome != OUTCOME_DONE) {
        Answer(request, g_uploadOutcome, g_unreadMacroKey);
        return;
    }
    // An upload counts as sent only in the sending mode and for the slot Linkward holds now; for
    // example, an upload for slot 2 while config.ini records 1 is answered OUTCOME_OTHER_PROFILE
    // and leaves its marks.
    const bool sent = g_linkwardAnswer == LINKWARD_SENDS && slot == LinkwardSlot();
    if (sent && request.Present()) {
        SentParts parts;
        parts.lighting = parts.reset = true;
        parts.keys = keys;
        // Lighting and reset marks are always cleared for a sent upload; key marks only for a
        // profile upload, not a lighting one.
        ClearNotSent(slot, (int)request.number, parts);
    }
    Answer(request, sent ? OUTCOME_DONE : OUTCOME_OTHER_PROFILE);
}

// Consumes the announcement so it pairs with exactly one request message; a later request with no
// new announcement gets an empty one.
PageRequest TakeAnnouncement() {
    const PageRequest announced = g_announced;
    g_announced = PageRequest();
    return announced;
}

LRESULT CALLBACK LinkwardProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An announcement is stored, not recorded, and replaces any earlier one not yet taken. An
    // opened announcement has no following request message, so it is taken and answered at once.
    if (message == WM_PAGE_REQUEST) {
        g_announced = UnpackAnnouncement(wParam, lParam);
        if (g_announced.kind == REQUEST_OPENED) Answer(TakeAnnouncement(), OUTCOME_DONE);
        return 0;
    }
    const bool request =
        message == WM_PROFILE_SELECTED || message == WM_PROFILE_UPLOAD || message == WM_LIGHTING_UPLOAD;
    // Only selection and upload messages consume the announcement; other messages are recorded
    // with an empty one.
    const PageRequest announced = request ? TakeAnnouncement() : PageRequest();
    if (message >= WM_USER) g_linkwardRecord.push_back({message, wParam, lParam, announced.number, announced.slot});
    if (message == WM_PROFILE_SELECTED && g_linkwardAnswer != LINKWARD_RECORDS_ONLY) {
        // A documented Linkward records the slot, and has no announcement.
        g_linkwardSlot = int(wParam & 0xFF);
        // Writing config.ini keeps LinkwardSlot's later reads on the newly selected slot instead
        // of reverting to the file's older value.
        WriteConfigProfile(g_linkwardSlot);
        Answer(announced, OUTCOME_DONE);
    } else if (message == WM_PROFILE_UPLOAD) {
        // A negative announced slot means none was given, so the upload goes to the slot Linkward
        // holds; with no announcement at all it is then answered as nothing.
        const int slot = announced.slot >= 0 ? announced.slot : LinkwardSlot();
        AnswerUpload(announced, slot, true);
    } else if (message == WM_LIGHTING_UPLOAD) {
        AnswerUpload(announced, int(wParam & 0xFF), false);
    }
    // Every message, handled or not, still gets the default processing and its result.
    return DefWindowProcW(wnd, message, wParam, lParam);
}

// The frame only records: it neither closes nor starts a move loop.
LRESULT CALLBACK FrameProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
    case WM_NCLBUTTONDOWN: g_frameRecord.push_back({message, wParam, lParam}); return 0;
    default: return DefWindowProcW(wnd, message, wParam, lParam);
    }
}

// The class is registered with a fixed name and the fixture passes the same names each time, so
// any RegisterClassW result is ignored and the window is created either way.
HWND CreateRecorder(const wchar_t* className, WNDPROC proc, const wchar_t* title, DWORD style, int x, int y, int width,
                    int height) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, title, style, x, y, width, height, nullptr, nullptr, wc.hInstance, nullptr);
}

// Writes a rectangle as a "B,left,top,width,height,name,0" entry; kMinRect becomes
// "B,345,5,20,20,BUTTON_MIN,0".
std::string Layout(const RECT& r, const char* name) {
    char value[96];
    snprintf(value, sizeof value, "B,%ld,%ld,%ld,%ld,%s,0", r.left, r.top, r.right - r.left, r.bottom - r.top, name);
    return value;
}

RECT Rect(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// Builds a 24-bit bitmap file in memory with every pixel the given colour, stored blue, green, red
// as bitmap files order them.
std::vector<unsigned char> SolidBitmap(int width, int height, COLORREF colour) {
    // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes rounded to 16, while
    // width 400 gives exactly 1200.
    const int stride = (width * 3 + 3) & ~3;
    const DWORD pixels = stride * height;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + pixels;
    info.biSize = sizeof(info);
    info.biWidth = width;
    // A positive height means rows are stored bottom-up, which does not matter for a single
    // colour.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::vector<unsigned char> bytes(file.bfSize, 0);
    memcpy(bytes.data(), &file, sizeof(file));
    memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y) {
        unsigned char* row = bytes.data() + file.bfOffBits + y * stride;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    return bytes;
}

// Extra sections go after MAIN, inside the Skins root.
std::string SkinsDocument(const std::string& more = "") {
    return "<Skins><MAIN><MAIN_MASK>Mask.bmp</MAIN_MASK><MAIN_NORMAL>Normal.bmp</MAIN_NORMAL>"
           "<MAIN_OVER>Over.bmp</MAIN_OVER><MAIN_DOWN>Down.bmp</MAIN_DOWN>"
           "<MAIN_DISABLE>Disable.bmp</MAIN_DISABLE><MAIN_SET>Set.bmp</MAIN_SET></MAIN>" +
           more + "</Skins>";
}

// Lays out every named button, one profile button per slot and the two key assignment fields;
// extra sections go between MAIN and KEY_ASSIGNMENT.
std::string ButtonsDocument(const std::string& more = "") {
    std::string doc = "<Buttons><MAIN>";
    struct {
        const char* key;
        RECT rect;
    } const entries[] = {
        {"BUTTON_SETTING", kSettingRect},
        {"BUTTON_MIN", kMinRect},
        {"BUTTON_CLOSE", kCloseRect},
        {"BUTTON_OK", kOkRect},
        {"BUTTON_APPLY", kApplyRect},
        {"BUTTON_CANCEL", kCancelRect},
        {"BUTTON_MACRO", kMacroRect},
        {"BUTTON_LAUNCH", kLaunchRect},
        {"BUTTON_BACKLIGHT", kBacklightRect},
        {"BUTTON_RESET", kResetRect},
        {"BUTTON_IMPORT", kImportRect},
        {"BUTTON_EXPORT", kExportRect},
        {"BUTTON_KEY_TEXT", Rect(100, 30, 80, 20)},
        {"BUTTON_FUNC_TEXT", Rect(190, 30, 150, 20)},
        {"PROFILE_ICON", Rect(5, 130, 80, 20)},
    };
    for (const auto& entry : entries)
        doc += std::string("<") + entry.key + ">" + Layout(entry.rect, entry.key) + "</" + entry.key + ">";
    // Profile buttons are numbered from 0, matching ProfileRect: slot 2 becomes BUTTON_PROFILE_2
    // at y 80.
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        std::string key = "BUTTON_PROFILE_" + std::to_string(slot);
        doc += "<" + key + ">" + Layout(ProfileRect(slot), key.c_str()) + "</" + key + ">";
    }
    doc += "</MAIN>" + more + "<KEY_ASSIGNMENT><BUTTON_CKEY>" + Layout(kCapturedKeyFieldRect, "BUTTON_CKEY") +
           "</BUTTON_CKEY><BUTTON_MEDIAMENU>" + Layout(kFunctionFieldRect, "BUTTON_MEDIAMENU") + "</BUTTON_MEDIAMENU>";
    return doc + "</KEY_ASSIGNMENT></Buttons>";
}

std::string KeyboardDocument() {
    std::string doc = "<KeyboardButtons><KEYBOARD>";
    // Keys are numbered from 1, so slot 0 is BUTTON_1, and their layout entries carry an empty
    // name.
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        std::string key = "BUTTON_" + std::to_string(slot + 1);
        doc += "<" + key + ">" + Layout(KeyRect(slot), "") + "</" + key + ">";
    }
    return doc + "</KEYBOARD></KeyboardButtons>";
}

// The OK caption is a parameter so tests can check which string the page shows on that button.
std::string StringsDocument(const char* okCaption) {
    return std::string("<Strings><GLOBAL><LANG>EN</LANG></GLOBAL><MAIN><OK>") + okCaption +
           "</OK><CANCEL>Cancel</CANCEL><APPLY>Apply</APPLY><PCMODE>PC</PCMODE><PROFILE>P</PROFILE>"
           "<LIGHTING>Lighting</LIGHTING><IMPORT>Import</IMPORT><EXPORT>Export</EXPORT></MAIN>"
           "<LANGUAGE><ENGLISH>English</ENGLISH><CHINESE>Chinese</CHINESE></LANGUAGE>" +
           // The installed English questions and messages: what the page tells reads as it says it.
           testsupport::StagedStringsSection(L"Strings.xml", "WARN_STRING") + "</Strings>";
}

}  // namespace

// Each skin image has its own colour so PixelAt can tell which image a control is drawn from.
const COLORREF kNormalColour = RGB(0, 0, 160);
const COLORREF kOverColour = RGB(0, 160, 160);
const COLORREF kDownColour = RGB(160, 0, 160);
const COLORREF kDisableColour = RGB(96, 96, 96);
const COLORREF kSetColour = RGB(0, 160, 0);
const COLORREF kUkNormalColour = RGB(160, 80, 0);

const RECT kSettingRect = Rect(300, 5, 40, 20);
const RECT kMinRect = Rect(345, 5, 20, 20);
const RECT kCloseRect = Rect(370, 5, 20, 20);
const RECT kBacklightRect = Rect(5, 155, 20, 20);
const RECT kMacroRect = Rect(100, 270, 30, 20);
const RECT kLaunchRect = Rect(135, 270, 30, 20);
const RECT kResetRect = Rect(170, 270, 30, 20);
const RECT kImportRect = Rect(205, 270, 30, 20);
const RECT kExportRect = Rect(240, 270, 30, 20);
const RECT kOkRect = Rect(275, 270, 30, 20);
const RECT kCancelRect = Rect(310, 270, 30, 20);
const RECT kApplyRect = Rect(345, 270, 30, 20);

const RECT kCapturedKeyFieldRect = Rect(20, 60, 120, 30);
const RECT kFunctionFieldRect = Rect(20, 100, 120, 30);

// Keys lie in rows of 15 cells, 18 pixels across and 24 down; slot 70 is column 10, row 4, at
// (280, 156), 16 by 20.
RECT KeyRect(int slot) { return Rect(100 + (slot % 15) * 18, 60 + (slot / 15) * 24, 16, 20); }
// Profile buttons stack 25 pixels apart starting at y 30.
RECT ProfileRect(int slot) { return Rect(5, 30 + slot * 25, 80, 20); }

SettingLibrary::SettingLibrary() {
    g_linkwardAnswer = LINKWARD_SENDS;
    g_announced = PageRequest();
    g_linkwardSlot = 0;
    g_uploadOutcome = OUTCOME_DONE;
    LinkwardSlot();
    g_linkwardRecord.clear();
    g_frameRecord.clear();
    // The library is loaded from this folder, and the documents and images written below go beside
    // it.
    m_folder = testsupport::ScratchFolder(L"SettingLibrary");
    // The trace file named here is what Traced and PumpUntilTraced read.
    SetEnvironmentVariableW(L"ORVEK_STARTUP_TRACE", (m_folder + L"startup.trace").c_str());
    CopyFileW((testsupport::StageDeviceDir() + L"Setting.dll").c_str(), (m_folder + L"Setting.dll").c_str(), FALSE);
    WriteText(L"Skins.xml", SkinsDocument());
    WriteText(L"Buttons.xml", ButtonsDocument());
    WriteText(L"KeyboardButtons.xml", KeyboardDocument());
    WriteText(L"Strings.xml", StringsDocument("OK"));
    CreateDirectoryW((m_folder + L"Skins").c_str(), nullptr);
    struct {
        const wchar_t* name;
        COLORREF colour;
    } const images[] = {
        {L"Skins\\Mask.bmp", RGB(0, 0, 0)},    {L"Skins\\Lighting_Custom_mask.bmp", RGB(0, 0, 0)},
        {L"Skins\\Normal.bmp", kNormalColour}, {L"Skins\\Over.bmp", kOverColour},
        {L"Skins\\Down.bmp", kDownColour},     {L"Skins\\Disable.bmp", kDisableColour},
        {L"Skins\\Set.bmp", kSetColour},
    };
    // The full images are 400 by 300, the frame's size, so each covers the whole page.
    for (const auto& image : images) WriteSolidBitmap(image.name, 400, 300, image.colour);
    const RECT enter = KeyRect(70);
    // The mask is sized to the key at slot 70, 16 by 20.
    WriteSolidBitmap(L"Skins\\EnterMask.bmp", enter.right - enter.left, enter.bottom - enter.top, RGB(0, 0, 0));

    // The page starts the tray program unless its window exists; Linkward's
    // window receives the page's requests.
    m_tray = CreateRecorder(L"PageTestTray", DefWindowProcW, L"Orvek RT-P52 Keyboard_Nookbar", WS_POPUP, 0, 0, 1, 1);
    m_linkward = CreateRecorder(L"PageTestLinkward", LinkwardProc, L"Orvek RT-P52 Keyboard_Hid", WS_POPUP, 0, 0, 1, 1);
    // The property marks Linkward as one that answers requests; SetLinkwardAnswer removes it for
    // the documented mode.
    SetPropW(m_linkward, LINKWARD_ANSWERS_PROPERTY, HANDLE(1));
    m_frame = CreateRecorder(L"PageTestFrame", FrameProc, kFrameTitle, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                             400, 300);
    // Keeping the cursor off the page means controls are drawn in their normal look rather than
    // the hover one.
    SetCursorPos(0, 0);  // away from the page: no hover looks
}

// The library's teardown runs before the module is freed, and both before the windows it may still
// refer to are destroyed.
SettingLibrary::~SettingLibrary() {
    if (m_module) {
        if (m_unInitial) m_unInitial();
        FreeLibrary(m_module);
    }
    DestroyWindow(m_frame);
    // EndLinkward nulls the handle, so the property is removed only from a window that still
    // exists.
    if (m_linkward) RemovePropW(m_linkward, LINKWARD_ANSWERS_PROPERTY);
    DestroyWindow(m_linkward);
    DestroyWindow(m_tray);
    // Clearing the variable keeps later fixtures from tracing into this folder.
    SetEnvironmentVariableW(L"ORVEK_STARTUP_TRACE", nullptr);
}

// Replaces the skin and button documents with versions carrying the extra sections; it must run
// before the page reads them.
void SettingLibrary::AddSections(const std::string& skins, const std::string& buttons) {
    WriteText(L"Skins.xml", SkinsDocument(skins));
    WriteText(L"Buttons.xml", ButtonsDocument(buttons));
}

std::string SettingLibrary::LayoutValue(const RECT& rect) { return Layout(rect, ""); }

void SettingLibrary::WriteText(const std::wstring& relativePath, const std::string& utf8) {
    testsupport::WriteFileBytes(m_folder + relativePath, std::vector<unsigned char>(utf8.begin(), utf8.end()));
}

void SettingLibrary::WriteSolidBitmap(const std::wstring& relativePath, int width, int height, COLORREF colour) {
    testsupport::WriteFileBytes(m_folder + relativePath, SolidBitmap(width, height, colour));
}

// Succeeds only when the module loads and all six exports resolve; on a partial failure the module
// stays loaded and the destructor frees it.
bool SettingLibrary::Load() {
    m_module = LoadLibraryW((m_folder + L"Setting.dll").c_str());
    if (!m_module) return false;
    m_initial = (int(__cdecl*)(HWND))GetProcAddress(m_module, "InitialPageInfo");
    m_setDevices = (int(__cdecl*)(const wchar_t*, const wchar_t*))GetProcAddress(m_module, "SetPreAndNextDev");
    m_unInitial = (void(__cdecl*)())GetProcAddress(m_module, "UnIntialPageInfo");
    m_process = (int(__cdecl*)(UINT, WPARAM, LPARAM))GetProcAddress(m_module, "ProcessFunction");
    m_parentDef = (int(__cdecl*)(UINT, WPARAM, LPARAM))GetProcAddress(m_module, "ProcessParentDef");
    m_preTranslate = (BOOL(__cdecl*)(MSG*))GetProcAddress(m_module, "DllPreTranslateMessage");
    return m_initial && m_setDevices && m_unInitial && m_process && m_parentDef && m_preTranslate;
}

// The slot goes into config.ini before the library loads, so the page starts on it. Pending
// messages are pumped so the page can create itself before the check.
bool SettingLibrary::OpenPage(int slot) {
    StartInSlot(slot);
    if (!Load()) return false;
    InitialPageInfo();
    PumpPending();
    return Page() != nullptr;
}

HWND SettingLibrary::Page() const { return FindPage(); }

// The property's presence follows the mode: only the documented mode lacks it.
void SettingLibrary::SetLinkwardAnswer(LinkwardAnswer answer) {
    g_linkwardAnswer = answer;
    if (answer == LINKWARD_DOCUMENTED) RemovePropW(m_linkward, LINKWARD_ANSWERS_PROPERTY);
    else SetPropW(m_linkward, LINKWARD_ANSWERS_PROPERTY, HANDLE(1));
}

// Lets a test see how the page behaves once Linkward is gone; later answers go nowhere since
// Linkward's window no longer exists.
void SettingLibrary::EndLinkward() {
    if (m_linkward) RemovePropW(m_linkward, LINKWARD_ANSWERS_PROPERTY);
    DestroyWindow(m_linkward);
    m_linkward = nullptr;
}

// Any outcome other than OUTCOME_DONE is then given to every upload; passing OUTCOME_DONE restores
// normal answering.
void SettingLibrary::SetUploadOutcome(RequestOutcome outcome, int keySlot) {
    g_uploadOutcome = outcome;
    g_unreadMacroKey = keySlot;
}

// Rectangles are compared in the parent's client coordinates. A visible child with exactly that
// rectangle is returned first; otherwise the first hidden match, or null.
HWND ChildAt(HWND parent, const RECT& rect) {
    HWND found = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
        if (!EqualRect(&r, &rect)) continue;
        if (IsWindowVisible(child)) return child;
        if (!found) found = child;
    }
    return found;
}

// Returns the first visible window of the standard dialog class among this thread's top-level
// windows, or null.
HWND OpenMenu() {
    struct Found {
        static BOOL CALLBACK Check(HWND window, LPARAM result) {
            wchar_t cls[32] = L"";
            GetClassNameW(window, cls, 32);
            if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
            *(HWND*)result = window;
            return FALSE;
        }
    };
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), Found::Check, (LPARAM)&menu);
    return menu;
}

HWND SettingLibrary::ControlAt(const RECT& rect) const { return ChildAt(Page(), rect); }

// Sends the command straight to the page, with the caller's value passed unchanged as wParam,
// without any real input; nothing is sent if no control matches.
void SettingLibrary::Press(const RECT& rect, WPARAM notification) {
    HWND control = ControlAt(rect);
    if (control) SendMessageW(Page(), WM_COMMAND, notification, (LPARAM)control);
}

// Unlike Press, this goes through real mouse input, so the frame is brought to the foreground
// first for the click to reach the page.
void SettingLibrary::Click(const RECT& rect) {
    HWND control = ControlAt(rect);
    if (!control) return;
    SetForegroundWindow(m_frame);
    testsupport::ClickAt(testsupport::WindowCentre(control));
}

// The library's pre-translation sees each message first and consumes it when it returns TRUE.
// Linkward's answers to the page are handled only here, since both windows live on this thread.
void SettingLibrary::PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_preTranslate && m_preTranslate(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The condition is checked after each pump and before the deadline, so one that is already true
// succeeds even with a zero timeout. Unsigned tick subtraction keeps the elapsed time right across
// a counter wrap.
bool SettingLibrary::PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        // Waits at most 10 ms, waking early for any new message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool SettingLibrary::PumpUntilTraced(const char* step, DWORD timeoutMs) {
    return PumpUntil([&] { return Traced(step); }, timeoutMs);
}

// The leading space and line end make a step match only as a whole line's text, so "Load" does not
// match a line ending in "PreLoad".
bool SettingLibrary::Traced(const char* step) const {
    // Each line is the milliseconds, a space and the step (text mode: the line ends in "\r\n").
    const std::string line = std::string(" ") + step + "\r\n";
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(m_folder + L"startup.trace");
    return std::string(bytes.begin(), bytes.end()).find(line) != std::string::npos;
}

// Returns a copy, so later records do not change what the caller holds.
std::vector<PostedMessage> SettingLibrary::LinkwardMessages() const { return g_linkwardRecord; }

std::vector<PostedMessage> SettingLibrary::FrameMessages(UINT message) const {
    std::vector<PostedMessage> found;
    for (const PostedMessage& posted : g_frameRecord)
        if (posted.message == message) found.push_back(posted);
    return found;
}

void SettingLibrary::ClearRecords() {
    g_linkwardRecord.clear();
    g_frameRecord.clear();
}

// Reads the screen, not the page's own drawing, so anything covering the page at that point is
// what is returned.
COLORREF SettingLibrary::PixelAt(int x, int y) const {
    POINT point = {x, y};
    ClientToScreen(Page(), &point);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// GetPrivateProfileIntW returns the fallback when the key or file is missing.
int ConfigInt(const wchar_t* section, const wchar_t* key, int fallback) {
    return GetPrivateProfileIntW(section, key, fallback, (testsupport::DataFolder() + L"config.ini").c_str());
}

void StartInSlot(int slot) {
    // Static, so later calls reuse it and rely on InitSettings to reset it.
    static tagSETTING_INFO settings;  // too large for the stack
    EnsureDataFolder(DATA_FOLDER_RELATIVE);
    InitSettings(settings);
    ReadConfig(settings);
    // Only the profile changes; every other setting already in config.ini is written back as read.
    settings.Profile = (BYTE)slot;
    WriteConfig(settings);
}

}  // namespace pagehost
