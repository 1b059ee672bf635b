/*
 * Draws and runs a scroll bar entirely from a skin bitmap, in place of the system's own painting
 * and mouse handling. ComputeSkinScrollLayout turns the cell size, bar length and scroll state
 * into arrow, track and thumb extents. GetLayout feeds it the live state, and GetPartRect, HitTest
 * and DrawPart all work from that one layout, so drawing and hit testing agree. A press captures
 * the mouse and starts either a thumb drag, reported with SB_THUMBTRACK as the mouse moves, or a
 * held arrow or track press that two timers repeat; losing the capture ends either one through
 * EndPress. SBM_SETSCROLLINFO and SBM_GETSCROLLINFO are answered from the bar's own fields rather
 * than the system's.
 */
#include "SkinScrollBar.h"

#include <algorithm>

#include "Dc.h"
#include "GdiObjects.h"

namespace {

const UINT_PTR TIMER_REPEAT = 100;        // every 100 ms once repeating
const UINT_PTR TIMER_FIRST_REPEAT = 200;  // 500 ms after the press
const int THUMB_END = 6;                  // fixed ends of the thumb cell
// Shortest thumb in pixels when the track has room for one; a page share smaller than this is
// raised to it.
const int MIN_THUMB = 12;

bool IsArrow(int part) { return part == SKINSCROLL_FIRST_ARROW || part == SKINSCROLL_SECOND_ARROW; }
// Only arrows and the thumb are redrawn for hover; the track halves stay in row 0.
bool HasHoverLook(int part) { return IsArrow(part) || part == SKINSCROLL_THUMB; }

// Repeats the source rectangle over the destination from its top-left corner,
// cutting the last tiles.
void Tile(HDC dc, const RECT& dest, HDC source, int sx, int sy, int sw, int sh) {
    // A zero-sized source would never advance the loops.
    if (sw <= 0 || sh <= 0) return;
    for (int y = dest.top; y < dest.bottom; y += sh) {
        for (int x = dest.left; x < dest.right; x += sw) {
            // The last column and row are cut to what remains: a 30-pixel-wide destination tiled
            // from 16-pixel cells gets one copy 16 wide and one 14 wide.
            int w = std::min(sw, (int)dest.right - x), h = std::min(sh, (int)dest.bottom - y);
            BitBlt(dc, x, y, w, h, source, sx, sy, SRCCOPY);
        }
    }
}

}  // namespace

// With cell 16, length 100, range 0..99, page 10 and position 45, the track is 68 and the thumb
// max(10*68/100, 12) = 12. The arrows are 16, and the thumb starts at 16 + 45*(68-12)/90 = 44.
tagSKINSCROLL_LAYOUT ComputeSkinScrollLayout(int cell, int length, int minimum, int maximum, int page,
                                             int shownPosition) {
    tagSKINSCROLL_LAYOUT layout{};
    // Two arrow cells come off the length; a bar shorter than two cells has no track.
    layout.nTrack = std::max(length - 2 * cell, 0);
    const int track = layout.nTrack;
    // range counts the possible first-visible positions and span counts the units the bar covers;
    // long long keeps extreme int limits from overflowing.
    const long long range = (long long)maximum - minimum - page + 1;
    const long long span = (long long)maximum - minimum + 1;
    int thumb = 0;
    // An empty span would divide by zero; a thumb longer than its track
    // would cover the arrows.
    if (track > 11 && range != 0 && span > 0) {
        // The thumb is the page's share of the track, raised to MIN_THUMB and capped at the track
        // length.
        thumb = (int)std::max<long long>((long long)page * track / span, MIN_THUMB);
        thumb = std::min(thumb, track);
    }
    layout.nThumbLength = thumb;
    // Without a track the two arrows share the length equally, for example 10 and 10 on a 20-pixel
    // bar.
    layout.nArrow = track == 0 ? length / 2 : cell;
    // With no scrollable range the thumb is centred in the track; otherwise it sits in proportion
    // to the shown position across the free track (track minus thumb).
    long long start = range == 0 ? layout.nArrow + (track - thumb) / 2
                                 : layout.nArrow + (long long)shownPosition * (track - thumb) / range;
    // Out-of-range positions still draw the thumb inside the track.
    start = std::max<long long>(layout.nArrow, std::min<long long>(start, layout.nArrow + track - thumb));
    layout.nThumbStart = (int)start;
    return layout;
}

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
    ON_MESSAGE(WM_PAINT, &CSkinScrollBar::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CSkinScrollBar::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CSkinScrollBar::OnLButtonDown)
    ON_MESSAGE(WM_MOUSEMOVE, &CSkinScrollBar::OnMouseMove)
    ON_MESSAGE(WM_MOUSELEAVE, &CSkinScrollBar::OnMouseLeave)
    ON_MESSAGE(WM_LBUTTONUP, &CSkinScrollBar::OnLButtonUp)
    ON_MESSAGE(WM_LBUTTONDBLCLK, &CSkinScrollBar::OnLButtonDblClk)
    ON_MESSAGE(WM_TIMER, &CSkinScrollBar::OnTimer)
    ON_MESSAGE(SBM_SETSCROLLINFO, &CSkinScrollBar::OnSetScrollInfo)
    ON_MESSAGE(SBM_GETSCROLLINFO, &CSkinScrollBar::OnGetScrollInfo)
    ON_MESSAGE(WM_SIZE, &CSkinScrollBar::OnSize)
    ON_MESSAGE(WM_CAPTURECHANGED, &CSkinScrollBar::OnCaptureChanged)
    ON_MESSAGE(WM_ENABLE, &CSkinScrollBar::OnEnable)
END_MESSAGE_MAP()

void CSkinScrollBar::SetBitmap(HBITMAP skin) {
    // The bitmap is a 9 x 3 grid, so a 144 x 48 skin gives 16 x 16 cells; a null or unreadable
    // bitmap keeps the previous cell sizes.
    m_skin = skin;
    BITMAP info{};
    if (skin && GetObjectW(skin, sizeof(info), &info)) {
        m_cellWidth = info.bmWidth / 9;
        m_cellHeight = info.bmHeight / 3;
    }
    // Before the window exists, only the skin and the cell sizes are recorded.
    if (!IsWindow()) return;
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
    // The bar is made one cell across (cell width when vertical, cell height when horizontal) at
    // its current place in the parent, and keeps its length.
    if (IsVertical()) MoveWindow(rect.left, rect.top, m_cellWidth, rect.Height());
    else MoveWindow(rect.left, rect.top, rect.Width(), m_cellHeight);
    CRect client;
    GetClientRect(&client);
    // m_length is the extent along the bar that all layout and hit testing use.
    m_length = IsVertical() ? client.Height() : client.Width();
}

tagSKINSCROLL_LAYOUT CSkinScrollBar::GetLayout() const {
    // While dragging, the thumb follows the drag's own position rather than the last position set
    // by SBM_SETSCROLLINFO.
    int shown = m_dragging ? m_trackPosition : m_position;
    // The cell width is used as the arrow size for both orientations.
    return ComputeSkinScrollLayout(m_cellWidth, m_length, m_minimum, m_maximum, m_page, shown);
}

// Turns the layout's extents along the bar into a client rectangle one cell width across; an
// unknown part code gives an empty rectangle.
CRect CSkinScrollBar::GetPartRect(int part) const {
    tagSKINSCROLL_LAYOUT layout = GetLayout();
    int from = 0, to = 0;
    switch (part) {
    case SKINSCROLL_FIRST_ARROW:
        from = 0;
        to = layout.nArrow;
        break;
    case SKINSCROLL_TRACK_BEFORE:
        from = layout.nArrow;
        to = layout.nThumbStart;
        break;
    case SKINSCROLL_THUMB:
        from = layout.nThumbStart;
        to = layout.nThumbStart + layout.nThumbLength;
        break;
    case SKINSCROLL_TRACK_AFTER:
        from = layout.nThumbStart + layout.nThumbLength;
        to = m_length - layout.nArrow;
        break;
    case SKINSCROLL_SECOND_ARROW:
        from = m_length - layout.nArrow;
        to = m_length;
        break;
    default: return CRect();
    }
    // A part with no room comes out empty rather than inverted, and DrawPart then skips it.
    to = std::max(to, from);
    return IsVertical() ? CRect(0, from, m_cellWidth, to) : CRect(from, 0, to, m_cellWidth);
}

// The extents are tested in order from the first arrow, so each coordinate maps to one part.
// Coordinates below 0 or at or past m_length, which can occur while the mouse is captured, give
// SKINSCROLL_NONE.
int CSkinScrollBar::HitTest(int along) const {
    if (along < 0) return SKINSCROLL_NONE;
    tagSKINSCROLL_LAYOUT layout = GetLayout();
    if (along < layout.nArrow) return SKINSCROLL_FIRST_ARROW;
    if (along < layout.nThumbStart) return SKINSCROLL_TRACK_BEFORE;
    if (along < layout.nThumbStart + layout.nThumbLength) return SKINSCROLL_THUMB;
    if (along < m_length - layout.nArrow) return SKINSCROLL_TRACK_AFTER;
    if (along < m_length) return SKINSCROLL_SECOND_ARROW;
    return SKINSCROLL_NONE;
}

// The cast to short keeps coordinates left of or above the bar negative while the mouse is
// captured.
int CSkinScrollBar::Along(LPARAM point) const { return IsVertical() ? (short)HIWORD(point) : (short)LOWORD(point); }

// The position travels in the high word of wParam, so only its low 16 bits reach the parent;
// lParam carries the bar's own window, as it does for a system bar control.
void CSkinScrollBar::Notify(int code, int position) const {
    CWnd* parent = GetParent();
    if (!parent) return;
    parent->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position), (LPARAM)m_hWnd);
}

// Picks the skin column from the orientation and the part, and takes the row from the caller (0
// normal, 1 hover or dragged, 2 pressed). It draws into the given context or, without one,
// straight into the window.
void CSkinScrollBar::DrawPart(int part, int row, HDC target) const {
    CRect rect = GetPartRect(part);
    if (!m_skin || rect.IsRectEmpty() || !IsWindow()) return;
    HDC dc = target ? target : ::GetDC(m_hWnd);
    CDC skin;
    skin.CreateCompatibleDC(dc);
    skin.SelectObject(m_skin);
    // Vertical bars use columns 0-3 and horizontal bars 4-7; both track halves share column 3 or
    // 7.
    int column = (IsVertical() ? 0 : 4) + (part == SKINSCROLL_FIRST_ARROW    ? 0
                                           : part == SKINSCROLL_SECOND_ARROW ? 1
                                           : part == SKINSCROLL_THUMB        ? 2
                                                                             : 3);
    int sx = column * m_cellWidth, sy = row * m_cellHeight;
    if (IsArrow(part)) {
        SetStretchBltMode(dc, COLORONCOLOR);
        // Arrows are stretched from one cell to fit their rectangle, which is smaller than a cell
        // when the bar has no track.
        StretchBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), skin, sx, sy, m_cellWidth, m_cellHeight,
                   SRCCOPY);
    } else if (part == SKINSCROLL_THUMB) {
        // Fixed ends along the bar, the cell's middle tiled between them.
        bool vertical = IsVertical() != FALSE;
        int cellAlong = vertical ? m_cellHeight : m_cellWidth;
        // Each end is at most half the cell, so a 16-pixel cell gives 6-pixel ends and a 4-pixel
        // middle; a 40-pixel thumb is drawn as 6 + 28 (seven 4-pixel tiles) + 6.
        int end = std::min(THUMB_END, cellAlong / 2);
        int middle = cellAlong - 2 * end;
        CRect head = rect, tail = rect, body = rect;
        if (vertical) {
            head.bottom = std::min<LONG>(rect.top + end, rect.bottom);
            // On a thumb shorter than two ends, the tail starts where the head stops, so the body
            // is empty and nothing overlaps.
            tail.top = std::max<LONG>(rect.bottom - end, head.bottom);
            body.top = head.bottom;
            body.bottom = tail.top;
            Tile(dc, head, skin, sx, sy, m_cellWidth, end);
            Tile(dc, body, skin, sx, sy + end, m_cellWidth, middle);
            Tile(dc, tail, skin, sx, sy + cellAlong - end, m_cellWidth, end);
        } else {
            head.right = std::min<LONG>(rect.left + end, rect.right);
            tail.left = std::max<LONG>(rect.right - end, head.right);
            body.left = head.right;
            body.right = tail.left;
            Tile(dc, head, skin, sx, sy, end, m_cellHeight);
            Tile(dc, body, skin, sx + end, sy, middle, m_cellHeight);
            Tile(dc, tail, skin, sx + cellAlong - end, sy, end, m_cellHeight);
        }
    } else {
        // Each track half tiles whole cells from its own top-left corner.
        Tile(dc, rect, skin, sx, sy, m_cellWidth, m_cellHeight);
    }
    skin.Release();
    // Only a context fetched here is released; a context passed in belongs to the caller.
    if (!target) ::ReleaseDC(m_hWnd, dc);
}

// Redraws only the parts that move when the position changes; the arrows keep their look.
void CSkinScrollBar::DrawTrackAndThumb(int thumbRow) const {
    DrawPart(SKINSCROLL_TRACK_BEFORE, 0);
    DrawPart(SKINSCROLL_TRACK_AFTER, 0);
    DrawPart(SKINSCROLL_THUMB, thumbRow);
}

// Paints every part into an off-screen bitmap and copies it to the screen in one blit, which
// avoids flicker. Without a skin, nothing is drawn.
LRESULT CSkinScrollBar::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    if (!m_skin) return 0;
    CRect client;
    GetClientRect(&client);
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    memory.SelectObject(&buffer);
    for (int part : {SKINSCROLL_FIRST_ARROW, SKINSCROLL_TRACK_BEFORE, SKINSCROLL_THUMB, SKINSCROLL_TRACK_AFTER,
                     SKINSCROLL_SECOND_ARROW})
        DrawPart(part, 0, memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), memory, 0, 0);
    return 0;
}

LRESULT CSkinScrollBar::OnLButtonDown(WPARAM, LPARAM lParam) {
    // Capturing first makes the button release and any moves outside the bar still arrive here.
    SetCapture();
    int part = HitTest(Along(lParam));
    // A thumb press starts a drag from the press point and the current position; no message is
    // sent until the thumb moves.
    if (part == SKINSCROLL_THUMB) {
        m_dragging = TRUE;
        m_pressPoint = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
        m_pressPosition = m_position;
        m_trackPosition = m_position;
        return 0;
    }
    if (part == SKINSCROLL_NONE) return 0;
    m_pressedPart = part;
    // A part code doubles as its scroll code, so the first step is sent at once; repeats start
    // after 500 ms.
    Notify(part);
    SetTimer(TIMER_FIRST_REPEAT, 500);
    m_pointerOutside = FALSE;
    if (IsArrow(part)) DrawPart(part, 2);
    return 0;
}

LRESULT CSkinScrollBar::OnMouseMove(WPARAM, LPARAM lParam) {
    if (!m_leaveRequested) {
        // Asks for a leave notice only while none is pending.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
        m_leaveRequested = TrackMouseEvent(&track);
    }
    int along = Along(lParam);
    if (m_dragging) {
        tagSKINSCROLL_LAYOUT layout = GetLayout();
        int free = layout.nTrack - layout.nThumbLength;
        int pressAlong = IsVertical() ? m_pressPoint.y : m_pressPoint.x;
        // The pixels moved along the bar scale to units by Range over the free track: with 56 free
        // pixels and a range of 90, a 28-pixel move is 45 units.
        long long moved = free == 0 ? 0 : (long long)(along - pressAlong) * Range() / free;
        long long position = std::max<long long>(m_minimum, std::min<long long>(m_pressPosition + moved, Range()));
        // Only a changed position redraws the thumb (in hover row 1) and tells the parent.
        if ((int)position != m_trackPosition) {
            m_trackPosition = (int)position;
            DrawTrackAndThumb(1);
            Notify(SB_THUMBTRACK, m_trackPosition);
        }
    } else if (m_pressedPart != SKINSCROLL_NONE) {
        // A held press keeps its part. Moving off that part shows the arrow unpressed and pauses
        // the repeats until the pointer comes back.
        m_pointerOutside = HitTest(along) != m_pressedPart;
        if (IsArrow(m_pressedPart)) DrawPart(m_pressedPart, m_pointerOutside ? 0 : 2);
    } else {
        // Hover redraws only when the part changes, restoring the old part before lighting the new
        // one.
        int part = HitTest(along);
        if (part != m_hoverPart) {
            if (HasHoverLook(m_hoverPart)) DrawPart(m_hoverPart, 0);
            if (HasHoverLook(part)) DrawPart(part, 1);
            m_hoverPart = part;
        }
    }
    return 0;
}

LRESULT CSkinScrollBar::OnMouseLeave(WPARAM, LPARAM) {
    // Leave notices are one-shot, so clearing the flag lets the next move ask again.
    m_leaveRequested = FALSE;
    // A dragged thumb keeps its look until the drag ends.
    if (HasHoverLook(m_hoverPart) && !m_dragging) DrawPart(m_hoverPart, 0);
    m_hoverPart = SKINSCROLL_NONE;
    return 0;
}

LRESULT CSkinScrollBar::OnLButtonUp(WPARAM, LPARAM) {
    // A press always holds the capture: giving it up ends the press.
    ReleaseCapture();
    return 0;
}

LRESULT CSkinScrollBar::OnCaptureChanged(WPARAM, LPARAM newHolder) {
    // Losing the capture (a release, Alt+Tab, another window taking it) ends
    // the drag or the held press: no thumb tracking or repeats without it.
    // The system's procedure does not see it: the bar's mouse is all ours.
    if ((HWND)newHolder != m_hWnd) EndPress();
    return 0;
}

LRESULT CSkinScrollBar::OnEnable(WPARAM, LPARAM) {
    // The system's procedure would paint its own bar over the skin.
    Invalidate(FALSE);
    return 0;
}

void CSkinScrollBar::EndPress() {
    if (m_dragging) {
        m_dragging = FALSE;
        // The last drag position goes to the parent before the track position is reset to -1,
        // which SBM_GETSCROLLINFO then reports.
        Notify(SB_THUMBPOSITION, m_trackPosition);
        // Drawn at the position the owner kept (or set while being told).
        m_trackPosition = -1;
        DrawTrackAndThumb(0);
    } else if (m_pressedPart != SKINSCROLL_NONE) {
        // Only the timer of the current phase is running, so only that one is stopped.
        KillTimer(m_repeatPhase ? TIMER_REPEAT : TIMER_FIRST_REPEAT);
        if (IsArrow(m_pressedPart)) DrawPart(m_pressedPart, 0);
        m_pressedPart = SKINSCROLL_NONE;
        m_repeatPhase = FALSE;
    }
}

// The first timer fires once after 500 ms, then hands over to the 100 ms timer and takes one step
// at once.
LRESULT CSkinScrollBar::OnTimer(WPARAM id, LPARAM) {
    if (id == TIMER_FIRST_REPEAT) {
        KillTimer(TIMER_FIRST_REPEAT);
        SetTimer(TIMER_REPEAT, 100);
        m_repeatPhase = TRUE;
        RepeatStep();
    } else if (id == TIMER_REPEAT) {
        RepeatStep();
    }
    return 0;
}

// Takes one repeated step. It stops once the press has ended and skips while the pointer is off
// the pressed part. It ends the repeat when an arrow reaches its limit or a track press has
// brought the thumb under the cursor.
void CSkinScrollBar::RepeatStep() {
    if (m_pressedPart == SKINSCROLL_NONE) {
        KillTimer(TIMER_REPEAT);
        return;
    }
    if (m_pointerOutside) return;
    switch (m_pressedPart) {
    case SKINSCROLL_FIRST_ARROW:
        // m_position changes only through SBM_SETSCROLLINFO, so this check sees whatever the owner
        // set after the previous step.
        if (m_position <= m_minimum) KillTimer(TIMER_REPEAT);
        else Notify(SB_LINEUP);
        break;
    case SKINSCROLL_SECOND_ARROW:
        if (m_position >= m_maximum) KillTimer(TIMER_REPEAT);
        else Notify(SB_LINEDOWN);
        break;
    default: {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (HitTest(IsVertical() ? cursor.y : cursor.x) == SKINSCROLL_THUMB) KillTimer(TIMER_REPEAT);
        else Notify(m_pressedPart);
        break;
    }
    }
}

// Takes the fields named by fMask as given, without clamping, and redraws only the track and thumb
// when wParam asks. A null pointer fails.
LRESULT CSkinScrollBar::OnSetScrollInfo(WPARAM redraw, LPARAM lParam) {
    const SCROLLINFO* info = (const SCROLLINFO*)lParam;
    if (!info) return FALSE;
    if (info->fMask & SIF_PAGE) m_page = (int)info->nPage;
    if (info->fMask & SIF_POS) m_position = info->nPos;
    if (info->fMask & SIF_RANGE) {
        m_minimum = info->nMin;
        m_maximum = info->nMax;
    }
    if (redraw) DrawTrackAndThumb(0);
    return TRUE;
}

LRESULT CSkinScrollBar::OnGetScrollInfo(WPARAM, LPARAM lParam) {
    SCROLLINFO* info = (SCROLLINFO*)lParam;
    if (!info) return FALSE;
    if (info->fMask & SIF_PAGE) info->nPage = (UINT)m_page;
    if (info->fMask & SIF_POS) info->nPos = m_position;
    // Outside a drag this reports -1.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = m_trackPosition;
    if (info->fMask & SIF_RANGE) {
        info->nMin = m_minimum;
        info->nMax = m_maximum;
    }
    return TRUE;
}

// Lets the default procedure handle the size first, then takes the new length along the bar from
// lParam.
LRESULT CSkinScrollBar::OnSize(WPARAM, LPARAM lParam) {
    LRESULT result = Default();
    m_length = IsVertical() ? (short)HIWORD(lParam) : (short)LOWORD(lParam);
    return result;
}
