// Real mouse and keyboard input through SendInput, as a user gives it: the
// pointer is moved onto the window first, so hover tracking and capture see
// what they would see under a real mouse. Callers wait for the effect they
// expect; nothing here sleeps.
#pragma once
#include <windows.h>

#include <vector>

namespace testsupport {

// A client point of the window in screen coordinates.
POINT OnScreen(HWND window, int x, int y);

// Input events to send in one go, in order.
class RealInput {
public:
    RealInput& MoveTo(POINT screen);
    RealInput& MoveTo(HWND window, int x, int y) { return MoveTo(OnScreen(window, x, y)); }
    RealInput& LeftDown();
    RealInput& LeftUp();
    RealInput& Click() { return LeftDown().LeftUp(); }
    RealInput& KeyDown(WORD vk);
    RealInput& KeyUp(WORD vk);
    RealInput& Tap(WORD vk) { return KeyDown(vk).KeyUp(vk); }
    // Sends what was gathered and starts a new batch; false when not all went in.
    bool Send();

private:
    std::vector<INPUT> m_inputs;
};

// Puts the pointer out of the way of the next test's windows.
void ParkPointer();

}  // namespace testsupport
