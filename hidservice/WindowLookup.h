// The windows Linkward finds by title, each time it needs them.
#pragma once
#include <windows.h>

extern const wchar_t* const HID_WINDOW_TITLE;    // Linkward's hidden window
extern const wchar_t* const FRAME_WINDOW_TITLE;  // the frame, and the settings page inside it
extern const wchar_t* const TRAY_WINDOW_TITLE;

// The first child with the second title inside a top-level window with the
// first title; null when there is none.
HWND FindChildWindowByTitle(const wchar_t* topTitle, const wchar_t* childTitle);
// The settings page inside the frame; null when there is none.
HWND FindSettingsPage();
