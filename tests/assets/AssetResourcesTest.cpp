// The resources the programs carry, linked here from the same fragments.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Loads the bitmap resource from the running executable and reads its dimensions; when the
// resource is missing, the zeroed BITMAP gives {0, 0}, so the size check fails instead of
// crashing.
SIZE BitmapSize(int id) {
    HBITMAP b = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    BITMAP info{};
    if (b) {
        GetObjectW(b, sizeof(info), &info);
        DeleteObject(b);
    }
    return {info.bmWidth, info.bmHeight};
}

// Selects the bitmap into a memory context to read one pixel, then selects the previous object
// back before deleting the context and the bitmap, so the bitmap is never deleted while selected.
// Each call loads the resource again, so the loops below load it once per pixel read.
COLORREF PixelOf(int id, int x, int y) {
    HBITMAP b = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return c;
}

TEST(AssetResources, BitmapsHaveTheSizesTheControlsCutThemBy) {
    struct Case {
        int id, width, height;
    };
    // The two 117 x 39 skins and the six 13 x 13 icons are checked one by one; streaming the id
    // makes a failure name the resource.
    for (auto c : {Case{4004, 117, 39}, Case{4026, 117, 39}, Case{4020, 13, 13}, Case{4021, 13, 13}, Case{4022, 13, 13},
                   Case{4023, 13, 13}, Case{4024, 13, 13}, Case{4025, 13, 13}}) {
        SIZE s = BitmapSize(c.id);
        EXPECT_EQ(s.cx, c.width) << c.id;
        EXPECT_EQ(s.cy, c.height) << c.id;
    }
}

TEST(AssetResources, ScrollSkinsShowHoverAndPressedArrows) {
    // Cells are 13 x 13; the arrow's face at (2, 2) of its cell changes by row.
    for (int id : {4004, 4026}) {
        COLORREF normal = PixelOf(id, 2, 2), hover = PixelOf(id, 2, 13 + 2), pressed = PixelOf(id, 2, 26 + 2);
        // All three pairs are compared, so no two of the normal, hover and pressed rows may share
        // the sampled colour.
        EXPECT_NE(normal, hover) << id;
        EXPECT_NE(normal, pressed) << id;
        EXPECT_NE(hover, pressed) << id;
    }
}

TEST(AssetResources, EventIconsDrawOnATransparentBlack) {
    for (int id = 4020; id <= 4025; ++id) {
        // The mask drops the top byte, so only the RGB part of the corner pixel has to be black.
        EXPECT_EQ(PixelOf(id, 0, 0) & 0xFFFFFF, 0u) << id;
        bool drawn = false;
        for (int y = 0; y < 13 && !drawn; ++y)
            for (int x = 0; x < 13 && !drawn; ++x) drawn = (PixelOf(id, x, y) & 0xFFFFFF) != 0;
        EXPECT_TRUE(drawn) << id;
    }
    // Pressed and released icons of a kind differ.
    auto differs = [](int a, int b) {
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                if (PixelOf(a, x, y) != PixelOf(b, x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs(4020, 4021));
    EXPECT_TRUE(differs(4024, 4025));
}

TEST(AssetResources, DialogTemplatesAndTheProgramIconExist) {
    for (int id : {4000, 4001, 4002, 4013, 102, 134, 129})
        EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(id), (LPCWSTR)RT_DIALOG), nullptr) << id;
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(133)), nullptr);
}

}  // namespace
