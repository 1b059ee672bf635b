// CImage: a picture file (BMP, PNG, JPEG, GIF) loaded through GDI+ into a
// 32-bit bitmap that the object owns. GDI+ is started for the length of each
// load, so it works whether or not the program has started it itself.
#pragma once
#include <windows.h>

class CImage {
public:
    CImage() = default;
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // FALSE (and no bitmap) when the file is missing or not a picture.
    BOOL Load(const wchar_t* path);
    void Destroy();
    bool IsNull() const { return m_bitmap == nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    operator HBITMAP() const { return m_bitmap; }
    // Gives the bitmap to the caller, who then deletes it.
    HBITMAP Detach();
    BOOL BitBlt(HDC dc, int x, int y, DWORD rop = SRCCOPY) const;

private:
    HBITMAP m_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
};
