/*
 * Looks up a window by its fixed title on every call, and posts to it only when the lookup finds
 * it.
 */
#include "LinkwardWindow.h"

HWND FindLinkward() { return FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"); }

BOOL PostToLinkward(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND linkward = FindLinkward();
    return linkward && PostMessageW(linkward, message, wParam, lParam);
}

bool IsLinkwardRunning() { return FindLinkward() != nullptr; }
