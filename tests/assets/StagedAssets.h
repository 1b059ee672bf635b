// Reading the staged installation's skin documents and pictures in the tests.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "SkinLookup.h"

namespace assets {

enum class Place { Device, Shellward, Linkward };

// The folder of the installation that holds a program's files, with a backslash.
std::wstring Folder(Place place);

// A document of the staged installation, loaded with the project's loader;
// fails the calling test when it does not load.
CXmlDoc& Document(Place place, const std::wstring& relativePath);

// A layout value's rectangle (left, top, right, bottom); empty when missing.
RECT LayoutRect(CXmlDoc& doc, const wchar_t* section, const wchar_t* key);

// A decoded picture of the installation; null when it does not decode.
struct Picture {
    HBITMAP bitmap = nullptr;
    SIZE size{};
    Picture() = default;
    explicit Picture(const std::wstring& path);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // The pixel as 0x00RRGGBB, read through a 32-bit copy.
    COLORREF Pixel(int x, int y) const;
    std::vector<DWORD> pixels;  // 0x00RRGGBB, top row first
};

}  // namespace assets
