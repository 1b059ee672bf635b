// Walks a running Shellward through its windows the way a user would, with
// real mouse clicks at the places the staged skin documents give, and saves
// each window as a BMP picture:
//   windowtour <device folder> <picture folder>
// The settings page must be showing. It chooses Profile 1 (PC mode locks the
// keys) and applies it once, to show Linkward's loading bar; every dialog it
// opens it cancels, so no key or lighting setting changes.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ScreenGrab.h"
#include "SkinLookup.h"
#include "StringFormat.h"
#include "XmlDoc.h"

namespace {

const wchar_t kFrameTitle[] = L"Orvek RT-P52 Keyboard";
const wchar_t kLoadingBarTitle[] = L"TolmaWyvrelProgressbar";
const int kMacroKeySlot = 44;  // a key that may carry a macro: every tab of the dialog shows

CXmlDoc g_buttons, g_keyboard;
std::wstring g_pictureFolder;
int g_failures = 0;

// Generous: a loaded machine (CI) may take seconds for a window to show.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// Lets the windows finish painting after a change.
void Settle() { Sleep(600); }

RECT LayoutRect(CXmlDoc& doc, const wchar_t* section, const wchar_t* key) {
    tagSKIN_RECT place = {};
    ParseSkinRect(GetXmlValue(doc, section, key).c_str(), place);
    return place.rcPos;
}

void ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    Sleep(60);
    // the hover look first, as under a real mouse
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(60);
    SendInput(1, &input[1], sizeof(INPUT));
    Sleep(60);
    // Out of the way, so no tooltip covers the picture.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

// A click in the middle of a layout rectangle of a window's client area.
void ClickLayout(HWND window, CXmlDoc& doc, const wchar_t* section, const wchar_t* key) {
    RECT r = LayoutRect(doc, section, key);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    ClickAt(p);
}

// Saves what the screen shows inside the rectangle as a 24-bit BMP.
bool SaveScreenRect(const RECT& area, const std::wstring& name) {
    void* bits = nullptr;
    BITMAPINFOHEADER header = {};
    HBITMAP dib = GrabScreen(area, 24, &bits, &header);
    if (!dib) return false;
    const DWORD stride = ((header.biWidth * 3 + 3) / 4) * 4, imageSize = stride * header.biHeight;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + imageSize;
    const std::wstring path = g_pictureFolder + L"\\" + name + L".bmp";
    bool saved = false;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        saved = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                WriteFile(out, &header, sizeof header, &written, nullptr) &&
                WriteFile(out, bits, imageSize, &written, nullptr);
        CloseHandle(out);
    }
    DeleteObject(dib);
    return saved;
}

RECT WindowArea(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

RECT Union(const RECT& a, const RECT& b) {
    RECT r;
    UnionRect(&r, &a, &b);
    return r;
}

// Saves the frame with the window in front of it, once both have settled.
void Shot(HWND frame, HWND front, const wchar_t* name) {
    Settle();
    const RECT area = front ? Union(WindowArea(frame), WindowArea(front)) : WindowArea(frame);
    if (SaveScreenRect(area, name)) {
        wprintf(L"saved %ls.bmp\n", name);
    } else {
        wprintf(L"could not save %ls\n", name);
        ++g_failures;
    }
}

void Fail(const wchar_t* what) {
    wprintf(L"%ls\n", what);
    ++g_failures;
}

struct WindowSearch {
    DWORD process;
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
    auto* search = (WindowSearch*)param;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && window != search->except && IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

// The visible top-level windows of one process, other than the given one.
std::vector<HWND> OtherWindowsOf(DWORD process, HWND except) {
    WindowSearch search = {process, except, {}};
    EnumWindows(CollectWindow, (LPARAM)&search);
    return search.found;
}

// The last visible child dialog of a window: the settings page in the frame,
// the lighting dialog on the page.
HWND VisibleChildDialog(HWND parent) {
    HWND found = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(child)) found = child;
    }
    return found;
}

// Clicks, then waits for one new window of the frame's process and returns it.
HWND ClickForWindow(HWND frame, DWORD process, const std::function<void()>& click) {
    std::vector<HWND> before = OtherWindowsOf(process, frame);
    click();
    HWND opened = nullptr;
    WaitUntil([&] {
        for (HWND window : OtherWindowsOf(process, frame)) {
            bool known = false;
            for (HWND old : before) known = known || old == window;
            if (!known) opened = window;
        }
        return opened != nullptr;
    });
    return opened;
}

// Opens a dialog's popup menu with a click on the control it drops from,
// saves the dialog with it, and closes it again with a second click there
// (which does nothing else while a menu is open).
void TourMenu(HWND frame, DWORD process, HWND dialog, const wchar_t* section, const wchar_t* key, const wchar_t* name) {
    HWND menu = ClickForWindow(frame, process, [&] { ClickLayout(dialog, g_buttons, section, key); });
    if (!menu) return Fail((std::wstring(name) + L": the menu did not open").c_str());
    Shot(frame, menu, name);
    ClickLayout(dialog, g_buttons, section, key);
    if (!WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }))
        Fail((std::wstring(name) + L": the menu did not close").c_str());
}

void TourKeyAssignment(HWND frame, HWND page, DWORD process) {
    const std::wstring key = FormatText(L"BUTTON_%d", kMacroKeySlot + 1);
    HWND dialog = ClickForWindow(frame, process, [&] { ClickLayout(page, g_keyboard, L"KEYBOARD", key.c_str()); });
    if (!dialog) return Fail(L"the key assignment dialog did not open");
    Shot(frame, dialog, L"key-assignment");
    // Its other modes, one tab after the other.
    const struct {
        const wchar_t* tab;
        const wchar_t* name;
        const wchar_t *menuSection, *menuKey;  // the mode's menu, if any
    } modes[] = {
        {L"BUTTON_MACRO", L"key-assignment-macro", L"MACRO", L"BUTTON_MACROMENU"},
        {L"BUTTON_MEDIA", L"key-assignment-media", L"KEY_ASSIGNMENT", L"BUTTON_MEDIAMENU"},
        {L"BUTTON_LAUNCH", L"key-assignment-launch", nullptr, nullptr},
    };
    for (const auto& mode : modes) {
        ClickLayout(dialog, g_buttons, L"KEY_ASSIGNMENT", mode.tab);
        Shot(frame, dialog, mode.name);
        if (mode.menuKey)
            TourMenu(frame, process, dialog, mode.menuSection, mode.menuKey,
                     (std::wstring(mode.name) + L"-menu").c_str());
    }
    ClickLayout(dialog, g_buttons, L"KEY_ASSIGNMENT", L"BUTTON_CANCEL");
    if (!WaitUntil([&] { return !IsWindowVisible(dialog); })) Fail(L"the key assignment dialog did not close");
}

void TourMacro(HWND frame, HWND page, DWORD process) {
    HWND dialog = ClickForWindow(frame, process, [&] { ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_MACRO"); });
    if (!dialog) return Fail(L"the macro dialog did not open");
    Shot(frame, dialog, L"macro");
    TourMenu(frame, process, dialog, L"MACRO", L"BUTTON_MACROMENU", L"macro-menu");
    ClickLayout(dialog, g_buttons, L"MACRO", L"BUTTON_EXIT");
    if (!WaitUntil([&] { return !IsWindowVisible(dialog); })) Fail(L"the macro dialog did not close");
}

void TourLighting(HWND frame, HWND page, DWORD process) {
    ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_BACKLIGHT");
    Shot(frame, nullptr, L"lighting");
    // The lighting dialog sits on the page; its effect menu opens beside it.
    HWND lighting = VisibleChildDialog(page);
    if (lighting) {
        HWND menu =
            ClickForWindow(frame, process, [&] { ClickLayout(lighting, g_buttons, L"LIGHTING", L"BUTTON_MENU"); });
        if (menu) {
            Shot(frame, menu, L"lighting-effects");
            ClickLayout(lighting, g_buttons, L"LIGHTING", L"BUTTON_MENU");
            WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); });
        } else {
            Fail(L"the effect menu did not open");
        }
    } else {
        Fail(L"the lighting dialog did not show");
    }
    ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_BACKLIGHT");
    Settle();
}

void TourSettingsMenu(HWND frame, HWND page, DWORD process) {
    HWND menu = ClickForWindow(frame, process, [&] { ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_SETTING"); });
    if (!menu) return Fail(L"the settings menu did not open");
    Shot(frame, menu, L"settings-menu");
    ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_SETTING");  // the click that closes it does nothing else
    WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); });
}

void TourResetQuestion(HWND frame, HWND page, DWORD process, const wchar_t* name) {
    HWND question = ClickForWindow(frame, process, [&] { ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_RESET"); });
    if (!question) return Fail(L"the reset question did not open");
    Shot(frame, question, name);
    ClickLayout(question, g_buttons, L"WARN_DLG", L"BUTTON_CANCEL");  // keep the profile
    if (!WaitUntil([&] { return !IsWindow(question); })) Fail(L"the reset question did not close");
}

// The settings menu's rows: import, export, English, Chinese (18 pixels each).
enum SettingsMenuRow { ROW_ENGLISH = 2, ROW_CHINESE = 3 };

void ChooseLanguage(HWND frame, HWND page, DWORD process, SettingsMenuRow row) {
    HWND menu = ClickForWindow(frame, process, [&] { ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_SETTING"); });
    if (!menu) return Fail(L"the settings menu did not open");
    Settle();
    const RECT area = WindowArea(menu);
    ClickAt({area.left + 20, area.top + row * 18 + 9});
    if (!WaitUntil([&] { return !IsWindow(menu); })) Fail(L"the settings menu did not close on a choice");
    Settle();
}

// The question again in Chinese, whose glyphs the Latin faces do not hold;
// English is chosen back afterwards, as the run started.
void TourChineseQuestion(HWND frame, HWND page, DWORD process) {
    ChooseLanguage(frame, page, process, ROW_CHINESE);
    TourResetQuestion(frame, page, process, L"warning-reset-chinese");
    ChooseLanguage(frame, page, process, ROW_ENGLISH);
}

void TourLoadingBar(HWND page) {
    ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_APPLY");
    HWND bar = nullptr;
    WaitUntil([&] { return (bar = FindWindowW(nullptr, kLoadingBarTitle)) != nullptr && IsWindowVisible(bar); });
    if (!bar) return Fail(L"Linkward's loading bar did not show");
    Sleep(300);
    if (SaveScreenRect(WindowArea(bar), L"loading-bar")) wprintf(L"saved loading-bar.bmp\n");
    else Fail(L"could not save loading-bar");
    WaitUntil([&] { return !IsWindowVisible(bar); }, 30000);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: windowtour <device folder> <picture folder>\n");
        return 2;
    }
    const std::wstring device = argv[1];
    g_pictureFolder = argv[2];
    if (!LoadXmlFile((device + L"\\Buttons.xml").c_str(), g_buttons) ||
        !LoadXmlFile((device + L"\\KeyboardButtons.xml").c_str(), g_keyboard)) {
        fwprintf(stderr, L"cannot read the skin documents in %ls\n", device.c_str());
        return 2;
    }
    HWND frame = nullptr;
    if (!WaitUntil([&] { return (frame = FindWindowW(nullptr, kFrameTitle)) != nullptr; }, 30000)) {
        fwprintf(stderr, L"Shellward is not showing\n");
        return 2;
    }
    HWND page = nullptr;
    if (!WaitUntil([&] { return (page = VisibleChildDialog(frame)) != nullptr; }, 30000)) {
        fwprintf(stderr, L"the settings page is not showing\n");
        return 2;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(frame, &process);
    SetForegroundWindow(frame);

    Shot(frame, nullptr, L"main");
    ClickLayout(page, g_buttons, L"MAIN", L"BUTTON_PROFILE_1");
    Shot(frame, nullptr, L"profile-1");
    TourKeyAssignment(frame, page, process);
    TourMacro(frame, page, process);
    TourLighting(frame, page, process);
    TourSettingsMenu(frame, page, process);
    TourResetQuestion(frame, page, process, L"warning-reset");
    TourChineseQuestion(frame, page, process);
    TourLoadingBar(page);
    fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
