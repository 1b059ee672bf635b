#include "LinkwardWindow.h"

BOOL PostToLinkward(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND linkward = FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid");
    return linkward && PostMessageW(linkward, message, wParam, lParam);
}
