/*
 * Builds 32-bit test bitmaps, reads what windows and bitmaps show into Pixels arrays, and provides
 * the recording host window and the message pumping the control tests use. Colours pass between
 * COLORREF values (red in the low byte) and 32-bit DIB pixels (blue in the low byte) only through
 * ToDib and FromDib. PrintClient, ReadWindow and ReadBitmap all go through Capture, which fills a
 * fresh DIB with a background, lets a callback draw into it, flushes GDI and copies the pixels
 * out. HostWindow keeps the messages IsRecorded selects before handling them, so tests can read
 * back what a child sent or posted.
 */
#include "ControlsTestUtil.h"

#include <cstring>

#include "Messages.h"
#include "TestSupport.h"

namespace ctltest {

namespace {

// Worked example: DIB value 0x00112233 gives RGB(0x11, 0x22, 0x33), and ToDib turns that colour
// back into 0x00112233; the top byte is dropped on reading and written as 0.
COLORREF FromDib(DWORD value) { return RGB((value >> 16) & 255, (value >> 8) & 255, value & 255); }
DWORD ToDib(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

}  // namespace

void MakeBitmap(CBitmap& bitmap, int width, int height, const PixelFunction& pixel) {
    DWORD* bits = nullptr;
    bitmap.DeleteObject();
    bitmap.Create32BitBitmap(width, height, (void**)&bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[(size_t)y * width + x] = ToDib(pixel(x, y));
    // Flushes batched GDI work so GDI's view of the bitmap and the directly written bits agree
    // before the bitmap is used.
    GdiFlush();
}

void MakeSolid(CBitmap& bitmap, int width, int height, COLORREF colour) {
    MakeBitmap(bitmap, width, height, [colour](int, int) { return colour; });
}

bool Pixels::Has(COLORREF colour) const { return Leftmost(colour) >= 0; }

int Pixels::Leftmost(COLORREF colour) const {
    // Scans column by column, so the first hit is the smallest x holding the colour; Has relies on
    // the -1 it gives when the colour is absent.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (At(x, y) == colour) return x;
    return -1;
}

int Pixels::Rightmost(COLORREF colour) const {
    for (int x = width - 1; x >= 0; --x)
        for (int y = 0; y < height; ++y)
            if (At(x, y) == colour) return x;
    return -1;
}

int Pixels::Topmost(COLORREF colour) const {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (At(x, y) == colour) return y;
    return -1;
}

int Pixels::Bottommost(COLORREF colour) const {
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            if (At(x, y) == colour) return y;
    return -1;
}

RECT DifferenceBounds(const Pixels& a, const Pixels& b) {
    // Starts inverted (left and top at the far edge, right and bottom at 0) so the first differing
    // pixel sets all four sides. Only the area both pictures share is compared. A single differing
    // pixel at (5, 7) gives {5, 7, 6, 8}.
    RECT bounds = {a.width, a.height, 0, 0};
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            if (a.At(x, y) == b.At(x, y)) continue;
            bounds.left = x < bounds.left ? x : bounds.left;
            bounds.top = y < bounds.top ? y : bounds.top;
            bounds.right = x + 1 > bounds.right ? x + 1 : bounds.right;
            bounds.bottom = y + 1 > bounds.bottom ? y + 1 : bounds.bottom;
        }
    }
    // Right stays 0 only when no pixel differed, and then the empty rectangle is returned.
    if (bounds.right == 0) bounds = RECT{0, 0, 0, 0};
    return bounds;
}

namespace {

Pixels FromDibBits(const DWORD* bits, int width, int height) {
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.colours.resize((size_t)width * height);
    for (size_t k = 0; k < pixels.colours.size(); ++k) pixels.colours[k] = FromDib(bits[k]);
    return pixels;
}

// Copies from a context into a fresh DIB, or lets `paint` draw into it.
Pixels Capture(int width, int height, COLORREF background, const std::function<void(HDC)>& paint) {
    DWORD* bits = nullptr;
    CBitmap dib;
    dib.Create32BitBitmap(width, height, (void**)&bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // The background is written before painting, so any pixel the paint leaves alone reads back as
    // that colour; LookWithoutImageLeavesWhatWasThere depends on this.
    for (size_t k = 0; k < (size_t)width * height; ++k) bits[k] = ToDib(background);
    paint(dc);
    // Makes GDI finish whatever `paint` drew before the bits are read directly.
    GdiFlush();
    Pixels pixels = FromDibBits(bits, width, height);
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

}  // namespace

Pixels PrintClient(HWND hwnd, COLORREF background) {
    RECT client;
    GetClientRect(hwnd, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    return Capture(client.right, client.bottom, background,
                   [hwnd](HDC dc) { SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT); });
}

Pixels ReadWindow(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return Capture(client.right, client.bottom, 0, [hwnd, &client](HDC dc) {
        HDC window = GetDC(hwnd);
        // Copies from the window's own context, so the result is whatever was last painted there.
        BitBlt(dc, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, window);
    });
}

Pixels ReadBitmap(const CBitmap& bitmap) {
    SIZE size = bitmap.GetSize();
    return Capture(size.cx, size.cy, 0, [&bitmap, &size](HDC dc) {
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, bitmap.GetSafeHandle());
        BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    });
}

// Only these messages are kept, so painting and other traffic do not crowd the records.
bool IsRecorded(UINT message) {
    switch (message) {
    case WM_COMMAND:
    case WM_BTN_PRESSED:
    case WM_MOUSEMOVE:
    case WM_VSCROLL:
    case WM_SLIDER_POS:
    case WM_BTN_DRAGOVER:
    case WM_BTN_DROP: return true;
    default: return false;
    }
}

bool HostWindow::Open(int x, int y, int width, int height) {
    if (!CreateEx(0, nullptr, L"controls host", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr))
        return false;
    // Handles the messages queued by creation before a test starts.
    Pump();
    return true;
}

bool HostWindow::Activate() {
    // Tries again on every pump round for up to 3000 ms, because the system may refuse to bring
    // the window to the front.
    return PumpUntil(
        [this] {
            ::SetForegroundWindow(m_hWnd);
            ::SetActiveWindow(m_hWnd);
            return ::GetActiveWindow() == m_hWnd;
        },
        3000);
}

std::vector<HostWindow::Record> HostWindow::Of(UINT message) const {
    std::vector<Record> found;
    for (const Record& record : m_records)
        if (record.message == message) found.push_back(record);
    return found;
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is recorded before default handling, so it is kept even if handling it sends
    // further messages.
    if (IsRecorded(message)) m_records.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

void Pump() { testsupport::PumpMessages(); }

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

void LoadDoc(CXmlDoc& doc, const std::wstring& text) {
    doc.Text() = text;
    doc.Parse();
}

}  // namespace ctltest
