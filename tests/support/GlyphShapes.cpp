/*
 * Copies window pixels into 0x00RRGGBB arrays through a memory bitmap, and measures text drawn in
 * them by splitting it into glyph shapes. Grab copies from a window or screen context into an
 * AreaCanvas, whose Take reads the bits back. DistinctGlyphShapes cuts an area into bands of inked
 * rows and each band into runs of inked columns, then counts the distinct bitmaps. ShowsItsGlyphs
 * compares that count with the text's distinct characters.
 */
#include "GlyphShapes.h"

#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace testsupport {

namespace {

// Smoothed edges and a JPEG background differ a little from the background;
// ink differs by more.
bool IsInk(DWORD pixel, DWORD background) {
    // Sums the absolute differences of the three 8-bit channels, so the result runs from 0 to 765:
    // black on white gives 765, while a pixel off by 30 in each channel gives 90 and counts as
    // background.
    int difference = 0;
    for (int shift : {0, 8, 16})
        difference += std::abs(int((pixel >> shift) & 0xFF) - int((background >> shift) & 0xFF));
    return difference > 96;
}

// Calls visit(begin, end) for each run of indices below count that are marked.
template <class Marked, class Visit>
void ForEachRun(int count, Marked marked, Visit visit) {
    // Example: with count 5 and marks 0,1,1,0,1 it calls visit(1,3) and then visit(4,5); end is
    // exclusive, and a run reaching the last index ends at count.
    for (int begin = 0; begin < count;) {
        if (!marked(begin)) {
            ++begin;
            continue;
        }
        int end = begin;
        while (end < count && marked(end)) ++end;
        visit(begin, end);
        begin = end;
    }
}

}  // namespace

AreaCanvas::AreaCanvas(int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row y is line y
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_dc = CreateCompatibleDC(nullptr);
    // m_bits stays null when the bitmap cannot be made, and Take then returns an empty area.
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_old = SelectObject(m_dc, m_bitmap);
}

AreaCanvas::~AreaCanvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

ScreenArea AreaCanvas::Take() const {
    ScreenArea area;
    if (!m_bits) return area;
    // Batched GDI drawing must reach the bits before they are read.
    GdiFlush();
    area.width = m_width;
    area.height = m_height;
    const DWORD* pixels = static_cast<const DWORD*>(m_bits);
    area.pixels.assign(pixels, pixels + size_t(m_width) * m_height);
    // The top byte of a 32-bit pixel carries no colour, so it is cleared to let equal colours
    // compare equal.
    for (DWORD& pixel : area.pixels) pixel &= 0xFFFFFF;
    return area;
}

namespace {

// Copies an area of the source and releases it.
ScreenArea Grab(HWND window, HDC source, int left, int top, int width, int height) {
    ScreenArea grabbed;
    if (width > 0 && height > 0) {
        AreaCanvas canvas(width, height);
        BitBlt(canvas.Dc(), 0, 0, width, height, source, left, top, SRCCOPY);
        grabbed = canvas.Take();
    }
    // The source context is released even when the size is empty and nothing is copied, so each
    // caller passes a context it has just taken.
    ReleaseDC(window, source);
    return grabbed;
}

}  // namespace

ScreenArea GrabClientArea(HWND window, const RECT& area) {
    return Grab(window, GetDC(window), area.left, area.top, area.right - area.left, area.bottom - area.top);
}

ScreenArea GrabWindow(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    // GetWindowRect gives screen coordinates, so the copy comes from the screen context and
    // includes whatever covers the window.
    return Grab(nullptr, GetDC(nullptr), place.left, place.top, place.right - place.left, place.bottom - place.top);
}

void KeepPicture(const ScreenArea& area, const std::wstring& name) {
    wchar_t folder[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"ORVEK_TEST_PICTURES", folder, MAX_PATH) || area.pixels.empty()) return;
    WriteBmpFile(std::wstring(folder) + L"\\" + name + L".bmp", area.width, area.height, [&](int x, int y) {
        const DWORD pixel = area.pixels[size_t(y) * area.width + x];  // 0xRRGGBB
        return RGB(BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel));
    });
}

int DistinctGlyphShapes(const ScreenArea& area) {
    if (area.pixels.empty()) return 0;
    // Every pixel is judged against the top-left one, so an area whose corner holds ink is misread
    // throughout.
    const DWORD background = area.pixels[0];
    auto ink = [&](int x, int y) { return IsInk(area.pixels[size_t(y) * area.width + x], background); };
    // Keys compare the width as well as the bits, so equal bit sequences of different widths stay
    // distinct.
    std::set<std::pair<int, std::vector<bool>>> shapes;  // width, ink row by row
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < area.width; ++x)
            if (ink(x, y)) return true;
        return false;
    };
    // Bands of inked rows are the text's lines; within a band, glyphs whose inked columns touch
    // merge into one shape.
    ForEachRun(area.height, rowHasInk, [&](int top, int bottom) {
        auto columnHasInk = [&](int x) {
            for (int y = top; y < bottom; ++y)
                if (ink(x, y)) return true;
            return false;
        };
        ForEachRun(area.width, columnHasInk, [&](int left, int right) {
            std::vector<bool> shape;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) shape.push_back(ink(x, y));
            shapes.insert({right - left, shape});
        });
    });
    // An empty area, or one without ink, gives 0.
    return (int)shapes.size();
}

bool InkAt(const ScreenArea& area, int x, int y) {
    if (area.pixels.empty() || x < 0 || y < 0 || x >= area.width || y >= area.height) return false;
    return IsInk(area.pixels[size_t(y) * area.width + x], area.pixels[0]);
}

// Only the last column and last row are checked; the first ones are not.
bool InkOnFarEdges(const ScreenArea& area) {
    for (int y = 0; y < area.height; ++y)
        if (InkAt(area, area.width - 1, y)) return true;
    for (int x = 0; x < area.width; ++x)
        if (InkAt(area, x, area.height - 1)) return true;
    return false;
}

int DistinctCharacters(const std::wstring& text) {
    std::set<wchar_t> characters;
    for (wchar_t c : text)
        if (c != L' ') characters.insert(c);
    return (int)characters.size();
}

bool ShowsItsGlyphs(const ScreenArea& area, const std::wstring& text) {
    // Example: "abca" has 3 distinct characters, so 2 shapes give 4 > 3 and pass, while a single
    // box for all gives 2 > 3 and fails.
    return DistinctGlyphShapes(area) * 2 > DistinctCharacters(text);
}

}  // namespace testsupport
