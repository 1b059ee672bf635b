// Drag and drop for the skinned controls: a drag source that shows a picture
// with a caption under the pointer, and a drop target that turns OLE's
// callbacks into WM_OLE_... messages to its window.
#pragma once
#include <windows.h>

#include "Controls.h"
#include "GdiObjects.h"
#include "OleBase.h"

// One drop-target callback's parameters (wParam of the WM_OLE_... messages).
struct COleDropInfo {
    COleDataObject* m_pDataObject = nullptr;
    DWORD m_dwKeyState = 0;
    DROPEFFECT m_dropEffect = DROPEFFECT_NONE;
    DROPEFFECT m_dropEffectList = DROPEFFECT_NONE;
    CPoint m_point;  // client coordinates of the target window
};

class COleDropSourceEx : public COleDropSource {
public:
    COleDropSourceEx();

    // FALSE, with the previous drag image kept, when the file does not load.
    BOOL SetDragImage(const wchar_t* path);
    // The picture (shrunk to the maximum size when larger) followed by the text.
    BOOL BuildDragImage(CBitmap* bitmap);

    BOOL OnBeginDrag(CWnd* wnd) override;
    STDMETHODIMP QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;

    CImageList m_dragImage;
    int m_nMaxImageWidth = 60;
    int m_nMaxImageHeight = 60;
    CString m_strText;
    CFont m_font;  // empty: the screen's current font
    int m_nTextGap = 5;
    COLORREF m_crText;
    COLORREF m_crMask = 0x030201;  // transparent in the drag image
};

class COleDropTargetEx : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effectList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
};
