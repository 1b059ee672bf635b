/*
 * Builds batches of SendInput events and the helpers the tests click and type with. A RealInput
 * gathers mouse and key events in order, and Send gives them to SendInput together and then clears
 * the batch. The free functions each send such batches and wait, through WaitFor and PumpUntil,
 * until the system reports the pointer position or button state they produced.
 */
#include "RealInput.h"

#include "TestSupport.h"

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
    // On a screen 1920 pixels wide, x 960 gives (960·65536 + 1919) / 1920 = 32768.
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

INPUT KeyEvent(WORD vk, bool up, bool extended) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    const DWORD flags = (up ? (DWORD)KEYEVENTF_KEYUP : 0u) | (extended ? (DWORD)KEYEVENTF_EXTENDEDKEY : 0u);
    // The scan code is filled in from the keyboard layout alongside the virtual key.
    input.ki = KEYBDINPUT{vk, (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC), flags, 0, 0};
    return input;
}

bool PointerAt(POINT screen) {
    POINT now{};
    GetCursorPos(&now);
    return now.x == screen.x && now.y == screen.y;
}

}  // namespace

RealInput& RealInput::Button(DWORD mouseEventFlag) {
    m_inputs.push_back(MouseButton(mouseEventFlag));
    return *this;
}

RealInput& RealInput::Wheel(int notches) {
    INPUT input = MouseButton(MOUSEEVENTF_WHEEL);
    input.mi.mouseData = (DWORD)(notches * WHEEL_DELTA);
    m_inputs.push_back(input);
    return *this;
}

RealInput& RealInput::KeyDown(WORD vk, bool extended) {
    m_inputs.push_back(KeyEvent(vk, false, extended));
    return *this;
}

RealInput& RealInput::KeyUp(WORD vk, bool extended) {
    m_inputs.push_back(KeyEvent(vk, true, extended));
    return *this;
}

bool RealInput::Send() {
    const UINT count = (UINT)m_inputs.size();
    // SendInput is not called for an empty batch, which then counts as fully sent.
    const UINT sent = count ? SendInput(count, m_inputs.data(), sizeof(INPUT)) : 0;
    m_inputs.clear();
    return sent == count;
}

void ParkPointer() {
    // The bottom-right pixel of the primary screen.
    RealInput().MoveTo(POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1}).Send();
}

void SendKey(WORD virtualKey, bool release, bool extended) {
    RealInput input;
    (release ? input.KeyUp(virtualKey, extended) : input.KeyDown(virtualKey, extended)).Send();
}

void TypeKey(WORD virtualKey) { RealInput().Tap(virtualKey).Send(); }

void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        // VkKeyScanW returns the virtual key in the low byte and the shift state in the high byte,
        // where bit 0 is Shift; only Shift is pressed here.
        const SHORT key = VkKeyScanW(c);
        const WORD vk = LOBYTE(key);
        const bool shift = (HIBYTE(key) & 1) != 0;
        RealInput input;
        if (shift) input.KeyDown(VK_SHIFT);
        input.Tap(vk);
        if (shift) input.KeyUp(VK_SHIFT);
        // Each character is sent as a batch of its own.
        input.Send();
    }
}

bool MovePointer(POINT screen) {
    // An injected move, so the window under the pointer sees it in order
    // with the clicks that follow.
    RealInput().MoveTo(screen).Send();
    // When the injected move does not show within 500 ms, the pointer is set directly and then
    // waited for again.
    if (!WaitFor([&] { return PointerAt(screen); }, 500)) SetCursorPos(screen.x, screen.y);
    return WaitFor([&] { return PointerAt(screen); }, 2000);
}

bool LeftUpWhileCapturedBy(HWND other) {
    SetCapture(other);
    RealInput().LeftUp().Send();
    // The button's physical state is polled while messages are pumped, so the release reaches the
    // capturing window.
    const bool up = PumpUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; });
    // One more pump handles what the release queued, before the capture is given up.
    PumpMessages();
    ReleaseCapture();
    return up;
}

POINT WindowCentre(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The window rectangle, so the centre includes the borders and the caption.
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool ClickAt(POINT screen, bool rightButton) {
    // A one-pixel step and back: the window gets a move of its own however
    // the pointer got there. Input is handled in order: the moves come first.
    if (!MovePointer(POINT{screen.x + 1, screen.y}) || !MovePointer(screen)) return false;
    RealInput click;
    return (rightButton ? click.RightDown().RightUp() : click.Click()).Send();
}

bool ClickWindow(HWND window) {
    const POINT centre = WindowCentre(window);
    // Waits until the window itself, not one covering it, is under its centre.
    if (!WaitFor([&] { return WindowFromPoint(centre) == window; }, 2000)) return false;
    return ClickAt(centre);
}

}  // namespace testsupport
