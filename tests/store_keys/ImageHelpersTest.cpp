// Image files into bitmaps, 32-bit bitmaps, rectangle copies and mask regions.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageHelpers.h"
#include "TestSupport.h"

namespace {

// The smallest bitmap owner the helpers accept.
class OwnedBitmap {
public:
    // The destructor deletes whatever handle is attached, and DeleteObject nulls the handle, so
    // calling it again deletes nothing twice.
    ~OwnedBitmap() { DeleteObject(); }
    HGDIOBJ GetSafeHandle() const { return m_handle; }
    void Attach(HGDIOBJ handle) { m_handle = handle; }
    void DeleteObject() {
        if (m_handle) ::DeleteObject(m_handle);
        m_handle = nullptr;
    }
    HBITMAP Handle() const { return (HBITMAP)m_handle; }

private:
    HGDIOBJ m_handle = nullptr;
};

using PixelFunction = std::function<COLORREF(int x, int y)>;

// A top-down 32-bit bitmap drawn pixel by pixel.
HBITMAP MakeBitmap(int width, int height, const PixelFunction& pixel) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row y of the pixel function is row y in
    // memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    BYTE* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF colour = pixel(x, y);
            // Rows of 32-bit pixels need no padding, so pixel (x, y) sits at byte (y * width + x)
            // * 4. Each pixel is stored as blue, green, red, then a fourth byte set to zero.
            BYTE* p = bits + ((size_t)y * width + x) * 4;
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
            p[3] = 0;
        }
    }
    return bitmap;
}

// The bitmap is selected into a memory DC so GetPixel can read it. The previous object is put back
// before the DC is deleted.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

SIZE SizeOf(HBITMAP bitmap) {
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

TEST(BitmapToRegion, CoversExactlyTheNonWhitePixels) {
    struct Case {
        const char* name;
        int width;
        int height;
        PixelFunction pixel;
    };
    const Case cases[] = {
        {"white black white", 3, 1, [](int x, int) { return x == 1 ? kBlack : kWhite; }},
        // Row y is black up to column y: upside down it would differ.
        {"triangle", 9, 7, [](int x, int y) { return x <= y ? kBlack : kWhite; }},
        {"nearly white is opaque", 4, 2,
         [](int x, int y) { return x == 2 && y == 1 ? RGB(255, 255, 254)
                                   : x == 0         ? RGB(254, 255, 255)
                                                    : kWhite; }},
        {"coloured runs", 12, 3, [](int x, int y) { return (x + y) % 4 == 0 ? kWhite : RGB(x * 20, 255, 255 - y); }},
        // 160 x 120 alternating pixels: 9600 runs, more than one batch.
        {"checkerboard", 160, 120, [](int x, int y) { return (x + y) % 2 ? kBlack : kWhite; }},
    };
    for (const Case& c : cases) {
        HBITMAP mask = MakeBitmap(c.width, c.height, c.pixel);
        ASSERT_NE(mask, nullptr) << c.name;
        HRGN region = BitmapToRegion(mask);
        ASSERT_NE(region, nullptr) << c.name;
        int wrong = 0;
        // The scan runs one pixel beyond each edge, so a region that reaches outside the bitmap
        // fails too. The counter counts every wrong pixel but reports only the first five per
        // case.
        for (int y = -1; y <= c.height; ++y) {
            for (int x = -1; x <= c.width; ++x) {
                // Only exact white counts as outside: the nearly white case checks that RGB(255,
                // 255, 254) and RGB(254, 255, 255) stay inside.
                bool inside = x >= 0 && y >= 0 && x < c.width && y < c.height && c.pixel(x, y) != kWhite;
                if ((PtInRegion(region, x, y) != FALSE) != inside && wrong++ < 5)
                    ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " should be "
                                  << (inside ? "inside" : "outside");
            }
        }
        DeleteObject(region);
        DeleteObject(mask);
    }
}

TEST(BitmapToRegion, SingleRunGivesItsRectangle) {
    HBITMAP mask = MakeBitmap(3, 1, [](int x, int) { return x == 1 ? kBlack : kWhite; });
    HRGN region = BitmapToRegion(mask);
    RECT box = {};
    // The one black pixel at x = 1 becomes the half-open rectangle left 1, right 2, top 0, bottom
    // 1, and a single rectangle is a SIMPLEREGION.
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 2);
    EXPECT_EQ(box.bottom, 1);
    DeleteObject(region);
    DeleteObject(mask);
}

TEST(BitmapToRegion, AllWhiteGivesAnEmptyRegionAndNullGivesNull) {
    HBITMAP mask = MakeBitmap(20, 10, [](int, int) { return kWhite; });
    HRGN region = BitmapToRegion(mask);
    ASSERT_NE(region, nullptr);
    RECT box = {};
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    DeleteObject(region);
    DeleteObject(mask);
    EXPECT_EQ(BitmapToRegion(nullptr), nullptr);
}

TEST(CreateDib32, MakesABottomUp32BitSectionAndReplacesTheObjectsBitmap) {
    OwnedBitmap object;
    HBITMAP old = MakeBitmap(2, 2, [](int, int) { return kBlack; });
    object.Attach(old);
    // CreateDib32 puts the new section into the object in place of the old bitmap; GetObjectType
    // returning 0 shows the old one was deleted.
    HBITMAP created = CreateDib32(5, 7, &object);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(object.Handle(), created);
    EXPECT_EQ(GetObjectType(old), 0u) << "the old bitmap must be deleted";
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectW(created, sizeof(section), &section), (int)sizeof(section));
    EXPECT_EQ(section.dsBmih.biWidth, 5);
    // A positive biHeight of 7 marks this section as bottom-up, unlike the top-down ones
    // MakeBitmap draws.
    EXPECT_EQ(section.dsBmih.biHeight, 7);
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biPlanes, 1);
    EXPECT_EQ(section.dsBmih.biCompression, (DWORD)BI_RGB);

    // A zero width gives null and leaves the object's handle null as well.
    EXPECT_EQ(CreateDib32(0, 5, &object), nullptr);
    EXPECT_EQ(object.Handle(), nullptr);
}

TEST(CopyBitmapRect, CopiesTheRectanglePixelForPixel) {
    // The pattern changes with both x and y, so a shifted or flipped copy shows up as wrong
    // pixels.
    auto pattern = [](int x, int y) { return RGB(x * 3, y * 3, (x * 7 + y * 13) & 0xFF); };
    OwnedBitmap source;
    source.Attach(MakeBitmap(64, 80, pattern));
    OwnedBitmap destination;
    HBITMAP old = MakeBitmap(1, 1, [](int, int) { return kBlack; });
    destination.Attach(old);

    // The rectangle runs from left 10, top 20 to right 40, bottom 60. The copy is therefore 40 -
    // 10 = 30 wide and 60 - 20 = 40 high, and destination pixel (0, 0) must equal source pixel
    // (10, 20).
    CopyBitmapRect(&destination, nullptr, &source, 10, 20, 40, 60);
    ASSERT_NE(destination.Handle(), nullptr);
    EXPECT_EQ(GetObjectType(old), 0u);
    SIZE size = SizeOf(destination.Handle());
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 40);
    int wrong = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (PixelOf(destination.Handle(), x, y) != pattern(x + 10, y + 20) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
}

TEST(CopyBitmapRect, SourceWithoutBitmapLeavesTheDestination) {
    OwnedBitmap source;
    OwnedBitmap destination;
    HBITMAP old = MakeBitmap(3, 3, [](int, int) { return kBlack; });
    destination.Attach(old);
    CopyBitmapRect(&destination, nullptr, &source, 0, 0, 2, 2);
    EXPECT_EQ(destination.Handle(), old);
    EXPECT_NE(GetObjectType(old), 0u);
}

namespace {

class GdiPlusSession {
public:
    // The result of startup is kept so that the destructor shuts down only a session that started.
    // The tests that use GDI+ assert Ok before going on.
    GdiPlusSession() {
        Gdiplus::GdiplusStartupInput input;
        m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiPlusSession() {
        if (m_ok) Gdiplus::GdiplusShutdown(m_token);
    }
    bool Ok() const { return m_ok; }

private:
    ULONG_PTR m_token = 0;
    bool m_ok = false;
};

bool EncoderFor(const wchar_t* mimeType, CLSID* clsid) {
    UINT count = 0;
    UINT bytes = 0;
    // The encoder list comes in two calls. The first gives the count and byte size; the second
    // fills a buffer of that size with ImageCodecInfo entries whose strings live in the same
    // buffer.
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* encoders = (Gdiplus::ImageCodecInfo*)buffer.data();
    if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, mimeType) == 0) {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

// Left half red, right half blue: colours every format keeps.
bool WriteTestImage(const std::wstring& path, const wchar_t* mimeType, int width, int height) {
    // With an odd width such as 37, the left half is x < 18, so the middle column is blue.
    Gdiplus::Bitmap image(width, height, PixelFormat24bppRGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, x < width / 2 ? Gdiplus::Color(255, 0, 0) : Gdiplus::Color(0, 0, 255));
    }
    CLSID encoder;
    return EncoderFor(mimeType, &encoder) && image.Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

// A GIF of the same picture written here (the platform's GIF encoder is not
// dependable under Wine): four palette colours, 3-bit LZW codes with a clear
// code before every two pixels, so the code width never grows.
std::vector<unsigned char> TestGif(int width, int height) {
    std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a'};
    // Each 16-bit value is stored low byte first.
    auto put16 = [&gif](int value) {
        gif.push_back(value & 0xFF);
        gif.push_back((value >> 8) & 0xFF);
    };
    put16(width);
    put16(height);
    gif.insert(gif.end(), {0x81, 0, 0});
    gif.insert(gif.end(), {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255});  // red, blue, black, white
    gif.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.push_back(0);
    gif.push_back(2);  // minimum code size

    std::vector<unsigned char> data;
    unsigned bitBuffer = 0;
    int bitCount = 0;
    // emit packs each 3-bit code above the bits already held and writes out whole bytes. For
    // example, clear (4) then index 0 leave bitBuffer at 4 with 6 bits. The next clear adds 4 << 6
    // = 256, making 260 with 9 bits, so byte 0x04 goes out and 1 bit remains.
    auto emit = [&](unsigned code) {
        bitBuffer |= code << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            data.push_back(bitBuffer & 0xFF);
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    const unsigned clear = 4, end = 5;
    // Pixel i is in column i % width. Columns below width / 2 get palette index 0 and the rest get
    // index 1, matching the halves WriteTestImage draws.
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0) emit(clear);
        emit((i % width) < width / 2 ? 0 : 1);
    }
    emit(end);
    // A partly filled last byte is written with its unused high bits zero.
    if (bitCount > 0) data.push_back(bitBuffer & 0xFF);
    // The code stream is split into sub-blocks of at most 255 bytes, each preceded by its length.
    // The zero length pushed after the loop ends the chain.
    for (size_t offset = 0; offset < data.size(); offset += 255) {
        size_t length = data.size() - offset < 255 ? data.size() - offset : 255;
        gif.push_back((unsigned char)length);
        gif.insert(gif.end(), data.begin() + offset, data.begin() + offset + length);
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

// Each channel may differ by less than 40, which allows for JPEG's lossy colours. The channel
// bytes promote to int, so a difference can go negative before abs takes it.
bool Near(COLORREF a, COLORREF b) {
    return abs(GetRValue(a) - GetRValue(b)) < 40 && abs(GetGValue(a) - GetGValue(b)) < 40 &&
           abs(GetBValue(a) - GetBValue(b)) < 40;
}

}  // namespace

TEST(LoadImageFile, DecodesBmpJpegAndGifAtTheirSize) {
    GdiPlusSession gdiplus;
    ASSERT_TRUE(gdiplus.Ok());
    struct Case {
        const wchar_t* mimeType;
        const wchar_t* file;
        int width;
        int height;
    };
    // The GIF case has no MIME type, which makes the loop write the hand-built TestGif instead of
    // using a GDI+ encoder.
    const Case cases[] = {
        {L"image/bmp", L"picture.bmp", 37, 23},
        {L"image/jpeg", L"picture.jpg", 48, 32},
        {nullptr, L"picture.gif", 30, 41},
    };
    std::wstring folder = testsupport::ScratchFolder(L"images");
    for (const Case& c : cases) {
        std::wstring path = folder + c.file;
        bool written = c.mimeType ? WriteTestImage(path, c.mimeType, c.width, c.height)
                                  : testsupport::WriteFileBytes(path, TestGif(c.width, c.height));
        ASSERT_TRUE(written) << c.file;
        OwnedBitmap bitmap;
        // Size starts at -1 in both fields, so the checks show that LoadImageFile wrote them.
        SIZE size = {-1, -1};
        LoadImageFile(path.c_str(), &bitmap, &size);
        ASSERT_NE(bitmap.Handle(), nullptr) << c.file;
        EXPECT_EQ(size.cx, c.width) << c.file;
        EXPECT_EQ(size.cy, c.height) << c.file;
        SIZE actual = SizeOf(bitmap.Handle());
        EXPECT_EQ(actual.cx, c.width) << c.file;
        EXPECT_EQ(actual.cy, c.height) << c.file;
        // Pixels two in from opposite corners lie well inside the red and blue halves, away from
        // the middle edge where JPEG blends colours. For 48 x 32 these are (2, 2) and (45, 29).
        EXPECT_TRUE(Near(PixelOf(bitmap.Handle(), 2, 2), RGB(255, 0, 0))) << c.file;
        EXPECT_TRUE(Near(PixelOf(bitmap.Handle(), c.width - 3, c.height - 3), RGB(0, 0, 255))) << c.file;
    }
}

TEST(LoadImageFile, UnreadableFilesLeaveTheObjectAndSize) {
    std::wstring folder = testsupport::ScratchFolder(L"images");
    std::wstring garbage = folder + L"garbage.jpg";
    ASSERT_TRUE(testsupport::WriteFileBytes(garbage, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    std::wstring empty = folder + L"empty.bmp";
    ASSERT_TRUE(testsupport::WriteFileBytes(empty, {}));
    const std::wstring paths[] = {folder + L"missing.bmp", garbage, empty};
    for (const std::wstring& path : paths) {
        OwnedBitmap bitmap;
        HBITMAP old = MakeBitmap(4, 4, [](int, int) { return kBlack; });
        bitmap.Attach(old);
        // Size holds 11 by 12 beforehand, so a failed load must leave both fields, and the
        // attached bitmap, as they were.
        SIZE size = {11, 12};
        LoadImageFile(path.c_str(), &bitmap, &size);
        EXPECT_EQ(bitmap.Handle(), old);
        EXPECT_NE(GetObjectType(old), 0u);
        EXPECT_EQ(size.cx, 11);
        EXPECT_EQ(size.cy, 12);
    }
}

// Another program reading the same picture at the same moment does not keep
// this one from loading it.
TEST(LoadImageFile, PictureAnotherReaderHoldsOpenStillLoads) {
    GdiPlusSession gdiplus;
    ASSERT_TRUE(gdiplus.Ok());
    const std::wstring path = testsupport::ScratchFolder(L"images") + L"shared.bmp";
    ASSERT_TRUE(WriteTestImage(path, L"image/bmp", 20, 10));
    // The reader has read access and lets only other readers share the file. Under Windows sharing
    // rules, the load can succeed only if it opens the file for reading alone and allows other
    // readers.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    OwnedBitmap bitmap;
    SIZE size = {};
    LoadImageFile(path.c_str(), &bitmap, &size);
    // The reader is closed before the assertions, so a failing assertion does not leave the file
    // open.
    CloseHandle(reader);
    ASSERT_NE(bitmap.Handle(), nullptr);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 10);
}
