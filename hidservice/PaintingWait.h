// The waits of an upload, during which the loading bar must stay painted and
// answer as a live window: the upload holds the UI thread for many seconds.
#pragma once
#include <windows.h>

// Hands out the paint messages waiting for window and its children, and only those.
void PaintPending(HWND window);

// Waits ms milliseconds in full, like Sleep. While it waits, window (when not
// null) is repainted whenever it needs it; no other message is handed out, so
// nothing else runs in the middle of an upload.
void WaitPainting(DWORD ms, HWND window);
