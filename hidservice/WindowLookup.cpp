#include "WindowLookup.h"

const wchar_t* const HID_WINDOW_TITLE = L"Orvek RT-P52 Keyboard_Hid";
const wchar_t* const FRAME_WINDOW_TITLE = L"Orvek RT-P52 Keyboard";
const wchar_t* const TRAY_WINDOW_TITLE = L"Orvek RT-P52 Keyboard_Nookbar";

HWND FindChildWindowByTitle(const wchar_t* topTitle, const wchar_t* childTitle) {
    // Another top-level window may carry the same title (a message box of the
    // frame's process): each is looked into.
    for (HWND top = FindWindowExW(nullptr, nullptr, nullptr, topTitle); top;
         top = FindWindowExW(nullptr, top, nullptr, topTitle)) {
        if (HWND child = FindWindowExW(top, nullptr, nullptr, childTitle)) return child;
    }
    return nullptr;
}

HWND FindSettingsPage() { return FindChildWindowByTitle(FRAME_WINDOW_TITLE, FRAME_WINDOW_TITLE); }
