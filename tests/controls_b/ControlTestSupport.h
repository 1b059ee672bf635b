// Helpers for the control tests: a message pump that runs the pre-translate
// walk, a top-level parent that records what its children tell it, skin
// bitmaps painted with GDI, built-in bitmaps added to a resource module, and
// pixel reads.
#pragma once
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Wnd.h"

// Failures print the text, not the pointer.
void PrintTo(const CString& text, std::ostream* os);

namespace controltest {

// Dispatches queued messages (through the pre-translate walk) until the
// condition holds or the time runs out; returns the last result.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);
// Dispatches what is queued now.
void PumpPending();

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool posted;  // came through the queue
    DWORD tick;
};

// A visible top-level window that records the messages it is told to watch.
class CRecordingParent : public CWnd {
public:
    explicit CRecordingParent(std::vector<UINT> watched, int width = 400, int height = 300);
    ~CRecordingParent() override { DestroyWindow(); }
    std::vector<Received> received;
    std::vector<Received> Of(UINT message) const;
    // Optional reaction to each watched message (after it is recorded).
    std::function<LRESULT(UINT, WPARAM, LPARAM)> react;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<UINT> m_watched;
};

// The colour of skin cell (column, row): every cell differs.
COLORREF CellColour(int column, int row);
// The thumb columns (2 and 6) hold three bands along the bar: the first
// 6 pixels, the middle and the last 6 pixels.
COLORREF ThumbHeadColour(int row);
COLORREF ThumbTailColour(int row);
// A 9 x 3 cell skin of 13 x 13 cells (117 x 39 pixels); the caller owns it.
HBITMAP MakeScrollSkin();
// A solid bitmap with an optional black (transparent) left margin.
HBITMAP MakeSolidBitmap(int width, int height, COLORREF colour, int blackLeftColumns = 0);

// Makes a copy of the empty resource DLL holding the given bitmaps under
// their ids, loads it and makes it this module's resource handle.
bool UseBitmapResources(const std::vector<std::pair<UINT, HBITMAP>>& bitmaps);

// Writes the bitmap as a 24-bit BMP file.
bool SaveBitmapFile(const std::wstring& path, HBITMAP bitmap);
// Writes a UTF-8 text file.
bool WriteTextFile(const std::wstring& path, const std::string& text);
// Horizontal stripes: row y has the colour RGB(y % 256, 100, 50).
HBITMAP MakeRowCodedBitmap(int width, int height);
// The colour of a pixel of a bitmap.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);

// The colour on screen at a client point of the window (after it painted).
COLORREF PixelAt(HWND window, int x, int y);
// Paints the window now (and its children).
void PaintNow(HWND window);

}  // namespace controltest
