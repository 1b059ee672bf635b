// Real mouse and keyboard input through SendInput, as a user gives it: the
// pointer is moved onto the window first, so hover tracking and capture see
// what they would see under a real mouse. The injected input goes through
// every low-level hook, so tests using it run one at a time. Callers wait for
// the effect they expect; nothing here sleeps.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// A client point of the window in screen coordinates.
POINT OnScreen(HWND window, int x, int y);

// Input events to send in one go, in order.
class RealInput {
public:
    RealInput& MoveTo(POINT screen);
    RealInput& MoveTo(HWND window, int x, int y) { return MoveTo(OnScreen(window, x, y)); }
    // A mouse button event: MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTUP, ...
    RealInput& Button(DWORD mouseEventFlag);
    RealInput& LeftDown() { return Button(MOUSEEVENTF_LEFTDOWN); }
    RealInput& LeftUp() { return Button(MOUSEEVENTF_LEFTUP); }
    RealInput& Click() { return LeftDown().LeftUp(); }
    RealInput& RightDown() { return Button(MOUSEEVENTF_RIGHTDOWN); }
    RealInput& RightUp() { return Button(MOUSEEVENTF_RIGHTUP); }
    RealInput& MiddleDown() { return Button(MOUSEEVENTF_MIDDLEDOWN); }
    RealInput& MiddleUp() { return Button(MOUSEEVENTF_MIDDLEUP); }
    // Wheel notches: away from the user (up) when positive.
    RealInput& Wheel(int notches);
    RealInput& KeyDown(WORD vk, bool extended = false);
    RealInput& KeyUp(WORD vk, bool extended = false);
    RealInput& Tap(WORD vk) { return KeyDown(vk).KeyUp(vk); }
    // Sends what was gathered and starts a new batch; false when not all went in.
    bool Send();

private:
    std::vector<INPUT> m_inputs;
};

// Puts the pointer out of the way of the next test's windows.
void ParkPointer();

void SendKey(WORD virtualKey, bool release, bool extended = false);
// A press and a release.
void TypeKey(WORD virtualKey);
// Each character as the key (with Shift where the layout needs it) that types it.
void TypeText(const std::wstring& text);

// Another window of this thread takes the capture mid-press (as Alt+Tab
// would) and the left button goes up there; once the release is handled the
// capture is given up. False when the button did not come up.
bool LeftUpWhileCapturedBy(HWND other);

// Moves the pointer and waits until the system reports it there.
bool MovePointer(POINT screen);
// The middle of a window on the screen.
POINT WindowCentre(HWND window);
// Moves the pointer there (the window under it sees the move first, as under
// a real mouse), then presses and releases the left (or right) button. The
// clicked window's thread must pump its messages for the click to take effect.
bool ClickAt(POINT screen, bool rightButton = false);
// A click in the window's middle, once nothing covers it there.
bool ClickWindow(HWND window);

}  // namespace testsupport
