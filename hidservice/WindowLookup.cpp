#include "WindowLookup.h"

const wchar_t* const HID_WINDOW_TITLE = L"Orvek RT-P52 Keyboard_Hid";
const wchar_t* const FRAME_WINDOW_TITLE = L"Orvek RT-P52 Keyboard";
const wchar_t* const TRAY_WINDOW_TITLE = L"Orvek RT-P52 Keyboard_Nookbar";

HWND FindChildWindowByTitle(const wchar_t* topTitle, const wchar_t* childTitle) {
    HWND top = FindWindowW(nullptr, topTitle);
    return top ? FindWindowExW(top, nullptr, nullptr, childTitle) : nullptr;
}

HWND FindSettingsPage() { return FindChildWindowByTitle(FRAME_WINDOW_TITLE, FRAME_WINDOW_TITLE); }
