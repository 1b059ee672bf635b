// GDI object wrappers. Each owns its handle and deletes it in its destructor;
// AttachBorrowed wraps a handle that belongs to someone else and leaves it alone.
// An object still selected into a device context cannot be deleted: declare the
// objects before the CDC that selects them (CDC puts its originals back when
// it goes, which releases them).
#pragma once
#include <windows.h>

class CDC;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    bool IsNull() const { return m_hObject == nullptr; }

    // Takes ownership of the handle (any previous one is deleted first).
    BOOL Attach(HGDIOBJ handle);
    // Wraps without owning.
    BOOL AttachBorrowed(HGDIOBJ handle);
    // Gives the handle back without deleting it.
    HGDIOBJ Detach();
    // Deletes an owned handle; forgets a borrowed one.
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const { return ::GetObjectW(m_hObject, size, buffer); }

private:
    bool m_owned = false;
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    // A top-down 32-bit DIB section; `bits` (optional) receives its pixels.
    BOOL Create32BitBitmap(int width, int height, void** bits = nullptr);
    // From this module's resources.
    BOOL LoadBitmap(UINT resourceId);
    int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
    SIZE GetSize() const;
    LONG GetBitmapBits(DWORD count, void* bits) const { return ::GetBitmapBits((HBITMAP)m_hObject, count, bits); }
    LONG SetBitmapBits(DWORD count, const void* bits) { return ::SetBitmapBits((HBITMAP)m_hObject, count, bits); }
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return (HFONT)m_hObject; }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const wchar_t* face);
    BOOL CreateFontIndirect(const LOGFONTW* font);
    // Height in tenths of a point on the screen.
    BOOL CreatePointFont(int pointSizeTenths, const wchar_t* face);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL CreatePatternBrush(CBitmap* pattern);
    BOOL CreateHatchBrush(int hatch, COLORREF colour);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    operator HPEN() const { return (HPEN)m_hObject; }
    BOOL CreatePen(int style, int width, COLORREF colour);
};

class CRgn : public CGdiObject {
public:
    operator HRGN() const { return (HRGN)m_hObject; }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY into this region (which must exist).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CombineRgn(HRGN a, HRGN b, int mode);
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
    int GetRgnBox(RECT* rect) const { return ::GetRgnBox((HRGN)m_hObject, rect); }
};
