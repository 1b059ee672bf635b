// Telling drawn text from missing glyphs: a font without a text's glyphs
// draws one and the same box (or nothing) for each of its characters, so it
// draws far fewer distinct shapes than the text has distinct characters.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// What a window shows in a rectangle of its client area, 0x00RRGGBB, top row first.
struct ScreenArea {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};
ScreenArea GrabClientArea(HWND window, const RECT& area);
// The whole window as the screen shows it.
ScreenArea GrabWindow(HWND window);
// Keeps a picture of the area, for a person to look at, as <name>.bmp in the
// folder that ORVEK_TEST_PICTURES names; nothing when it names none.
void KeepPicture(const ScreenArea& area, const std::wstring& name);

// A 32-bit bitmap to draw an area into, selected into a memory context.
class AreaCanvas {
public:
    AreaCanvas(int width, int height);
    ~AreaCanvas();
    AreaCanvas(const AreaCanvas&) = delete;
    AreaCanvas& operator=(const AreaCanvas&) = delete;
    HDC Dc() const { return m_dc; }
    // What has been drawn so far.
    ScreenArea Take() const;

private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    void* m_bits = nullptr;
};

// A text drawn in one colour on a plain background (the area's top-left
// pixel): the number of distinct shapes between the blank columns of each of
// its lines, compared pixel for pixel.
int DistinctGlyphShapes(const ScreenArea& area);

// Whether the pixel at (x, y) is the text's ink, not the plain background.
bool InkAt(const ScreenArea& area, int x, int y);
// Whether any ink lies on the area's last column or last row: a text cut off
// at the area's edge runs through them.
bool InkOnFarEdges(const ScreenArea& area);

// The distinct characters of a text, spaces left out.
int DistinctCharacters(const std::wstring& text);

// Whether the area shows the text with its own glyphs: more than half as many
// distinct shapes as the text has distinct characters (glyphs that touch make
// one shape; missing glyphs make one box for all).
bool ShowsItsGlyphs(const ScreenArea& area, const std::wstring& text);

}  // namespace testsupport
