/*
 * Implements CDC's lifetime and drawing calls on m_hDC. Each way of obtaining a context records a
 * Kind, and Release uses it to pick DeleteDC, ReleaseDC, EndPaint or nothing. Before that,
 * RestoreSelections puts back the objects SelectObject recorded. The drawing members pass straight
 * through to the GDI functions.
 */
#include "Dc.h"

#include "GdiObjects.h"
#include "Wnd.h"

BOOL CDC::CreateCompatibleDC(CDC* dc) { return CreateCompatibleDC(dc ? dc->m_hDC : nullptr); }

BOOL CDC::CreateCompatibleDC(HDC dc) {
    // Release comes first, so any earlier context is restored and freed before m_hDC is
    // overwritten.
    Release();
    m_hDC = ::CreateCompatibleDC(dc);
    m_kind = m_hDC ? Kind::Memory : Kind::None;
    return m_hDC != nullptr;
}

BOOL CDC::AttachBorrowed(HDC dc) {
    Release();
    m_hDC = dc;
    m_kind = dc ? Kind::Borrowed : Kind::None;
    return dc != nullptr;
}

void CDC::Release() {
    if (!m_hDC) return;
    // The originals go back before the context is freed, while m_hDC is still valid.
    RestoreSelections();
    switch (m_kind) {
    case Kind::Memory: ::DeleteDC(m_hDC); break;
    case Kind::Window:
    // m_hWnd is the window whose context CClientDC or CWindowDC fetched.
    case Kind::WholeWindow: ::ReleaseDC(m_hWnd, m_hDC); break;
    case Kind::Paint: ::EndPaint(m_hWnd, &m_paint); break;
    default: break;
    }
    m_hDC = nullptr;
    m_kind = Kind::None;
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) { return SelectObject(object ? object->m_hObject : nullptr); }

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    if (!m_hDC || !object) return nullptr;
    HGDIOBJ previous = ::SelectObject(m_hDC, object);
    // A failed select returns null and leaves the recorded originals untouched.
    if (!previous || previous == HGDI_ERROR) return nullptr;
    HGDIOBJ* original = nullptr;
    switch (::GetObjectType(object)) {
    case OBJ_BITMAP: original = &m_originalBitmap; break;
    case OBJ_FONT: original = &m_originalFont; break;
    case OBJ_BRUSH: original = &m_originalBrush; break;
    case OBJ_PEN:
    case OBJ_EXTPEN: original = &m_originalPen; break;
    default: break;
    }
    // Only the first successful select of each kind is kept: selecting font A, then font B,
    // records the context's initial font, not A, so release restores the initial one.
    if (original && !*original) *original = previous;
    return previous;
}

void CDC::RestoreSelections() {
    for (HGDIOBJ* original : {&m_originalBitmap, &m_originalFont, &m_originalBrush, &m_originalPen}) {
        // Each slot is cleared even without a context, so a later SelectObject starts recording
        // afresh.
        if (*original && m_hDC) ::SelectObject(m_hDC, *original);
        *original = nullptr;
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) const {
    return ::BitBlt(m_hDC, x, y, width, height, source, sourceX, sourceY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, DWORD rop) const {
    return ::StretchBlt(m_hDC, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                         int sourceHeight, COLORREF transparent) const {
    return ::TransparentBlt(m_hDC, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                            transparent);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) const {
    // ExtTextOut with ETO_OPAQUE and no text fills rect with the background colour, which is set
    // to colour for this call only and then put back.
    COLORREF previous = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) const {
    RECT rect{x, y, x + width, y + height};
    FillSolidRect(&rect, colour);
}

int CDC::DrawText(const wchar_t* text, int length, RECT* rect, UINT format) const {
    return ::DrawTextW(m_hDC, text, length, rect, format);
}

BOOL CDC::TextOut(int x, int y, const wchar_t* text, int length) const {
    // A negative length means the text is null-terminated, so its length is measured.
    if (length < 0) length = (int)wcslen(text);
    return ::TextOutW(m_hDC, x, y, text, length);
}

CSize CDC::GetTextExtent(const wchar_t* text, int length) const {
    if (length < 0) length = (int)wcslen(text);
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, length, &size);
    return CSize(size);
}

CPaintDC::CPaintDC(CWnd* wnd) : CPaintDC(wnd ? wnd->m_hWnd : nullptr) {}

CPaintDC::CPaintDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::BeginPaint(hwnd, &m_paint);
    // A failed BeginPaint leaves Kind::None, so Release will not call EndPaint.
    m_kind = m_hDC ? Kind::Paint : Kind::None;
}

CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd ? wnd->m_hWnd : nullptr) {}

CClientDC::CClientDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::GetDC(hwnd);
    m_kind = m_hDC ? Kind::Window : Kind::None;
}

CWindowDC::CWindowDC(CWnd* wnd) : CWindowDC(wnd ? wnd->m_hWnd : nullptr) {}

CWindowDC::CWindowDC(HWND hwnd) {
    m_hWnd = hwnd;
    m_hDC = ::GetWindowDC(hwnd);
    m_kind = m_hDC ? Kind::WholeWindow : Kind::None;
}
