// A scroll-bar control drawn from a skin bitmap of 9 x 3 cells and driven by
// its own mouse handling; it reports to its parent with WM_VSCROLL or
// WM_HSCROLL like the system's bar (lParam its window).
//
// Skin columns: 0-3 up arrow, down arrow, thumb, track of a vertical bar;
// 4-7 the same for a horizontal bar; 8 the corner boxes. Rows: 0 normal,
// 1 hover (and the dragged thumb), 2 pressed.
#pragma once
#include <windows.h>

#include "Controls.h"

// Part codes, which are also the scroll codes sent.
const int SKINSCROLL_NONE = -1;
const int SKINSCROLL_FIRST_ARROW = SB_LINEUP;
const int SKINSCROLL_SECOND_ARROW = SB_LINEDOWN;
const int SKINSCROLL_TRACK_BEFORE = SB_PAGEUP;
const int SKINSCROLL_TRACK_AFTER = SB_PAGEDOWN;
const int SKINSCROLL_THUMB = SB_THUMBTRACK;

// The extents along a bar: arrows [0, arrow) and [length - arrow, length),
// thumb [thumbStart, thumbStart + thumbLength).
struct tagSKINSCROLL_LAYOUT {
    int nArrow;
    int nTrack;
    int nThumbStart;
    int nThumbLength;
};

// The bar's geometry for a cell size along the bar and a scroll state.
tagSKINSCROLL_LAYOUT ComputeSkinScrollLayout(int cell, int length, int minimum, int maximum, int page,
                                             int shownPosition);

class CSkinScrollBar : public CScrollBar {
public:
    CSkinScrollBar() = default;
    ~CSkinScrollBar() override { DestroyWindow(); }

    // The skin is not owned; the bar becomes one cell wide across.
    void SetBitmap(HBITMAP skin);
    HBITMAP GetBitmap() const { return m_skin; }
    int GetCellWidth() const { return m_cellWidth; }
    BOOL IsDragging() const { return m_dragging; }
    BOOL IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }

    // Client rectangle of a part; the part under a coordinate along the bar.
    CRect GetPartRect(int part) const;
    int HitTest(int along) const;
    tagSKINSCROLL_LAYOUT GetLayout() const;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLButtonDown(WPARAM, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM) { return 0; }
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnSetScrollInfo(WPARAM redraw, LPARAM info);
    LRESULT OnGetScrollInfo(WPARAM, LPARAM info);
    LRESULT OnSize(WPARAM, LPARAM lParam);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);
    LRESULT OnEnable(WPARAM, LPARAM);

private:
    int Along(LPARAM point) const;
    int Range() const { return m_maximum - m_minimum - m_page + 1; }
    void Notify(int code, int position = 0) const;
    // Draws a part from a row of its column into dc (a window context when null).
    void DrawPart(int part, int row, HDC dc = nullptr) const;
    void DrawTrackAndThumb(int thumbRow) const;
    void RepeatStep();
    // Ends a thumb drag (reporting where it ended) or a held press.
    void EndPress();

    HBITMAP m_skin = nullptr;
    int m_cellWidth = 0, m_cellHeight = 0;
    int m_length = 0;
    int m_minimum = 0, m_maximum = 0, m_page = 0, m_position = 0;
    int m_trackPosition = -1;
    BOOL m_dragging = FALSE;
    POINT m_pressPoint{0, 0};
    int m_pressPosition = 0;
    int m_pressedPart = SKINSCROLL_NONE;
    BOOL m_repeatPhase = FALSE;
    int m_hoverPart = SKINSCROLL_NONE;
    BOOL m_pointerOutside = FALSE;
    BOOL m_leaveRequested = FALSE;
};
