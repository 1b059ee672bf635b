/*
 * Wraps GDI handles together with an ownership flag. m_hObject and m_owned are always changed
 * together, so DeleteObject knows whether ::DeleteObject may be called. Each Create or Load method
 * hands the result of a single GDI call to Attach, which first releases the previous handle. A
 * failed GDI call therefore leaves the wrapper empty and returns FALSE.
 */
#include "GdiObjects.h"

#include "Dc.h"
#include "Module.h"

BOOL CGdiObject::Attach(HGDIOBJ handle) {
    DeleteObject();
    m_hObject = handle;
    // A null handle is never marked owned, so the wrapper is plainly empty.
    m_owned = handle != nullptr;
    return handle != nullptr;
}

BOOL CGdiObject::AttachBorrowed(HGDIOBJ handle) {
    DeleteObject();
    m_hObject = handle;
    m_owned = false;
    // Returns whether a handle is held, as Attach does, but this object never deletes that handle.
    return handle != nullptr;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    m_owned = false;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    BOOL done = TRUE;
    // Holding nothing, or holding a borrowed handle, counts as success: done stays TRUE and only
    // the fields are cleared.
    if (m_hObject && m_owned) done = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    m_owned = false;
    return done;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height);
}

BOOL CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::Create32BitBitmap(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the top line and row y starts at byte
    // y*width*4; for example, width 10 puts row 2 at byte 80.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // On failure the caller's pointer is set to null rather than left untouched.
    if (bits) *bits = bitmap ? pixels : nullptr;
    return Attach(bitmap);
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    // Loaded as a DIB section from the module that GetResourceHandle returns.
    return Attach(
        ::LoadImageW(GetResourceHandle(), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

SIZE CBitmap::GetSize() const {
    BITMAP info{};
    // An empty wrapper or a failed query reports 0 by 0.
    if (!m_hObject || !GetBitmap(&info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const wchar_t* face) {
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }

BOOL CFont::CreatePointFont(int pointSizeTenths, const wchar_t* face) {
    LOGFONTW font{};
    HDC screen = ::GetDC(nullptr);
    // Converts tenths of a point to pixels as points times dpi over 72, with the extra 10 giving
    // 720. For example, 90 tenths at 96 dpi gives 90*96/720 = 12, and the minus sign asks for a
    // character height of 12 rather than a cell height.
    font.lfHeight = -MulDiv(pointSizeTenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    ::ReleaseDC(nullptr, screen);
    font.lfCharSet = DEFAULT_CHARSET;
    // lstrcpynW cuts a longer face name to fit LF_FACESIZE, terminator included; a null face
    // leaves the name empty for the system to choose.
    if (face) lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirect(&font);
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
BOOL CBrush::CreatePatternBrush(CBitmap* pattern) {
    // A null pattern gives Attach a null handle, so the call returns FALSE and the brush stays
    // empty.
    return Attach(pattern ? ::CreatePatternBrush((HBITMAP)pattern->m_hObject) : nullptr);
}
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF colour) { return Attach(::CreateHatchBrush(hatch, colour)); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse) {
    return Attach(::CreateRoundRectRgn(left, top, right, bottom, widthEllipse, heightEllipse));
}
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // A null wrapper becomes a null region handle for ::CombineRgn; with RGN_COPY only a is used.
    return CombineRgn(a ? (HRGN)a->m_hObject : nullptr, b ? (HRGN)b->m_hObject : nullptr, mode);
}
int CRgn::CombineRgn(HRGN a, HRGN b, int mode) { return ::CombineRgn((HRGN)m_hObject, a, b, mode); }
