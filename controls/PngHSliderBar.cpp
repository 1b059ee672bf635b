/*
 * Draws a horizontal slider from cut images and turns clicks and drags into WM_SLIDER_POS posts to
 * the owner, without moving the thumb itself. SetBarImages and SetThumbImages cut the sources into
 * bitmaps the slider owns. The thumbs may be set before Create, which resets the range to 0..10
 * and the position to 0. Step, ThumbX and ValueAt share one mapping between values and pixels over
 * the bar width less one thumb width. The mouse handlers manage the capture and the hover flag,
 * and a lost capture ends a drag. OnPaint composes bar, fill and thumb off screen and copies them
 * at once.
 */
#include "PngHSliderBar.h"

#include "Dc.h"
#include "ImageHelpers.h"
#include "Messages.h"

BEGIN_MESSAGE_MAP(CPngHSliderBar, CWnd)
    ON_MESSAGE(WM_CREATE, &CPngHSliderBar::OnCreate)
    ON_MESSAGE(WM_LBUTTONDOWN, &CPngHSliderBar::OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONUP, &CPngHSliderBar::OnLButtonUp)
    ON_MESSAGE(WM_PAINT, &CPngHSliderBar::OnPaint)
    ON_MESSAGE(WM_DESTROY, &CPngHSliderBar::OnDestroy)
    ON_MESSAGE(WM_ERASEBKGND, &CPngHSliderBar::OnEraseBkgnd)
    ON_MESSAGE(WM_ENABLE, &CPngHSliderBar::OnEnable)
    ON_MESSAGE(WM_MOUSEMOVE, &CPngHSliderBar::OnMouseMove)
    ON_MESSAGE(WM_CAPTURECHANGED, &CPngHSliderBar::OnCaptureChanged)
END_MESSAGE_MAP()

CPngHSliderBar::~CPngHSliderBar() {
    // WM_DESTROY runs OnDestroy, which already frees the images. DeleteImages nulls every slot, so
    // this second call deletes nothing.
    DestroyWindow();
    DeleteImages();
}

void CPngHSliderBar::DeleteImages() {
    // Deleting a null pointer does nothing, and resetting each slot to null lets OnDestroy and
    // then the destructor both call this without deleting twice.
    for (CBitmap** image : {&m_pBar, &m_pFill, &m_pThumbNormal, &m_pThumbDisabled, &m_pThumbHover}) {
        delete *image;
        *image = nullptr;
    }
}

BOOL CPngHSliderBar::Create(const RECT& rect, UINT id, CWnd* owner) {
    // The range and position are reset here, but thumbs set earlier are kept. A caller wanting
    // another range calls SetRange after Create.
    m_rect = rect;
    m_nID = id;
    m_pOwner = owner;
    m_nMin = 0;
    m_nMax = 10;
    m_nPos = 0;
    return CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, rect, owner, id);
}

namespace {

// A new bitmap holding the rectangle of the source; null when the source holds none.
CBitmap* CutImage(HDC dc, CBitmap* source, int left, int top, int right, int bottom) {
    // A copy that produced no handle is deleted at once, so callers only ever store null or a
    // bitmap with a handle.
    if (!source || !source->GetSafeHandle()) return nullptr;
    CBitmap* image = new CBitmap;
    CopyBitmapRect(image, dc, source, left, top, right, bottom);
    if (!image->GetSafeHandle()) {
        delete image;
        return nullptr;
    }
    return image;
}

void Replace(CBitmap*& slot, CBitmap* image) {
    // The old image is deleted even when the new one is null, so a missing source clears the slot.
    delete slot;
    slot = image;
}

}  // namespace

void CPngHSliderBar::SetBarImages(CBitmap* bar, CBitmap* fill, int left, int top, int right, int bottom) {
    CClientDC dc(this);
    // Unlike the thumbs, a null bar or fill source clears its slot. Both are cut at the same
    // rectangle, so bar and fill line up pixel for pixel.
    Replace(m_pBar, CutImage(dc, bar, left, top, right, bottom));
    Replace(m_pFill, CutImage(dc, fill, left, top, right, bottom));
}

void CPngHSliderBar::SetThumbImages(CBitmap* normal, CBitmap* disabled, CBitmap* hover) {
    CClientDC dc(m_hWnd);  // the screen's when the window does not exist yet
    CBitmap* sources[3] = {normal, disabled, hover};
    CBitmap** slots[3] = {&m_pThumbNormal, &m_pThumbDisabled, &m_pThumbHover};
    for (int k = 0; k < 3; ++k) {
        // A null source leaves that look's previous bitmap in place.
        if (!sources[k]) continue;
        SIZE size = sources[k]->GetSize();
        Replace(*slots[k], CutImage(dc, sources[k], 0, 0, size.cx, size.cy));
        // Only the normal thumb sets the size used for hit-testing, placement, the fill and the
        // value mapping. The other looks are drawn at their own size.
        if (k == 0) {
            m_nThumbWidth = size.cx;
            m_nThumbHeight = size.cy;
        }
    }
    // Set even when every source was null. From then on the thumb is drawn at the top instead of
    // resting on the bottom edge.
    m_bThumbsSet = 1;
}

void CPngHSliderBar::SetRange(int minimum, int maximum) {
    if (minimum != m_nMin || maximum != m_nMax) {
        m_nMin = minimum;
        m_nMax = maximum;
        if (m_hWnd) Invalidate(TRUE);
    }
    // The clamp runs even when the range is unchanged. With minimum above maximum the second test
    // wins: for range 5..3, position 0 becomes 5, then 3.
    if (m_nPos < m_nMin) m_nPos = m_nMin;
    if (m_nPos > m_nMax) m_nPos = m_nMax;
}

float CPngHSliderBar::Step(int width) const {
    // Pixels per value: a width of 100 over range 0..3 gives 33.33. A range of zero or less gives
    // 0, which callers must not divide by.
    int steps = m_nMax - m_nMin;
    return steps > 0 ? (float)((double)width / steps) : 0.0f;
}

int CPngHSliderBar::ThumbX() const {
    // The left edge travels over the width less one thumb. Example: a rectangle 120 wide, thumb
    // 20, range 0..3, position 2 gives span 100, step 33.33 and x = 66.
    int span = m_rect.right - m_rect.left - m_nThumbWidth;
    return (int)(Step(span) * (float)(m_nPos - m_nMin));
}

int CPngHSliderBar::ValueAt(POINT client) const {
    POINT point = client;
    // The rectangle is in the owner's coordinates.
    if (m_pOwner && m_pOwner->m_hWnd) ::MapWindowPoints(m_hWnd, m_pOwner->m_hWnd, &point, 1);
    // e is the pointer's distance from the start of the travel, measured at the thumb's centre.
    // With left 10, width 120 and thumb 20, owner x 70 gives e 50 and v 1.5, which m_fRounding
    // rounds to value 2. An e over 100 gives the maximum and one under 10 the minimum.
    int halfThumb = m_nThumbWidth / 2;
    int span = m_rect.right - m_rect.left - m_nThumbWidth;
    int e = point.x - halfThumb - m_rect.left;
    if (e > span) return m_nMax;
    if (e < halfThumb) return m_nMin;
    float step = Step(span);
    if (step <= 0.0f) return m_nMin;  // an empty range has one value
    float v = (float)e / step;
    int value = v >= 0 ? m_nMin + (int)(v + m_fRounding) : m_nMin + e;
    return value > m_nMax ? m_nMax : value;
}

bool CPngHSliderBar::ThumbContains(POINT client) const {
    int height = m_rect.bottom - m_rect.top;
    int x = ThumbX();
    // This matches OnPaint's placement: the thumb is at the top once SetThumbImages has run,
    // otherwise on the bottom edge.
    int y = m_bThumbsSet ? 0 : height - m_nThumbHeight;
    RECT thumb = {x, y, x + m_nThumbWidth, y + m_nThumbHeight};
    return ::PtInRect(&thumb, client) != FALSE;
}

void CPngHSliderBar::UpdateHover(POINT client) {
    BOOL hovered = ThumbContains(client);
    // Repaints only on a change, so plain moves that stay inside or outside the thumb cause no
    // paint.
    if (hovered == m_bThumbHovered) return;
    m_bThumbHovered = hovered;
    Invalidate(TRUE);
}

void CPngHSliderBar::PostPosition(int value) const {
    // Posted, not sent. The owner sets m_nPos later, so several moves in a row can each post
    // against the same old m_nPos.
    if (m_pOwner) m_pOwner->PostMessage(WM_SLIDER_POS, (WPARAM)value, (LPARAM)m_nID);
}

LRESULT CPngHSliderBar::OnCreate(WPARAM, LPARAM) { return Default(); }

LRESULT CPngHSliderBar::OnLButtonDown(WPARAM, LPARAM) {
    // The capture keeps moves arriving while the drag leaves the slider.
    m_bDragging = TRUE;
    SetCapture();
    return Default();
}

LRESULT CPngHSliderBar::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    POINT point = CPoint(lParam);
    // Without the capture, while some window is active and the slider has an owner or parent, the
    // slider takes the capture to notice the pointer leaving. Otherwise it lets go once the
    // pointer is over another window and the left button is up.
    if (::GetCapture() != m_hWnd && ::GetActiveWindow() && (::GetWindow(m_hWnd, GW_OWNER) || ::GetParent(m_hWnd))) {
        SetCapture();
    } else {
        POINT screen = point;
        ClientToScreen(&screen);
        HWND under = ::WindowFromPoint(screen);
        if (under && under != m_hWnd && !(wParam & MK_LBUTTON)) ReleaseCapture();
    }
    UpdateHover(point);
    // While dragging, the thumb keeps its hover look even off the thumb, and a value is posted
    // only when it differs from m_nPos.
    if (m_bDragging) {
        m_bThumbHovered = TRUE;
        int value = ValueAt(point);
        if (value != m_nPos) PostPosition(value);
    }
    return Default();
}

LRESULT CPngHSliderBar::OnLButtonUp(WPARAM, LPARAM lParam) {
    POINT point = CPoint(lParam);
    // A drag always holds the capture: giving it up ends the drag.
    ReleaseCapture();
    UpdateHover(point);
    // A click anywhere reports the value under the mouse, changed or not.
    PostPosition(ValueAt(point));
    return Default();
}

LRESULT CPngHSliderBar::OnCaptureChanged(WPARAM, LPARAM newHolder) {
    // A press re-takes the hover capture; losing it to anyone else (Alt+Tab,
    // another window) ends the drag, so later plain moves report nothing.
    if ((HWND)newHolder != m_hWnd) {
        m_bDragging = FALSE;
        if (m_bThumbHovered) {
            m_bThumbHovered = FALSE;
            Invalidate(TRUE);
        }
    }
    return Default();
}

LRESULT CPngHSliderBar::OnPaint(WPARAM, LPARAM) {
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    int width = client.right, height = client.bottom;
    CBitmap canvas;
    // All drawing goes to a 32-bit bitmap of the client size. If that bitmap cannot be made,
    // nothing is drawn.
    CreateDib32(width, height, &canvas);
    CDC memory, source;
    memory.CreateCompatibleDC(&paint);
    source.CreateCompatibleDC(&paint);
    if (!canvas.GetSafeHandle()) return 0;
    memory.SelectObject(&canvas);

    if (m_pBar) {
        source.SelectObject(m_pBar);
        memory.BitBlt(0, 0, width, height, source, 0, 0);
    }
    if (m_pFill) {
        // The fill reaches the thumb's centre: the same step as ThumbX plus half a thumb. Width
        // 120, thumb 20, range 0..3 and position 2 give 66 + 10 = 76 pixels.
        int fillWidth = (int)(Step(width - m_nThumbWidth) * (float)(m_nPos - m_nMin)) + m_nThumbWidth / 2;
        source.SelectObject(m_pFill);
        memory.BitBlt(0, 0, fillWidth, height, source, 0, 0);
    }
    CBitmap* thumb = m_pThumbNormal;
    // Disabled takes priority over hover. A missing disabled or hover look falls back to the
    // normal one.
    if (!m_bEnabled && m_pThumbDisabled) thumb = m_pThumbDisabled;
    else if (m_bThumbHovered && m_pThumbHover) thumb = m_pThumbHover;
    if (thumb) {
        // Uses the height the window was created with for the bottom placement.
        int y = m_bThumbsSet ? 0 : (m_rect.bottom - m_rect.top) - m_nThumbHeight;
        SIZE size = thumb->GetSize();
        source.SelectObject(thumb);
        memory.BitBlt(ThumbX(), y, size.cx, size.cy, source, 0, 0);
    }
    paint.BitBlt(0, 0, width, height, memory, 0, 0);
    return 0;
}

LRESULT CPngHSliderBar::OnDestroy(WPARAM, LPARAM) {
    // Frees the images while the window goes, so a destroyed slider holds no bitmaps.
    DeleteImages();
    return Default();
}

// Nothing is erased, because OnPaint covers the whole client area and erasing would only flicker.
LRESULT CPngHSliderBar::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CPngHSliderBar::OnEnable(WPARAM wParam, LPARAM) {
    // Default processing runs first; then the new state is recorded and a repaint shows or removes
    // the disabled look.
    LRESULT result = Default();
    m_bEnabled = wParam != 0;
    Invalidate(TRUE);
    return result;
}
