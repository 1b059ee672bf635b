// Device contexts. A CDC puts back the bitmap, font, brush and pen it had
// before the first SelectObject of each kind when it is released, then frees
// the context the way it was obtained: memory contexts are deleted, window
// contexts released, paint contexts ended; borrowed ones are left open.
#pragma once
#include <windows.h>

#include "Geometry.h"

class CWnd;
class CGdiObject;

class CDC {
public:
    CDC() = default;
    virtual ~CDC() { Release(); }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    // A memory context compatible with `dc` (null: the screen).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateCompatibleDC(HDC dc);
    // Wraps a context owned by someone else (a draw-item request's, say).
    BOOL AttachBorrowed(HDC dc);
    // Restores the originals and frees the context.
    void Release();
    BOOL DeleteDC() {
        Release();
        return TRUE;
    }

    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
    // Puts the original objects back now (also done on release).
    void RestoreSelections();
    int SelectClipRgn(HRGN region) const { return ::SelectClipRgn(m_hDC, region); }

    COLORREF SetTextColor(COLORREF colour) const { return ::SetTextColor(m_hDC, colour); }
    COLORREF SetBkColor(COLORREF colour) const { return ::SetBkColor(m_hDC, colour); }
    int SetBkMode(int mode) const { return ::SetBkMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) const { return ::SetStretchBltMode(m_hDC, mode); }

    BOOL BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, DWORD rop = SRCCOPY) const;
    BOOL TransparentBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, COLORREF transparent) const;
    void FillRect(const RECT* rect, HBRUSH brush) const { ::FillRect(m_hDC, rect, brush); }
    void FillSolidRect(const RECT* rect, COLORREF colour) const;
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour) const;
    void FrameRect(const RECT* rect, HBRUSH brush) const { ::FrameRect(m_hDC, rect, brush); }
    BOOL Rectangle(int left, int top, int right, int bottom) const {
        return ::Rectangle(m_hDC, left, top, right, bottom);
    }
    BOOL Rectangle(const RECT* rect) const { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Ellipse(int left, int top, int right, int bottom) const { return ::Ellipse(m_hDC, left, top, right, bottom); }
    BOOL MoveTo(int x, int y) const { return ::MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) const { return ::LineTo(m_hDC, x, y); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF colour) const { return ::SetPixel(m_hDC, x, y, colour); }
    int DrawText(const wchar_t* text, int length, RECT* rect, UINT format) const;
    int DrawText(const wchar_t* text, RECT* rect, UINT format) const { return DrawText(text, -1, rect, format); }
    BOOL TextOut(int x, int y, const wchar_t* text, int length = -1) const;
    CSize GetTextExtent(const wchar_t* text, int length = -1) const;
    BOOL DrawIcon(int x, int y, HICON icon) const { return ::DrawIcon(m_hDC, x, y, icon); }
    int SaveDC() const { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) const { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

protected:
    enum class Kind { None, Memory, Borrowed, Window, WholeWindow, Paint };
    Kind m_kind = Kind::None;
    HWND m_hWnd = nullptr;
    PAINTSTRUCT m_paint{};

private:
    HGDIOBJ m_originalBitmap = nullptr, m_originalFont = nullptr, m_originalBrush = nullptr, m_originalPen = nullptr;
};

// BeginPaint / EndPaint for a WM_PAINT handler.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    explicit CPaintDC(HWND hwnd);
    const PAINTSTRUCT& Paint() const { return m_paint; }
};

// The client area of a window (GetDC / ReleaseDC).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    explicit CClientDC(HWND hwnd);
};

// The whole window, frame included (GetWindowDC / ReleaseDC).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    explicit CWindowDC(HWND hwnd);
};
