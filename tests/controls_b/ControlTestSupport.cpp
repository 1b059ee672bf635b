/*
 * Gives the control tests a message pump, a window that records messages, GDI-painted bitmaps and
 * pixel reads. PumpPending runs each queued message through PreTranslateQueuedMessage and points
 * g_dispatching at it while it dispatches, so CRecordingParent::WindowProc can tell a posted
 * message from a sent one. Every bitmap maker paints through PaintBitmap. PackedDib turns those
 * bitmaps into the header-plus-rows blocks that UseBitmapResources writes into a copied DLL and
 * that SaveBitmapFile wraps in a file header. PixelAt reads what PaintNow forced onto the screen.
 */
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "App.h"
#include "Module.h"
#include "TestSupport.h"

// The CString is printed as its wide string through gtest's own printer, so failure output shows
// it quoted and escaped like any other string.
void PrintTo(const CString& text, std::ostream* os) { *os << ::testing::PrintToString(text.Str()); }

namespace controltest {

namespace {
// The queued message being dispatched: a window tells a posted message by it.
const MSG* g_dispatching = nullptr;
}  // namespace

// Loops until the queue is empty, including messages posted by the handlers it runs, and never
// blocks.
void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A message consumed by the pre-translate walk is neither translated nor dispatched, and
        // g_dispatching is left unchanged for it.
        if (PreTranslateQueuedMessage(&msg)) continue;
        TranslateMessage(&msg);
        // Saving and restoring the outer pointer keeps nested pumps correct: once a handler that
        // pumps returns, the outer message is marked as dispatching again.
        const MSG* outer = g_dispatching;
        g_dispatching = &msg;
        DispatchMessageW(&msg);
        g_dispatching = outer;
    }
}

// After each drain the condition is checked. On timeout one last check is returned, so a condition
// met during the final drain still counts.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (condition()) return true;
        // The unsigned subtraction stays correct across a GetTickCount wraparound.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return condition();
        // The wait wakes as soon as any input arrives. Otherwise it sleeps at most 20 ms: with
        // 3000 ms allowed and 2990 elapsed, it waits min(10, 20) = 10 ms.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 20), QS_ALLINPUT);
    }
}

// The window is placed at screen (20, 20) and brought to the foreground, so focus changes and
// injected input reach it. UpdateWindow paints it before any pixels are read.
CRecordingParent::CRecordingParent(std::vector<UINT> watched, int width, int height) : m_watched(std::move(watched)) {
    CreateEx(0, nullptr, L"controls test parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, width, height,
             nullptr, nullptr);
    SetForegroundWindow();
    UpdateWindow();
}

// A watched message counts as posted only if window, message and both parameters match the message
// PumpPending is dispatching. A watched message listed twice is still recorded once, because of
// the break. A set react replaces all further handling, including the erase below.
LRESULT CRecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    for (UINT watched : m_watched) {
        if (watched != message) continue;
        bool posted = g_dispatching && g_dispatching->hwnd == m_hWnd && g_dispatching->message == message &&
                      g_dispatching->wParam == wParam && g_dispatching->lParam == lParam;
        received.push_back({message, wParam, lParam, posted, GetTickCount()});
        if (react) return react(message, wParam, lParam);
        break;
    }
    // Fills the whole client area with the stock grey brush and returns TRUE, so the background is
    // treated as erased.
    if (message == WM_ERASEBKGND) {
        RECT rect;
        GetClientRect(&rect);
        FillRect((HDC)wParam, &rect, (HBRUSH)GetStockObject(GRAY_BRUSH));
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Returns copies in arrival order. The result is empty for a message that never came or is not
// watched.
std::vector<Received> CRecordingParent::Of(UINT message) const {
    std::vector<Received> found;
    for (const Received& r : received)
        if (r.message == message) found.push_back(r);
    return found;
}

// For example, column 2, row 1 gives RGB(70, 110, 190).
COLORREF CellColour(int column, int row) { return RGB(20 + column * 25, 40 + row * 70, 90 + (column % 3) * 50); }
// The green channel carries the row, so each row's thumb differs: the row 2 head is RGB(250, 150,
// 10).
COLORREF ThumbHeadColour(int row) { return RGB(250, 10 + row * 70, 10); }
COLORREF ThumbTailColour(int row) { return RGB(10, 10 + row * 70, 250); }

namespace {

// FillRect excludes the right and bottom edges, so exactly w x h pixels are filled. A brush is
// created and deleted on each call.
void Fill(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{x, y, x + w, y + h};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A screen-compatible bitmap painted by the callback.
HBITMAP PaintBitmap(int width, int height, const std::function<void(HDC)>& paint) {
    // Making the bitmap compatible with the screen rather than the memory DC keeps it in colour.
    // It is deselected before the DC is deleted, and the caller owns it.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    paint(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

// Cell (c, r) starts at (13c, 13r). In thumb columns the head band covers pixels 0..5 and the tail
// band 7..12, so pixel 6 keeps the cell colour.
HBITMAP MakeScrollSkin() {
    return PaintBitmap(117, 39, [](HDC dc) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 9; ++column) {
                int x = column * 13, y = row * 13;
                Fill(dc, x, y, 13, 13, CellColour(column, row));
                if (column == 2) {  // vertical thumb: bands top to bottom
                    Fill(dc, x, y, 13, 6, ThumbHeadColour(row));
                    Fill(dc, x, y + 7, 13, 6, ThumbTailColour(row));
                } else if (column == 6) {  // horizontal thumb: bands left to right
                    Fill(dc, x, y, 6, 13, ThumbHeadColour(row));
                    Fill(dc, x + 7, y, 6, 13, ThumbTailColour(row));
                }
            }
        }
    });
}

HBITMAP MakeSolidBitmap(int width, int height, COLORREF colour, int blackLeftColumns) {
    return PaintBitmap(width, height, [&](HDC dc) {
        Fill(dc, 0, 0, width, height, colour);
        Fill(dc, 0, 0, blackLeftColumns, height, RGB(0, 0, 0));
    });
}

namespace {

// A packed DIB (header and 24-bit rows), the form of a bitmap resource.
std::vector<BYTE> PackedDib(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFOHEADER header{sizeof(header), info.bmWidth, info.bmHeight, 1, 24, BI_RGB};
    // Rows are padded to 4 bytes: a width of 13 gives 39, rounded up to 40 bytes.
    int stride = ((info.bmWidth * 3 + 3) / 4) * 4;
    std::vector<BYTE> bytes(sizeof(header) + (size_t)stride * info.bmHeight);
    memcpy(bytes.data(), &header, sizeof(header));
    HDC screen = GetDC(nullptr);
    // GetDIBits takes its format from the header already at the start of the buffer and writes the
    // pixels straight after it. A positive height means bottom-up rows.
    GetDIBits(screen, bitmap, 0, info.bmHeight, bytes.data() + sizeof(header), (BITMAPINFO*)bytes.data(),
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bytes;
}

}  // namespace

// Works on a per-process copy, so the staged DLL itself is not modified. Each failure returns
// before the resource handle changes.
bool UseBitmapResources(const std::vector<std::pair<UINT, HBITMAP>>& bitmaps) {
    std::wstring folder = testsupport::ScratchFolder(L"controls-b-resources-" + std::to_wstring(GetCurrentProcessId()));
    std::wstring copy = folder + L"resources.dll";
    if (!CopyFileW((testsupport::OwnFolder() + L"controls_b_resources.dll").c_str(), copy.c_str(), FALSE)) return false;
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    if (!update) return false;
    for (const auto& entry : bitmaps) {
        std::vector<BYTE> dib = PackedDib(entry.second);
        UpdateResourceW(update, RT_BITMAP, MAKEINTRESOURCEW(entry.first), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                        dib.data(), (DWORD)dib.size());
    }
    if (!EndUpdateResourceW(update, FALSE)) return false;
    HMODULE module = LoadLibraryW(copy.c_str());
    if (!module) return false;
    SetResourceHandle(module);
    return true;
}

bool SaveBitmapFile(const std::wstring& path, HBITMAP bitmap) {
    std::vector<BYTE> dib = PackedDib(bitmap);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    // The pixel offset is just the two headers, since a 24-bit DIB has no colour table.
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = (DWORD)(sizeof(header) + dib.size());
    std::vector<unsigned char> bytes((BYTE*)&header, (BYTE*)&header + sizeof(header));
    bytes.insert(bytes.end(), dib.begin(), dib.end());
    return testsupport::WriteFileBytes(path, bytes);
}

bool WriteTextFile(const std::wstring& path, const std::string& text) {
    return testsupport::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Rows 256 apart share a colour: row 300 is RGB(44, 100, 50).
HBITMAP MakeRowCodedBitmap(int width, int height) {
    return PaintBitmap(width, height, [&](HDC dc) {
        for (int y = 0; y < height; ++y) Fill(dc, 0, y, width, 1, RGB(y % 256, 100, 50));
    });
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Reads through the window's DC, so a pixel of the window that is covered does not show the
// window's own paint.
COLORREF PixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// RDW_UPDATENOW paints the window and its children before returning. The pump afterwards runs
// whatever the painting posted.
void PaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
}

}  // namespace controltest
