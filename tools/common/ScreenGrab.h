// What the screen shows inside a rectangle, for the tools that picture or
// watch windows (header only: each tool is one program).
#pragma once
#include <windows.h>

// A DIB section of the rectangle's size and the given bits per pixel, rows
// bottom-up, holding the screen's pixels there; null when it cannot be made.
// header receives the section's description.
inline HBITMAP GrabScreen(const RECT& area, WORD bitCount, void** bits, BITMAPINFOHEADER* header) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    HDC screen = GetDC(nullptr);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (dib) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        GdiFlush();
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    if (header) *header = info.bmiHeader;
    return dib;
}
