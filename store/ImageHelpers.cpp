/*
 * Turns image files and bitmaps into GDI objects. DecodeImageFile reads a file into global memory,
 * lets OLE decode it through a stream, and copies the resulting bitmap. CopyBitmapRectToNew cuts a
 * rectangle into a fresh 32-bit DIB. BitmapToRegion redraws a bitmap into a 32-bit DIB and
 * collects its non-white pixels, row by row, into a region through RegionBuilder. MemoryDc makes
 * sure every bitmap it selected is deselected before its DC is deleted.
 */
#include "ImageHelpers.h"

#include <ole2.h>
#include <olectl.h>

#include <vector>

namespace {

// Reads the whole file into movable global memory; null when it cannot.
// Other readers are let in: Shellward, Linkward and a second page may read
// the same skin picture at the same moment, and none may miss it.
HGLOBAL ReadFileToGlobal(const wchar_t* path, DWORD* size) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    HGLOBAL memory = nullptr;
    DWORD fileSize = GetFileSize(file, nullptr);
    // An empty file gets no memory, so the caller receives null just as for an unreadable one.
    if (fileSize != INVALID_FILE_SIZE && fileSize != 0) memory = GlobalAlloc(GMEM_MOVEABLE, fileSize);
    if (memory) {
        void* bytes = GlobalLock(memory);
        DWORD read = 0;
        BOOL ok = bytes && ReadFile(file, bytes, fileSize, &read, nullptr) && read == fileSize;
        if (bytes) GlobalUnlock(memory);
        if (!ok) {
            GlobalFree(memory);
            memory = nullptr;
        }
    }
    CloseHandle(file);
    *size = fileSize;
    return memory;
}

// The picture object owns its bitmap and deletes it when released, so the
// caller gets a copy of its own.
HBITMAP CopyPictureBitmap(IPicture* picture) {
    short type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(picture->get_Handle(&handle)))
        return nullptr;
    // With LR_CREATEDIBSECTION the copy is a DIB section. Pictures that are not bitmaps, such as
    // icons or metafiles, give null.
    return (HBITMAP)CopyImage((HANDLE)(UINT_PTR)handle, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

HBITMAP DecodePicture(HGLOBAL memory, DWORD size) {
    IStream* stream = nullptr;
    // With TRUE the stream owns the memory and frees it on its last Release. If the stream cannot
    // be made, nothing owns the memory, so it is freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&picture)) && picture) {
        bitmap = CopyPictureBitmap(picture);
        picture->Release();
    }
    stream->Release();
    return bitmap;
}

// Owns a memory DC and remembers the object it held first. The destructor puts that object back
// before deleting the DC, so the caller's bitmaps are no longer selected anywhere and can be used
// or deleted.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc() {
        if (m_dc) {
            if (m_old) SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC Get() const { return m_dc; }
    bool Select(HBITMAP bitmap) {
        HGDIOBJ old = SelectObject(m_dc, bitmap);
        if (!old || old == HGDI_ERROR) return false;
        // Only the first replaced object is the DC's own; any later one is a bitmap that this
        // class selected itself.
        if (!m_old) m_old = old;
        return true;
    }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

HBITMAP CreateDib32Section(int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows stored bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* ignored = nullptr;
    // When the caller wants no pixel pointer, a local variable receives it instead.
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits ? bits : &ignored, nullptr, 0);
}

// Rectangles gathered for ExtCreateRegion: the header followed by the
// rectangles; grows 100 rectangles at a time and is turned into a region
// every 2000 rectangles, so that huge masks stay within what GDI accepts.
class RegionBuilder {
public:
    RegionBuilder() {
        m_buffer.resize(sizeof(RGNDATAHEADER) + kGrowth * sizeof(RECT));
        Reset();
    }
    ~RegionBuilder() {
        if (m_result) DeleteObject(m_result);
    }
    RegionBuilder(const RegionBuilder&) = delete;
    RegionBuilder& operator=(const RegionBuilder&) = delete;

    bool Add(LONG left, LONG top, LONG right, LONG bottom) {
        // Room for one more rectangle is checked first. For example, the buffer holds 100
        // rectangles at the start, and the 101st grows it to 200.
        size_t needed = sizeof(RGNDATAHEADER) + (Header()->nCount + 1) * sizeof(RECT);
        if (needed > m_buffer.size()) m_buffer.resize(m_buffer.size() + kGrowth * sizeof(RECT));
        RGNDATAHEADER* header = Header();
        RECT* rects = (RECT*)(m_buffer.data() + sizeof(RGNDATAHEADER));
        rects[header->nCount] = {left, top, right, bottom};
        header->nCount++;
        RECT& bounds = header->rcBound;
        if (left < bounds.left) bounds.left = left;
        if (top < bounds.top) bounds.top = top;
        if (right > bounds.right) bounds.right = right;
        if (bottom > bounds.bottom) bounds.bottom = bottom;
        // When the 2000th rectangle arrives, the batch is turned into a region and the count
        // starts again from zero.
        return header->nCount < kBatch || Flush();
    }

    // Combines the gathered rectangles into the result, also when none.
    bool Flush() {
        RGNDATAHEADER* header = Header();
        DWORD size = sizeof(RGNDATAHEADER) + header->nCount * sizeof(RECT);
        HRGN batch = ExtCreateRegion(nullptr, size, (const RGNDATA*)m_buffer.data());
        // The header is reset whether or not the region was made, so the buffer is reused from
        // empty either way.
        Reset();
        if (!batch) return false;
        if (!m_result) {
            m_result = batch;
            return true;
        }
        // The result is both a source and the destination of the combine; the batch is deleted
        // once merged.
        int combined = CombineRgn(m_result, m_result, batch, RGN_OR);
        DeleteObject(batch);
        return combined != ERROR;
    }

    // Hands the region to the caller, so the destructor no longer deletes it.
    HRGN Release() {
        HRGN result = m_result;
        m_result = nullptr;
        return result;
    }

private:
    static const DWORD kGrowth = 100;
    static const DWORD kBatch = 2000;

    RGNDATAHEADER* Header() { return (RGNDATAHEADER*)m_buffer.data(); }
    void Reset() {
        RGNDATAHEADER* header = Header();
        header->dwSize = sizeof(RGNDATAHEADER);
        header->iType = RDH_RECTANGLES;
        header->nCount = 0;
        header->nRgnSize = 0;
        // The bounds start inverted, so the first rectangle added sets all four edges.
        header->rcBound = {MAXLONG, MAXLONG, 0, 0};
    }

    std::vector<BYTE> m_buffer;
    HRGN m_result = nullptr;
};

// In a 32-bit BI_RGB row the first three bytes are blue, green and red; the fourth is ignored.
bool IsWhite(const BYTE* pixel) { return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255; }

// Runs of non-white pixels, row by row from the top, as one region.
HRGN RegionOfNonWhitePixels(const BYTE* bits, int width, int height) {
    RegionBuilder builder;
    // A 32-bit row is always a whole number of DWORDs, so rows carry no padding.
    const size_t stride = (size_t)width * 4;
    for (int y = 0; y < height; ++y) {
        // The section is bottom-up: the top row is stored last.
        const BYTE* row = bits + (size_t)(height - 1 - y) * stride;
        int x = 0;
        while (x < width) {
            while (x < width && IsWhite(row + x * 4)) ++x;
            int runStart = x;
            while (x < width && !IsWhite(row + x * 4)) ++x;
            // Each run becomes a rectangle one pixel high. For example, non-white pixels 5 to 8 in
            // row 3 give (5, 3, 9, 4).
            if (x > runStart && !builder.Add(runStart, y, x, y + 1)) return nullptr;
        }
    }
    // The final flush merges the rectangles that did not fill a batch.
    return builder.Flush() ? builder.Release() : nullptr;
}

}  // namespace

HBITMAP DecodeImageFile(const wchar_t* path, SIZE* size) {
    DWORD fileSize = 0;
    HGLOBAL memory = ReadFileToGlobal(path, &fileSize);
    if (!memory) return nullptr;
    HBITMAP bitmap = DecodePicture(memory, fileSize);
    if (bitmap && size) {
        BITMAP info = {};
        GetObjectW(bitmap, sizeof(info), &info);
        size->cx = info.bmWidth;
        // A negative height marks a top-down bitmap; the size reported is always positive.
        size->cy = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    }
    return bitmap;
}

HBITMAP CreateDib32(int width, int height) { return CreateDib32Section(width, height, nullptr); }

HBITMAP CopyBitmapRectToNew(HDC dc, HBITMAP source, int left, int top, int right, int bottom) {
    if (!source) return nullptr;
    int width = right - left;
    int height = bottom - top;
    HBITMAP copy = CreateDib32(width, height);
    if (!copy) return nullptr;
    MemoryDc destinationDc(dc);
    MemoryDc sourceDc(dc);
    if (destinationDc.Get() && sourceDc.Get() && destinationDc.Select(copy) && sourceDc.Select(source)) {
        // Source and destination are the same size, so StretchBlt copies without scaling. The
        // brush origin is set after HALFTONE is chosen, as that mode requires.
        SetStretchBltMode(destinationDc.Get(), HALFTONE);
        SetBrushOrgEx(destinationDc.Get(), 0, 0, nullptr);
        StretchBlt(destinationDc.Get(), 0, 0, width, height, sourceDc.Get(), left, top, width, height, SRCCOPY);
    }
    return copy;
}

HRGN BitmapToRegion(HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    BITMAP info = {};
    if (!GetObjectW(bitmap, sizeof(info), &info)) return nullptr;
    int width = info.bmWidth;
    int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;

    BYTE* bits = nullptr;
    // Drawing into a 32-bit DIB gives pixels in a known layout, whatever the source bitmap's
    // format.
    HBITMAP copy = CreateDib32Section(width, height, (void**)&bits);
    if (!copy) return nullptr;
    HRGN region = nullptr;
    {
        MemoryDc copyDc(nullptr);
        MemoryDc sourceDc(nullptr);
        if (copyDc.Get() && sourceDc.Get() && copyDc.Select(copy) && sourceDc.Select(bitmap)) {
            BitBlt(copyDc.Get(), 0, 0, width, height, sourceDc.Get(), 0, 0, SRCCOPY);
            // Pending GDI drawing must finish before the DIB's bits are read directly.
            GdiFlush();
            region = RegionOfNonWhitePixels(bits, width, height);
        }
    }
    DeleteObject(copy);
    return region;
}
