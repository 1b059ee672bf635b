#include "PaintingWait.h"

namespace {

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG TicksPerSecond() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

bool PaintOne(HWND window) {
    MSG msg;
    if (!PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT)) return false;
    DispatchMessageW(&msg);
    return true;
}

}  // namespace

void PaintPending(HWND window) {
    if (!window || !IsWindow(window)) return;
    while (PaintOne(window)) {}
    // The window filter need not take in the children: ask for each as well.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        while (PaintOne(child)) {}
}

void WaitPainting(DWORD ms, HWND window) {
    if (!window) {
        Sleep(ms);
        return;
    }
    const LONGLONG frequency = TicksPerSecond();
    const LONGLONG deadline = Now() + LONGLONG(ms) * frequency / 1000;
    for (;;) {
        PaintPending(window);
        LONGLONG left = deadline - Now();
        if (left <= 0) return;
        // Whole milliseconds on the queue (which also tells the system the
        // thread is alive); the last fraction only yields, to end on time.
        DWORD leftMs = DWORD(left * 1000 / frequency);
        if (leftMs > 0) MsgWaitForMultipleObjectsEx(0, nullptr, leftMs, QS_PAINT, 0);
        else Sleep(0);
    }
}
