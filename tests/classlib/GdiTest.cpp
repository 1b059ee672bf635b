// GDI wrappers release what they own; GDI+ through its flat API works here.
#include <gtest/gtest.h>

#include "GdiPlusFlat.h"

#include "Dc.h"
#include "GdiObjects.h"
#include "Image.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// GetObjectType returns 0 for a handle that names no GDI object, so both null and deleted handles
// read as dead.
bool Alive(HGDIOBJ handle) { return handle && GetObjectType(handle) != 0; }

TEST(Gdi, WrappersDeleteWhatTheyOwnEvenWhenSelected) {
    HGDIOBJ bitmap, font, brush, pen, region, compatible;
    HDC memory;
    {
        CBitmap bmp;
        CBitmap compatibleBmp;
        CFont fnt;
        CBrush brs(RGB(1, 2, 3));
        CPen pn(PS_SOLID, 1, RGB(4, 5, 6));
        CRgn rgn;
        ASSERT_TRUE(bmp.Create32BitBitmap(8, 8));
        ASSERT_TRUE(fnt.CreateFont(14, 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial"));
        ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 4, 4));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC((HDC) nullptr));
        HDC screen = GetDC(nullptr);
        ASSERT_TRUE(compatibleBmp.CreateCompatibleBitmap(screen, 4, 4));
        ReleaseDC(nullptr, screen);
        dc.SelectObject(&bmp);
        dc.SelectObject(&compatibleBmp);  // a second bitmap: the first original is kept
        dc.SelectObject(&fnt);
        dc.SelectObject(&brs);
        dc.SelectObject(&pn);
        // The compatible bitmap is the one selected now, so the fill and the pixel read happen on
        // it.
        dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
        bitmap = bmp.m_hObject;
        compatible = compatibleBmp.m_hObject;
        font = fnt.m_hObject;
        brush = brs.m_hObject;
        pen = pn.m_hObject;
        region = rgn.m_hObject;
        // Handles are copied out so they can be checked after the wrappers' destructors run at the
        // closing brace.
        memory = dc.m_hDC;
        EXPECT_TRUE(Alive(bitmap) && Alive(font) && Alive(brush) && Alive(pen) && Alive(region));
    }
    // Bitmap, font, brush and pen were still selected when the scope ended. The context, declared
    // after them, is destroyed first, so they are deselected before their own destructors delete
    // them.
    for (HGDIOBJ handle : {bitmap, compatible, font, brush, pen, region}) EXPECT_FALSE(Alive(handle)) << handle;
    EXPECT_FALSE(Alive(memory));
}

TEST(Gdi, BorrowedAndDetachedHandlesSurvive) {
    HBRUSH own = CreateSolidBrush(RGB(9, 9, 9));
    HBITMAP given;
    {
        CBrush borrowed;
        // Wrapping a borrowed handle does not take ownership, and Detach hands ownership out, so
        // neither destructor deletes its handle.
        borrowed.AttachBorrowed(own);
        CBitmap bmp;
        ASSERT_TRUE(bmp.CreateBitmap(2, 2, 1, 32, nullptr));
        given = (HBITMAP)bmp.Detach();
    }
    EXPECT_TRUE(Alive(own));
    EXPECT_TRUE(Alive(given));
    // The test now owns both handles and deletes them itself.
    DeleteObject(own);
    DeleteObject(given);
}

TEST(Gdi, ClientAndPaintContextsAreGivenBack) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"dc", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    HBITMAP bitmap;
    {
        CBitmap bmp;
        ASSERT_TRUE(bmp.Create32BitBitmap(50, 50));
        // Keeps the raw handle through CBitmap's conversion so it can be checked after the scope.
        bitmap = bmp;
        CClientDC client(&wnd);
        ASSERT_NE(client.m_hDC, nullptr);
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(&client));
        memory.SelectObject(&bmp);
        memory.FillSolidRect(0, 0, 50, 50, RGB(0, 0, 255));
        EXPECT_TRUE(client.BitBlt(0, 0, 50, 50, memory, 0, 0));
    }
    EXPECT_FALSE(Alive(bitmap)) << "deleted after the memory context put its original back";
    wnd.DestroyWindow();
}

TEST(GdiPlus, StartsDrawsAndShutsDown) {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ has to be started before any flat call, and GdiplusShutdown comes last, after its brush
    // and graphics are deleted.
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    CBitmap target;
    ASSERT_TRUE(target.Create32BitBitmap(20, 20));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC((HDC) nullptr));
    dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    GpSolidFill* brush = nullptr;
    // An opaque ARGB colour with green 0xC0, which reads back through GDI as RGB(0, 0xC0, 0).
    ASSERT_EQ(GdipCreateSolidFill(0xFF00C000, &brush), Ok);
    EXPECT_EQ(GdipFillRectangleI(graphics, brush, 5, 5, 10, 10), Ok);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 0xC0, 0));
    // (2, 2) lies outside the rectangle from (5, 5) with size 10, so it keeps the black fill.
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 0));
    GdiplusShutdown(token);
}

// A 2 x 1 24-bit BMP: blue, then white.
std::vector<unsigned char> TinyBmp() {
    std::vector<unsigned char> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                       2,   0,   0,  0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 8, 0,
                                       0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
    const unsigned char pixels[] = {255, 0, 0, 255, 255, 255, 0, 0};
    file.insert(file.end(), pixels, pixels + 8);
    return file;
}

TEST(Image, LoadsPictureFileAndRefusesOthers) {
    std::wstring folder = testsupport::ScratchFolder(L"image");
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"tiny.bmp", TinyBmp()));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"text.bmp", {'n', 'o', 't'}));
    struct Case {
        std::wstring path;
        bool loads;
    };
    const Case cases[] = {
        {folder + L"tiny.bmp", true}, {folder + L"text.bmp", false}, {folder + L"missing.png", false}, {L"", false}};
    for (const auto& item : cases) {
        CImage image;
        EXPECT_EQ(image.Load(item.path.c_str()) != FALSE, item.loads)
            << std::string(item.path.begin(), item.path.end());
        EXPECT_EQ(!image.IsNull(), item.loads);
        if (!item.loads) continue;
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.GetHeight(), 1);
        CDC dc;
        dc.CreateCompatibleDC((HDC) nullptr);
        // Selecting the image's bitmap lets GDI read it, so blue comes back at (0, 0) and white at
        // (1, 0).
        dc.SelectObject((HGDIOBJ)(HBITMAP)image);
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
        EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));
    }
}

}  // namespace
