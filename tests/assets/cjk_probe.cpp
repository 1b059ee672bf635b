// Draws a text in a font face and tells whether it came out: exit code 0 when
// every character has a glyph in the chosen font and pixels were drawn, 1 when
// a glyph is missing, 2 when nothing was drawn. Arguments: face, text.
#include <windows.h>

#include <cstring>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 3;
    const int w = 400, h = 40;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    std::memset(bits, 0, w * h * 4);
    HFONT font = CreateFontW(20, 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, argv[1]);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* text = argv[2];
    int n = lstrlenW(text);
    std::vector<WORD> glyphs(n);
    GetGlyphIndicesW(dc, text, n, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    for (WORD g : glyphs)
        if (g == 0xFFFF) return 1;
    RECT r{0, 0, w, h};
    DrawTextW(dc, text, n, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    int lit = 0;
    for (int i = 0; i < w * h; ++i)
        if (static_cast<DWORD*>(bits)[i] & 0xFFFFFF) ++lit;
    return lit > 0 ? 0 : 2;
}
