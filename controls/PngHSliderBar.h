// CPngHSliderBar: the horizontal image slider of the lighting dialog. A bar,
// a fill that covers the bar up to the thumb, and a thumb with normal,
// disabled and hover looks. Clicking or dragging posts WM_SLIDER_POS
// (position, control id) to the owner, which sets m_nPos itself: the slider
// never moves by itself.
#pragma once
#include <windows.h>

#include "GdiObjects.h"
#include "Wnd.h"

class CPngHSliderBar : public CWnd {
public:
    CPngHSliderBar() = default;
    ~CPngHSliderBar() override;

    // Range 0..10, position 0, a visible child at the rectangle (owner's client coordinates).
    BOOL Create(const RECT& rect, UINT id, CWnd* owner);
    // The rectangle of each source, cut to the slider's size.
    void SetBarImages(CBitmap* bar, CBitmap* fill, int left, int top, int right, int bottom);
    // Whole copies of the given thumbs (null ones are kept); the thumb then sits at the top.
    void SetThumbImages(CBitmap* normal, CBitmap* disabled, CBitmap* hover);
    // Repaints when the range changed, then clamps the position into it.
    void SetRange(int minimum, int maximum);
    // The value a point in client coordinates stands for.
    int ValueAt(POINT client) const;
    // The thumb's left edge in client coordinates.
    int ThumbX() const;

    UINT m_nID = 0;
    CBitmap* m_pBar = nullptr;
    CBitmap* m_pFill = nullptr;
    CBitmap* m_pThumbNormal = nullptr;
    CBitmap* m_pThumbDisabled = nullptr;
    CBitmap* m_pThumbHover = nullptr;
    BYTE m_bThumbsSet = 0;
    float m_fRounding = 0.5f;
    BOOL m_bEnabled = TRUE;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    BOOL m_bThumbHovered = FALSE;
    RECT m_rect = {0, 0, 0, 0};
    CWnd* m_pOwner = nullptr;
    int m_nPos = 0;
    int m_nMin = 0;
    int m_nMax = 10;
    BOOL m_bDragging = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnEnable(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);

private:
    // Pixels a value step takes, as a 32-bit float; 0 for an empty range.
    float Step(int width) const;
    bool ThumbContains(POINT client) const;
    // Recomputes the hover flag for a point; repaints when it changed.
    void UpdateHover(POINT client);
    void DeleteImages();
    void PostPosition(int value) const;
};
