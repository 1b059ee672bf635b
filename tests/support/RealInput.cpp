#include "RealInput.h"

namespace testsupport {

POINT OnScreen(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}

RealInput& RealInput::MoveTo(POINT screen) {
    // Absolute moves count 0..65535 over the primary screen; rounding up
    // lands on the pixel itself.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)(((long long)screen.x * 65536 + width - 1) / width);
    input.mi.dy = (LONG)(((long long)screen.y * 65536 + height - 1) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    m_inputs.push_back(input);
    return *this;
}

namespace {

INPUT MouseButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    return input;
}

INPUT KeyEvent(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki = KEYBDINPUT{vk, (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC), up ? (DWORD)KEYEVENTF_KEYUP : 0u, 0, 0};
    return input;
}

}  // namespace

RealInput& RealInput::LeftDown() {
    m_inputs.push_back(MouseButton(MOUSEEVENTF_LEFTDOWN));
    return *this;
}

RealInput& RealInput::LeftUp() {
    m_inputs.push_back(MouseButton(MOUSEEVENTF_LEFTUP));
    return *this;
}

RealInput& RealInput::KeyDown(WORD vk) {
    m_inputs.push_back(KeyEvent(vk, false));
    return *this;
}

RealInput& RealInput::KeyUp(WORD vk) {
    m_inputs.push_back(KeyEvent(vk, true));
    return *this;
}

bool RealInput::Send() {
    const UINT count = (UINT)m_inputs.size();
    const UINT sent = count ? SendInput(count, m_inputs.data(), sizeof(INPUT)) : 0;
    m_inputs.clear();
    return sent == count;
}

void ParkPointer() {
    RealInput().MoveTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1}).Send();
}

}  // namespace testsupport
