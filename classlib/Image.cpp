/*
 * Loads an image file through GDI+ into a GDI bitmap that the object owns, and draws it at its
 * natural size onto a device context. GDI+ is started and stopped inside each Load, so callers
 * need no other setup.
 */
#include "Image.h"

#include "GdiPlusFlat.h"

BOOL CImage::Load(const wchar_t* path) {
    // Cleared first so that any failure below leaves the object empty.
    Destroy();
    if (!path || !*path) return FALSE;
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok) return FALSE;
    GpBitmap* picture = nullptr;
    if (GdipCreateBitmapFromFile(path, &picture) == Ok && picture) {
        UINT width = 0, height = 0;
        GdipGetImageWidth(picture, &width);
        GdipGetImageHeight(picture, &height);
        HBITMAP bitmap = nullptr;
        // Transparent pixels become black, as a plain bitmap shows them.
        if (GdipCreateHBITMAPFromBitmap(picture, &bitmap, 0xFF000000) == Ok && bitmap) {
            m_bitmap = bitmap;
            m_width = (int)width;
            m_height = (int)height;
        }
        // The GDI+ image is disposed of before shutdown; only the converted HBITMAP is kept.
        GdipDisposeImage(picture);
    }
    GdiplusShutdown(token);
    return m_bitmap != nullptr;
}

void CImage::Destroy() {
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_width = m_height = 0;
}

HBITMAP CImage::Detach() {
    HBITMAP bitmap = m_bitmap;
    // Ownership passes to the caller, so Destroy will no longer delete this bitmap.
    m_bitmap = nullptr;
    m_width = m_height = 0;
    return bitmap;
}

BOOL CImage::BitBlt(HDC dc, int x, int y, DWORD rop) const {
    if (!m_bitmap) return FALSE;
    HDC memory = CreateCompatibleDC(dc);
    // The old selection is put back before DeleteDC, so the bitmap is not left selected anywhere
    // and can be deleted later.
    HGDIOBJ previous = SelectObject(memory, m_bitmap);
    BOOL done = ::BitBlt(dc, x, y, m_width, m_height, memory, 0, 0, rop);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return done;
}
