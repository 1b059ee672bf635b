// Real input on the shared display, as a user gives it: keys and mouse
// buttons injected with SendInput, the pointer moved onto a window first.
// The injected input goes through every low-level hook, so tests using it
// run one at a time.
#pragma once
#include <windows.h>

namespace testsupport {

void SendKey(WORD virtualKey, bool release, bool extended = false);
// A press and a release.
void TypeKey(WORD virtualKey);

// Moves the pointer and waits until the system reports it there.
bool MovePointer(POINT screen);
// The middle of a window on the screen.
POINT WindowCentre(HWND window);
// Moves the pointer there (the window under it sees the move first, as under
// a real mouse), then presses and releases the left button. The clicked
// window's thread must pump its messages for the click to take effect.
bool ClickAt(POINT screen);
// A click in the window's middle, once nothing covers it there.
bool ClickWindow(HWND window);

}  // namespace testsupport
