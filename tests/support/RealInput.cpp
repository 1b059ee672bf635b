#include "RealInput.h"

#include "TestSupport.h"

namespace testsupport {

namespace {

void SendButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

bool PointerAt(POINT screen) {
    POINT now{};
    GetCursorPos(&now);
    return now.x == screen.x && now.y == screen.y;
}

}  // namespace

void SendKey(WORD virtualKey, bool release, bool extended) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = (WORD)MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = (release ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof(input));
}

void TypeKey(WORD virtualKey) {
    SendKey(virtualKey, false);
    SendKey(virtualKey, true);
}

bool MovePointer(POINT screen) {
    // An injected move, so the window under the pointer sees it in order
    // with the clicks that follow.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)(((LONGLONG)screen.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = (LONG)(((LONGLONG)screen.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
    if (!WaitFor([&] { return PointerAt(screen); }, 500)) SetCursorPos(screen.x, screen.y);
    return WaitFor([&] { return PointerAt(screen); }, 2000);
}

POINT WindowCentre(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool ClickAt(POINT screen) {
    // A one-pixel step and back: the window gets a move of its own however
    // the pointer got there. Input is handled in order: the moves come first.
    if (!MovePointer(POINT{screen.x + 1, screen.y}) || !MovePointer(screen)) return false;
    SendButton(MOUSEEVENTF_LEFTDOWN);
    SendButton(MOUSEEVENTF_LEFTUP);
    return true;
}

bool ClickWindow(HWND window) {
    const POINT centre = WindowCentre(window);
    if (!WaitFor([&] { return WindowFromPoint(centre) == window; }, 2000)) return false;
    return ClickAt(centre);
}

}  // namespace testsupport
