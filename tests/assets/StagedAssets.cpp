/*
 * Gives the tests paths into the staged installation's three program folders and loads its XML
 * skin documents, caching each one under its full path for the whole run. It also reads layout
 * rectangles from those documents. Picture decodes an image file and copies it into a top-down
 * array of 32-bit pixels, so tests can probe any coordinate without a device context.
 */
#include "StagedAssets.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "ImageHelpers.h"
#include "TestSupport.h"

namespace assets {

std::wstring Folder(Place place) {
    switch (place) {
    case Place::Shellward: return testsupport::StageShellwardDir();
    case Place::Linkward: return testsupport::StageLinkwardDir();
    // Every place other than Shellward and Linkward, Device included, maps to the device folder.
    default: return testsupport::StageDeviceDir();
    }
}

CXmlDoc& Document(Place place, const std::wstring& relativePath) {
    static std::map<std::wstring, std::unique_ptr<CXmlDoc>> loaded;
    std::wstring path = Folder(place) + relativePath;
    // operator[] inserts a null entry on the first request; a document that fails to load stays
    // cached, so the expectation fails only on the first call for that path.
    auto& doc = loaded[path];
    if (!doc) {
        doc = std::make_unique<CXmlDoc>();
        EXPECT_TRUE(LoadXmlFile(path.c_str(), *doc)) << "cannot load " << testing::PrintToString(path);
    }
    return *doc;
}

RECT LayoutRect(CXmlDoc& doc, const wchar_t* section, const wchar_t* key) {
    tagSKIN_RECT parsed{};
    std::wstring value = GetXmlValue(doc, section, key);
    // A missing or empty value skips parsing and returns the zeroed rectangle.
    if (!value.empty()) ParseSkinRect(value.c_str(), parsed);
    return parsed.rcPos;
}

Picture::Picture(const std::wstring& path) {
    bitmap = DecodeImageFile(path.c_str(), &size);
    if (!bitmap) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // top-down: row y is line y
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    // The buffer holds width times height 32-bit pixels, which is what GetDIBits fills for a
    // 32-bit top-down header.
    pixels.assign(size_t(size.cx) * size.cy, 0);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, size.cy, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
}

Picture::~Picture() {
    if (bitmap) DeleteObject(bitmap);
}

COLORREF Picture::Pixel(int x, int y) const {
    // Coordinates outside the picture, or any read after a failed decode (size stays 0 x 0),
    // answer black.
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) return 0;
    return pixels[size_t(y) * size.cx + x] & 0xFFFFFF;
}

}  // namespace assets
