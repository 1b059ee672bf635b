// Linkward's hidden window, found by its title each time: when it does not
// exist nothing is posted and nothing waits.
#pragma once
#include <windows.h>

HWND FindLinkward();
BOOL PostToLinkward(UINT message, WPARAM wParam, LPARAM lParam);
bool IsLinkwardRunning();
