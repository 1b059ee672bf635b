#include "LinkwardWindow.h"

namespace {

HWND LinkwardWindow() { return FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"); }

}  // namespace

BOOL PostToLinkward(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND linkward = LinkwardWindow();
    return linkward && PostMessageW(linkward, message, wParam, lParam);
}

bool IsLinkwardRunning() { return LinkwardWindow() != nullptr; }
