/*
 * Builds a scratch library for the dialog tests and drives the dialogs through messages and real
 * input. InstallFixtureLibrary writes generated bitmaps and four XML documents into the fixture
 * folder, loads the skin, button and string documents into the globals and registers the
 * templates; NameMissingPictures later rewrites and reloads only the skins. CPageWindow records
 * every message numbered WM_USER or above so that Take can hand them out after a pump. RealClick
 * and CModalCloser each share file-level globals with a hook or timer callback, so a second one
 * alive at the same time would overwrite the first one's state.
 */
#include "DialogFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "App.h"
#include "Dialog.h"
#include "LibraryFolder.h"
#include "LibraryLoader.h"
#include "LibraryState.h"
#include "PagesTestUtil.h"
#include "RealInput.h"
#include "SkinLookup.h"
#include "StringFormat.h"
#include "TestSupport.h"

namespace pagestest {

namespace {

// Each UTF-16 unit is cast to one char, so only ASCII text comes through unchanged; every name and
// value generated here is ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A layout value as Buttons.xml holds it.
std::string Place(int x, int y, int width, int height, bool toggle = false) {
    // Place(20, 9, 620, 28) gives "B,20,9,620,28,tip,FALSE"; a toggle ends in TRUE instead.
    return Narrow(FormatText(L"B,%d,%d,%d,%d,tip,%s", x, y, width, height, toggle ? L"TRUE" : L"FALSE"));
}

std::string Element(const std::string& name, const std::string& value) {
    // The value goes in unescaped, which lets the layout builders nest elements as values, but a
    // '<' or '&' in plain text would be taken as markup.
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string MacroLayout() {
    return Element(
        "MACRO",
        Element("BUTTON_TITLE", Place(20, 9, 620, 28)) + Element("BUTTON_EXIT", Place(1014, 8, 34, 28)) +
            Element("EDIT_MACRONAME", Place(40, 112, 250, 24)) + Element("BUTTON_MACROMENU", Place(294, 112, 26, 24)) +
            Element("BUTTON_MACRONEW", Place(324, 112, 26, 24)) +
            Element("BUTTON_MACRODELETE", Place(354, 112, 26, 24)) +
            Element("BUTTON_TXDELAY", Place(160, 144, 150, 20)) + Element("MACRO_DISPLAY", Place(40, 166, 300, 105)) +
            Element("BUTTON_UP", Place(358, 166, 104, 19)) + Element("BUTTON_DOWN", Place(358, 188, 104, 19)) +
            Element("BUTTON_TOP", Place(358, 210, 104, 19)) + Element("BUTTON_BOTTOM", Place(358, 232, 104, 19)) +
            Element("BUTTON_DELETE", Place(358, 254, 104, 19)) + Element("BUTTON_RECORD", Place(40, 284, 140, 30)) +
            Element("BUTTON_CLEAR", Place(190, 284, 140, 30)) + Element("BUTTON_TXREPEAT", Place(350, 288, 80, 22)) +
            Element("EDIT_REPEAT", Place(432, 287, 50, 24)) +
            Element("BUTTON_RECORDDELAY", Place(614, 211, 18, 18, true)) +
            Element("BUTTON_OK", Place(814, 406, 110, 34)) + Element("BUTTON_CANCEL", Place(934, 406, 110, 34)));
}

// BUTTON_TITLE and BUTTON_MACROTITLE share one rectangle.
std::string KeyAssignmentLayout() {
    return Element(
        "KEY_ASSIGNMENT",
        Element("BUTTON_TITLE", Place(20, 9, 620, 28)) + Element("BUTTON_MACROTITLE", Place(20, 9, 620, 28)) +
            Element("BUTTON_SINGLEKEY", Place(20, 52, 150, 34)) + Element("BUTTON_MACRO", Place(176, 52, 150, 34)) +
            Element("BUTTON_MEDIA", Place(332, 52, 150, 34)) + Element("BUTTON_LAUNCH", Place(488, 52, 150, 34)) +
            Element("BUTTON_CKEY", Place(40, 118, 280, 70)) + Element("BUTTON_MEDIAMENU", Place(40, 206, 420, 36)) +
            Element("BUTTON_RESET", Place(20, 406, 40, 34)) + Element("BUTTON_OK", Place(814, 406, 110, 34)) +
            Element("BUTTON_CANCEL", Place(934, 406, 110, 34)));
}

// RECT_COLOR at 25,401 with size 232x32 covers exactly the palette rectangle {25,401,257,433}
// painted into light.bmp; BUTTON_SINGLERECT and BUTTON_ALLKEYRECT share one rectangle.
std::string LightingLayout() {
    std::string body =
        Element("BUTTON_MENU", Place(16, 286, 238, 26)) + Element("TEXT_BRIGHT", Place(20, 316, 230, 16)) +
        Element("SLIDER_BRIGHT", Place(25, 334, 232, 18)) + Element("TEXT_SPEED", Place(20, 358, 230, 16)) +
        Element("SLIDER_SPEED", Place(25, 377, 232, 18)) + Element("RECT_COLOR", Place(25, 401, 232, 32)) +
        Element("TEXT_COLOR", Place(20, 440, 230, 16)) + Element("SLIDER_COLOR", Place(25, 536, 232, 18)) +
        Element("EDIT_R", Place(30, 442, 44, 22)) + Element("EDIT_G", Place(90, 442, 44, 22)) +
        Element("EDIT_B", Place(150, 442, 44, 22)) + Element("BUTTON_SINGLERECT", Place(214, 438, 30, 30)) +
        Element("BUTTON_ALLKEYRECT", Place(214, 438, 30, 30)) + Element("BUTTON_CUS_ASSIGN", Place(20, 472, 46, 46)) +
        Element("BUTTON_CUS_DELETE", Place(72, 472, 46, 46)) + Element("BUTTON_CUS_ALLKEY", Place(130, 480, 56, 22)) +
        Element("BUTTON_CUS_SINGLEKEY", Place(192, 480, 56, 22)) + Element("BUTTON_APPLY", Place(20, 522, 110, 28)) +
        Element("BUTTON_CANCEL", Place(140, 522, 110, 28));
    // Eight 24-pixel swatches on a 28-pixel pitch: RECT_COLORSLIDER_1 starts at x=20, _8 at x=216.
    for (int i = 1; i <= 8; ++i)
        body += Element(Narrow(FormatText(L"RECT_COLORSLIDER_%d", i)), Place(20 + 28 * (i - 1), 460, 24, 24));
    return Element("LIGHTING", body);
}

std::string KeyboardLayout() {
    std::string body;
    // Column i%20 and row i/20 on a 40-pixel grid: BUTTON_1 lands at 340,100, BUTTON_20 wraps to
    // 300,140, and BUTTON_111 sits at 740,300.
    for (int i = 1; i <= 111; ++i)
        body += Element(Narrow(FormatText(L"BUTTON_%d", i)), Place(300 + (i % 20) * 40, 100 + (i / 20) * 40, 36, 36));
    return Element("KEYBOARD", body);
}

// Skins.xml; the pictures of `missingSection` named in `missingKeys` name a file that does not exist.
std::string Skins(const char* missingSection = "", const std::vector<std::string>& missingKeys = {}) {
    // Every section gets the same file for each of its keys, unless the key is marked missing.
    auto pictures = [&](const char* section, const char* file, std::vector<const char*> keys) {
        std::string body;
        for (const char* key : keys) {
            bool missing = std::string(section) == missingSection;
            // A key is missing only when its section matches and it is listed; with the default
            // empty list no picture is missing.
            missing = missing && std::find(missingKeys.begin(), missingKeys.end(), key) != missingKeys.end();
            body += Element(key, missing ? "missing.bmp" : file);
        }
        return Element(section, body);
    };
    return pictures("MACRO", "macro.bmp", {"MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN"}) +
           pictures("KEY_ASSIGNMENT", "key.bmp", {"MAIN_BASE", "MAIN_NORMAL", "MAIN_OVER"}) +
           pictures("LIGHTING", "light.bmp",
                    {"CUSTOMIZE_NORMAL", "CUSTOMIZE_OVER", "MAIN_BASE", "MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN",
                     "BREATHING_NORMAL", "BREATHING_DOWN", "SLIDER_NORMAL_JPG"});
}

std::string Strings(const tagFIXTURE_LANGUAGE& language) {
    std::string effects;
    for (int i = 1; i <= 20; ++i)
        effects += Element(Narrow(FormatText(L"LIGHT_EFFECT_%d", i)), Narrow(FormatText(L"Effect %d", i)));
    // The FONT element is written only when the language names a face.
    const std::string font = language.font.empty() ? "" : Element("FONT", language.font);
    return Element("GLOBAL", Element("LANG", language.code) + font) +
           Element("MAIN", Element("OK", "OK") + Element("CANCEL", "Cancel") + Element("MACRO", "Macro") +
                               Element("SINGLEKEY", "Single key") + Element("MEDIAKEY", "Media") +
                               Element("LAUNCH", "Launch")) +
           Element("MACRO_STRING", Element("RECORD", "Record") + Element("STOP", "Stop") + Element("CLEAR", "Clear") +
                                       Element("UP", "Up") + Element("DOWN", "Down") + Element("TOP", "Top") +
                                       Element("BOTTOM", "Bottom") + Element("DELETE", "Delete") +
                                       Element("DELAYS", "Delays") + Element("REPEAT", "Repeat") +
                                       Element("MACRONAME", "Macro name") + Element("MS", "ms") +
                                       language.macroStrings) +
           Element("SINGLE_KEY", Element("TITLE", "Press a key")) +
           Element("MEDIA_KEY", Element("TITLE", "Choose a function")) +
           Element("LAUNCH_PROGRAM", Element("TITLE", "Choose a program")) +
           Element("FUNC_STRING",
                   Element("MUTE", "Mute") + Element("STOP", "Stop") + Element("VOLUMN_UP", "Volume up")) +
           Element("LIGHT_STRING", effects + Element("SPEED", "Speed") + Element("COLOR", "Colour") +
                                       Element("BRIGHTNESS", "Brightness") + Element("APPLY", "Apply") +
                                       Element("CANCEL", "Cancel")) +
           // The installed English questions and messages: what a dialog tells reads as it says it.
           testsupport::StagedStringsSection(L"Strings.xml", "WARN_STRING");
}

}  // namespace

// The 54-byte header is the 14-byte file header plus the 40-byte info header; values are stored
// little-endian by put32, and the zero bytes left at offset 30 mean uncompressed pixels.
bool WriteBitmapFile(const std::wstring& path, int width, int height, COLORREF colour, const RECT* spot,
                     COLORREF spotColour) {
    // Rows are padded to four bytes: width 1330 gives 3990 bytes, rounded up to 3992; width 36
    // gives 108, already aligned.
    const int stride = (width * 3 + 3) & ~3;
    const int imageSize = stride * height;
    std::vector<unsigned char> bytes(54 + imageSize, 0);
    auto put32 = [&](int offset, unsigned value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = (unsigned char)(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, (unsigned)bytes.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (unsigned)width);
    // A positive height marks the rows as stored bottom-up.
    put32(22, (unsigned)height);
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, (unsigned)imageSize);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The spot is given in top-down coordinates, the same as the layout rectangles;
            // PtInRect leaves out its right and bottom edges.
            const POINT point = {x, height - 1 - y};  // rows are stored bottom-up
            const COLORREF c = spot && PtInRect(spot, point) ? spotColour : colour;
            unsigned char* pixel = &bytes[54 + y * stride + x * 3];
            // Each pixel is stored blue, green, red.
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    }
    return testsupport::WriteFileBytes(path, bytes);
}

std::wstring InstallFixtureLibrary(const char* language) {
    tagFIXTURE_LANGUAGE fixture;
    fixture.code = language;
    // Every other language field keeps its default: no font and no extra macro strings.
    return InstallFixtureLibrary(fixture);
}

std::wstring InstallFixtureLibrary(const tagFIXTURE_LANGUAGE& language) {
    const std::wstring folder = UseFixtureLibraryFolder();
    const std::wstring skins = folder + L"Skins\\";
    // An already existing Skins folder makes this fail harmlessly; the result is not checked.
    CreateDirectoryW(skins.c_str(), nullptr);
    WriteBitmapFile(skins + L"macro.bmp", 1060, 452, kBackgroundColour);
    WriteBitmapFile(skins + L"key.bmp", 1060, 452, kBackgroundColour);
    // The palette strip, with its left end darker than any colour to pick.
    const RECT palette = {25, 401, 257, 433}, dark = {25, 401, 35, 433};
    std::wstring light = skins + L"light.bmp";
    // The palette strip is painted first; the block below overwrites its left 10 by 32 pixels.
    WriteBitmapFile(light, 1330, 560, kBackgroundColour, &palette, kPaletteColour);
    {
        // Paint the dark end over the strip by writing a second spot.
        std::vector<unsigned char> bytes = testsupport::ReadFileBytes(light);
        // Must match the stride WriteBitmapFile used for width 1330, or the pixel offsets below
        // would land in the wrong row.
        const int stride = (1330 * 3 + 3) & ~3;
        for (int y = dark.top; y < dark.bottom; ++y)
            for (int x = dark.left; x < dark.right; ++x) {
                // 559 is the last row of the 560-high picture, flipping to bottom-up storage:
                // y=401 is file row 158.
                unsigned char* pixel = &bytes[54 + (559 - y) * stride + x * 3];
                pixel[0] = GetBValue(kPaletteDarkColour);
                pixel[1] = GetGValue(kPaletteDarkColour);
                pixel[2] = GetRValue(kPaletteDarkColour);
            }
        testsupport::WriteFileBytes(light, bytes);
    }
    // The popup menus' looks (pictures of any kind under their own names).
    for (const wchar_t* menu : {L"menu_effect_normal.jpg", L"menu_effect_over.jpg", L"Menu_normal.jpg",
                                L"Menu_over.jpg", L"Menu_Media_Normal.jpg", L"Menu_Media_Over.jpg"})
        WriteBitmapFile(skins + menu, 120, 90, 0xE0E0E0);
    // Masks: no white pixel, so the whole window stays.
    WriteBitmapFile(skins + L"Lighting_Custom_mask.bmp", 1330, 560, 0x000000);
    WriteBitmapFile(skins + L"EnterMask.bmp", 36, 36, 0x000000);

    WriteXmlDocument(folder + L"Skins.xml", Skins());
    WriteXmlDocument(folder + L"Buttons.xml", MacroLayout() + KeyAssignmentLayout() + LightingLayout());
    WriteXmlDocument(folder + L"Strings.xml", Strings(language));
    // The keyboard layout is written but not loaded here.
    WriteXmlDocument(folder + L"KeyboardButtons.xml", KeyboardLayout());
    LoadXmlFile((folder + L"Skins.xml").c_str(), g_docSkins);
    LoadXmlFile((folder + L"Buttons.xml").c_str(), g_docButtons);
    LoadXmlFile((folder + L"Strings.xml").c_str(), g_docStrings);
    // The templates are registered only after the documents are loaded.
    RegisterLibraryTemplates();
    return folder;
}

void NameMissingPictures(const char* section, const std::vector<std::string>& keys) {
    // Relies on g_szLibraryFolder naming the folder InstallFixtureLibrary filled, as the header's
    // precondition says.
    const std::wstring path = std::wstring(g_szLibraryFolder) + L"Skins.xml";
    WriteXmlDocument(path, Skins(section, keys));
    LoadXmlFile(path.c_str(), g_docSkins);
}

// No WS_VISIBLE style is given, so the window stays hidden.
CPageWindow::CPageWindow() { CreateEx(0, nullptr, L"page", WS_POPUP, 0, 0, 1340, 570, nullptr, nullptr); }

LRESULT CPageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages below WM_USER are not kept; every kept one still goes on to the default handling.
    if (message >= WM_USER) m_notices.push_back(MSG{m_hWnd, message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CPageWindow::Take(UINT message, WPARAM* wParam, LPARAM* lParam) {
    // Posted notices reach WindowProc, and so m_notices, only once the queue is pumped.
    PumpMessages();
    // The earliest matching notice is removed; later ones with the same number stay for further
    // Take calls.
    for (auto it = m_notices.begin(); it != m_notices.end(); ++it) {
        if (it->message != message) continue;
        if (wParam) *wParam = it->wParam;
        if (lParam) *lParam = it->lParam;
        m_notices.erase(it);
        return true;
    }
    return false;
}

void PumpMessages() { testsupport::PumpMessages(); }

// The condition is checked after each drain and before the deadline, so one that holds exactly at
// the timeout still returns true.
bool PumpAsHostUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the pre-translation claims is not dispatched at all.
            if (PreTranslateQueuedMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition()) return true;
        // Unsigned subtraction keeps the elapsed time correct when GetTickCount wraps.
        if (GetTickCount() - start >= timeoutMs) return false;
        // Sleeps at most 10 ms, waking early on any input, so the condition is rechecked even when
        // nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

void ClickButton(CWnd& dialog, const CWnd& button, WPARAM notification) {
    // Sent, not posted, so the dialog's handler has finished when this returns; lParam carries the
    // button's window as a control's command does.
    dialog.SendMessage(WM_COMMAND, notification, (LPARAM)button.GetSafeHwnd());
}

namespace {

// Shared with WatchCommand, which cannot take any context of its own.
HWND g_clickedControl = nullptr;
bool g_commandSeen = false;

// Sees the command a clicked control sends its parent, before it is handled.
LRESULT CALLBACK WatchCommand(int code, WPARAM wParam, LPARAM lParam) {
    // A WH_CALLWNDPROC hook sees each sent message before the window procedure handles it.
    const CWPSTRUCT* call = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && call->message == WM_COMMAND && (HWND)call->lParam == g_clickedControl)
        g_commandSeen = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool RealClick(const CWnd& control, bool rightButton) {
    const HWND window = control.GetSafeHwnd();
    const POINT centre = testsupport::WindowCentre(window);
    // Waits up to 2 s until no other window covers the control's centre, so the click lands on it.
    if (!PumpUntil([&] { return WindowFromPoint(centre) == window; }, 2000)) return false;
    g_clickedControl = window;
    g_commandSeen = false;
    // The hook is limited to this thread, so no module handle is needed.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchCommand, nullptr, GetCurrentThreadId());
    // The command is sent while the button handles the press or release;
    // the pump returns once that message has been dispatched.
    const bool handled = testsupport::ClickAt(centre, rightButton) && PumpUntil([] { return g_commandSeen; }, 3000);
    // The hook and the watched control are cleared on both outcomes before returning.
    UnhookWindowsHookEx(hook);
    g_clickedControl = nullptr;
    return handled;
}

namespace {

// Shared between the constructor, the timer callback and the accessors.
bool g_modalClosed = false;
UINT_PTR g_closerTimer = 0;
std::wstring g_modalText;

BOOL CALLBACK AddChildText(HWND child, LPARAM) {
    wchar_t text[512] = L"";
    GetWindowTextW(child, text, 512);
    // Each child with text adds a newline first, so a non-empty result always starts with "\n".
    if (text[0]) g_modalText += std::wstring(L"\n") + text;
    return TRUE;
}

BOOL CALLBACK CloseModal(HWND window, LPARAM) {
    HWND owner = GetWindow(window, GW_OWNER);
    // Visible, owned, its owner disabled and itself enabled: the state a modal window leaves its
    // owner in.
    if (IsWindowVisible(window) && owner && !IsWindowEnabled(owner) && IsWindowEnabled(window)) {
        g_modalClosed = true;
        EnumChildWindows(window, AddChildText, 0);
        // Posted so the window closes inside its own modal loop after this callback returns; FALSE
        // stops the enumeration after the first match.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return FALSE;
    }
    return TRUE;
}

// A thread timer is delivered by whichever loop is pumping, including a modal dialog's own loop.
void CALLBACK CloserTick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), CloseModal, 0); }

}  // namespace

CModalCloser::CModalCloser() {
    g_modalClosed = false;
    g_modalText.clear();
    // The timer repeats every 20 ms until destruction, so later modal windows are closed too and
    // their texts are appended.
    g_closerTimer = SetTimer(nullptr, 0, 20, CloserTick);
}

// Killing the timer leaves the closed flag and collected text as they are; the next constructor
// resets them.
CModalCloser::~CModalCloser() { KillTimer(nullptr, g_closerTimer); }

bool CModalCloser::Closed() const { return g_modalClosed; }

std::wstring CModalCloser::Text() const { return g_modalText; }

}  // namespace pagestest
