// Bitmap helpers shared by every skinned window: image files into bitmaps,
// 32-bit bitmaps, rectangle copies and mask bitmaps turned into regions.
//
// The functions that fill a bitmap object work with any wrapper that owns a
// bitmap handle through GetSafeHandle, DeleteObject and Attach (CBitmap), so
// the store needs no window library. A filled object owns its new bitmap.
#pragma once
#include <windows.h>

// Decodes a BMP, JPEG or GIF file through the OLE picture loader into a new
// bitmap that the caller owns; null when the file cannot be read or decoded.
// The size, when asked for, is written only on success.
HBITMAP DecodeImageFile(const wchar_t* path, SIZE* size);

// A bottom-up 32-bit bitmap section for the screen; null on failure.
HBITMAP CreateDib32(int width, int height);

// A new 32-bit bitmap of (right - left) x (bottom - top) pixels holding that
// rectangle of the source, through memory contexts compatible with dc (the
// screen when dc is null); null when the source is null or creation fails.
HBITMAP CopyBitmapRectToNew(HDC dc, HBITMAP source, int left, int top, int right, int bottom);

// The region of every pixel that is not pure white (an empty region for an
// all-white bitmap); null for a null bitmap or when the region cannot be made.
// The caller owns the region.
HRGN BitmapToRegion(HBITMAP bitmap);

// An unreadable or undecodable file leaves the object and the size unchanged.
template <class BitmapObject>
void LoadImageFile(const wchar_t* path, BitmapObject* bitmap, SIZE* size = nullptr) {
    HBITMAP decoded = DecodeImageFile(path, size);
    if (!decoded) return;
    bitmap->DeleteObject();
    bitmap->Attach(decoded);
}

// The object's old bitmap is deleted; it holds none when creation failed.
template <class BitmapObject>
HBITMAP CreateDib32(int width, int height, BitmapObject* bitmap) {
    if (bitmap) bitmap->DeleteObject();
    HBITMAP created = CreateDib32(width, height);
    if (bitmap && created) bitmap->Attach(created);
    return created;
}

// A source without a bitmap leaves the destination untouched.
template <class BitmapObject>
void CopyBitmapRect(BitmapObject* destination, HDC dc, const BitmapObject* source, int left, int top, int right,
                    int bottom) {
    HBITMAP sourceBitmap = (HBITMAP)source->GetSafeHandle();
    if (!sourceBitmap) return;
    destination->DeleteObject();
    HBITMAP copy = CopyBitmapRectToNew(dc, sourceBitmap, left, top, right, bottom);
    if (copy) destination->Attach(copy);
}
