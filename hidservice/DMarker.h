// The bar inside the loading bar: the empty bar image, filled from the left
// with the full bar image as far as the position goes, and a caption.
#pragma once
#include <windows.h>

#include "GdiObjects.h"
#include "CString.h"
#include "Wnd.h"

// target becomes a bitmap compatible with dc holding (left, top)-(right, bottom)
// of source, copied one to one. Nothing happens when source holds no bitmap.
void CopyCompatibleBitmapRect(CBitmap& target, HDC dc, const CBitmap& source, int left, int top, int right, int bottom);

class CDMarker : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CDMarker() = default;
    ~CDMarker() override;

    BOOL Create(const RECT& rect, const wchar_t* caption, CWnd* parent, UINT id);
    void SetBitmaps(const CBitmap& background, const CBitmap& filled, int left, int top, int right, int bottom);
    void SetRange(int minimum, int maximum);
    // Moves the fill and paints it at once, also while the thread is busy.
    void SetPos(int position);
    int GetPos() const { return m_nPos; }
    // The fill width for the current position.
    int FillWidth() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);
    void TrackTo(LPARAM clientPoint);
    void PaintNow();

    UINT m_nId = 0;
    CBitmap m_bmpBackground;
    CBitmap m_bmpFilled;
    BOOL m_bDragging = FALSE;
    RECT m_rcBar{};
    CWnd* m_pParent = nullptr;
    int m_nMin = 0;
    int m_nMax = 10;
    int m_nPos = 0;
    BOOL m_bEnabled = TRUE;
    CString m_strCaption;
};
