/*
 * Draws a bar as a child window: the background image, the filled image over its leftmost part in
 * proportion to the position within the range, and an optional caption, all composed off screen
 * and copied in one step. SetBitmaps cuts both images from one rectangle. Pressing and dragging
 * with the left button moves the position to the pointer's x.
 */
#include "DMarker.h"

#include "Dc.h"

void CopyCompatibleBitmapRect(CBitmap& target, HDC dc, const CBitmap& source, int left, int top, int right,
                              int bottom) {
    if (source.IsNull()) return;
    // Copies right - left by bottom - top pixels, e.g. (10,20)-(110,60) gives a 100 by 40 bitmap
    // taken from source at (10,20).
    const int width = right - left, height = bottom - top;
    target.DeleteObject();
    target.CreateCompatibleBitmap(dc, width, height);
    CDC from, to;
    from.CreateCompatibleDC(dc);
    to.CreateCompatibleDC(dc);
    from.SelectObject(source.GetSafeHandle());
    to.SelectObject(&target);
    to.BitBlt(0, 0, width, height, from, left, top, SRCCOPY);
}

BEGIN_MESSAGE_MAP(CDMarker, CWnd)
    ON_MESSAGE(WM_PAINT, &CDMarker::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CDMarker::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CDMarker::OnLButtonDown)
    ON_MESSAGE(WM_MOUSEMOVE, &CDMarker::OnMouseMove)
    ON_MESSAGE(WM_LBUTTONUP, &CDMarker::OnLButtonUp)
    ON_MESSAGE(WM_CAPTURECHANGED, &CDMarker::OnCaptureChanged)
    ON_MESSAGE(WM_KILLFOCUS, &CDMarker::OnKillFocus)
END_MESSAGE_MAP()

CDMarker::~CDMarker() {
    if (m_hWnd) DestroyWindow();
}

BOOL CDMarker::Create(const RECT& rect, const wchar_t* caption, CWnd* parent, UINT id) {
    // Create resets range to 0..10 and position to 0, so SetRange and SetPos only take effect when
    // called after it.
    m_nMin = 0;
    m_nMax = 10;
    m_nPos = 0;
    m_bEnabled = TRUE;
    m_bDragging = FALSE;
    m_rcBar = rect;
    m_strCaption = caption ? caption : L"";
    m_pParent = parent;
    m_nId = id;
    return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

void CDMarker::SetBitmaps(const CBitmap& background, const CBitmap& filled, int left, int top, int right, int bottom) {
    // A screen DC makes both bitmaps match the display format.
    CClientDC screen((HWND) nullptr);
    CopyCompatibleBitmapRect(m_bmpBackground, screen, background, left, top, right, bottom);
    CopyCompatibleBitmapRect(m_bmpFilled, screen, filled, left, top, right, bottom);
}

void CDMarker::SetRange(int minimum, int maximum) {
    m_nMin = minimum;
    m_nMax = maximum;
}

void CDMarker::SetPos(int position) {
    m_nPos = position;
    PaintNow();
}

int CDMarker::FillWidth() const {
    // Equal ends would divide by zero. Example: bar 400 wide, range 0..10, position 3 gives 3 *
    // 400 / 10 = 120 pixels, truncated toward zero.
    if (m_nMax == m_nMin) return 0;
    return (m_nPos - m_nMin) * (m_rcBar.right - m_rcBar.left) / (m_nMax - m_nMin);
}

void CDMarker::PaintNow() {
    if (!m_hWnd) return;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

// Returning TRUE skips erasing; OnPaint covers the whole bar, so an erase would only flicker.
LRESULT CDMarker::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CDMarker::OnPaint(WPARAM, LPARAM) {
    CPaintDC paint(this);
    const int width = m_rcBar.right - m_rcBar.left, height = m_rcBar.bottom - m_rcBar.top;
    CDC memory, images;
    memory.CreateCompatibleDC(paint);
    images.CreateCompatibleDC(paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(paint, width, height);
    memory.SelectObject(&canvas);
    if (!m_bmpBackground.IsNull()) {
        images.SelectObject(m_bmpBackground.GetSafeHandle());
        memory.BitBlt(0, 0, width, height, images, 0, 0, SRCCOPY);
    }
    int fill = FillWidth();
    if (fill > 0 && !m_bmpFilled.IsNull()) {
        images.SelectObject(m_bmpFilled.GetSafeHandle());
        memory.BitBlt(0, 0, fill, height, images, 0, 0, SRCCOPY);
    }
    if (!m_strCaption.IsEmpty()) {
        CFont font;
        font.CreateFont(38, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
        memory.SelectObject(&font);
        memory.SetBkMode(TRANSPARENT);
        memory.SetTextColor(0xD2D2D2);
        RECT text = {175, 60, 575, 105};
        memory.DrawText(m_strCaption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // Restoring drops the font from the memory DC before it is destroyed at the end of this
        // block; the canvas is then selected again so the final copy still reads it.
        memory.RestoreSelections();
        memory.SelectObject(&canvas);
    }
    paint.BitBlt(0, 0, width, height, memory, 0, 0, SRCCOPY);
    memory.RestoreSelections();
    images.RestoreSelections();
    return 0;
}

void CDMarker::TrackTo(LPARAM clientPoint) {
    // Coordinates arrive as signed 16-bit values, so short keeps points left of the window
    // negative; they are mapped to the parent's coordinates, where m_rcBar lives.
    POINT point = {(short)LOWORD(clientPoint), (short)HIWORD(clientPoint)};
    ::MapWindowPoints(m_hWnd, m_pParent ? m_pParent->m_hWnd : nullptr, &point, 1);
    int x = point.x < m_rcBar.left ? m_rcBar.left : point.x;
    int span = m_rcBar.right - m_rcBar.left;
    // Example: bar from 100 to 500, range 0..10, point x 300 gives 10 * 200 / 400 = 5; points past
    // the right end give more than 10 and are clamped.
    int position = span ? m_nMin + (m_nMax - m_nMin) * (x - m_rcBar.left) / span : m_nMin;
    if (position < m_nMin) position = m_nMin;
    if (position > m_nMax) position = m_nMax;
    SetPos(position);
}

LRESULT CDMarker::OnLButtonDown(WPARAM, LPARAM) {
    if (!m_bEnabled) return 0;
    SetCapture();
    m_bDragging = TRUE;
    return 0;
}

LRESULT CDMarker::OnMouseMove(WPARAM, LPARAM lParam) {
    if (m_bEnabled && m_bDragging) TrackTo(lParam);
    return 0;
}

LRESULT CDMarker::OnLButtonUp(WPARAM, LPARAM lParam) {
    if (!m_bEnabled) return 0;
    TrackTo(lParam);
    if (m_bDragging) {
        m_bDragging = FALSE;
        // m_bDragging is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends finds no
        // drag and paints nothing extra.
        ReleaseCapture();
    }
    return 0;
}

LRESULT CDMarker::OnCaptureChanged(WPARAM, LPARAM) {
    if (m_bEnabled && m_bDragging) {
        m_bDragging = FALSE;
        PaintNow();
    }
    return 0;
}

LRESULT CDMarker::OnKillFocus(WPARAM, LPARAM) {
    if (m_bEnabled) {
        m_bDragging = FALSE;
        PaintNow();
    }
    return Default();
}
