/*
 * Builds a drag image from a picture plus optional text and moves it with the pointer during an
 * OLE drag, and relays drop-target callbacks to the target window as messages. The image must be
 * built before the drag starts; OnBeginDrag and QueryContinueDrag add nothing while the image list
 * is empty. The target side packs each callback's parameters into a stack COleDropInfo and sends
 * its address as wParam. The handler's return value becomes the callback's result.
 */
#include "DragDrop.h"

#include "Dc.h"
#include "Image.h"
#include "Messages.h"

COleDropSourceEx::COleDropSourceEx() : m_crText(GetSysColor(COLOR_WINDOWTEXT)) {}

BOOL COleDropSourceEx::SetDragImage(const wchar_t* path) {
    CImage picture;
    if (!path || !picture.Load(path)) return FALSE;
    CBitmap bitmap;
    // The bitmap takes over the loaded picture's handle.
    bitmap.Attach(picture.Detach());
    return BuildDragImage(&bitmap);
}

BOOL COleDropSourceEx::BuildDragImage(CBitmap* bitmap) {
    if (!bitmap || !bitmap->GetSafeHandle()) return FALSE;
    // The old image is dropped first, so any later failure leaves no drag image.
    m_dragImage.DeleteImageList();

    SIZE picture = bitmap->GetSize();
    // Shrinking needs both limits nonzero and at least one side over them. It scales to exactly
    // the limits without keeping proportions, so 120 by 40 with 60 by 60 limits draws 60 by 60.
    bool shrink =
        m_nMaxImageWidth && m_nMaxImageHeight && (picture.cx > m_nMaxImageWidth || picture.cy > m_nMaxImageHeight);
    SIZE drawn = shrink ? SIZE{m_nMaxImageWidth, m_nMaxImageHeight} : picture;

    CClientDC screen((HWND) nullptr);
    int textWidth = 0;
    if (!m_strText.IsEmpty()) {
        CDC measure;
        measure.CreateCompatibleDC(&screen);
        if (m_font.GetSafeHandle()) measure.SelectObject(&m_font);
        textWidth = measure.GetTextExtent(m_strText).cx;
    }
    // For example, 60 plus a gap of 5 plus 40 of text gives 105 wide; the height is the picture's
    // alone.
    int width = drawn.cx + (m_strText.IsEmpty() ? 0 : m_nTextGap + textWidth);
    int height = drawn.cy;

    CBitmap image;
    if (!image.CreateCompatibleBitmap(&screen, width, height)) return FALSE;
    {
        CDC source, target;
        source.CreateCompatibleDC(&screen);
        target.CreateCompatibleDC(&screen);
        source.SelectObject(bitmap);
        target.SelectObject(&image);
        if (shrink) {
            target.SetStretchBltMode(HALFTONE);
            // HALFTONE stretching needs the brush origin set after the mode.
            SetBrushOrgEx(target, 0, 0, nullptr);
            target.StretchBlt(0, 0, drawn.cx, drawn.cy, source, 0, 0, picture.cx, picture.cy);
        } else {
            target.BitBlt(0, 0, drawn.cx, drawn.cy, source, 0, 0);
        }
        if (!m_strText.IsEmpty()) {
            // The text area is filled with the mask colour so only the letters stay visible;
            // picture pixels of that colour turn transparent too.
            target.FillSolidRect(drawn.cx, 0, width - drawn.cx, height, m_crMask);
            if (m_font.GetSafeHandle()) target.SelectObject(&m_font);
            target.SetBkMode(TRANSPARENT);
            target.SetTextColor(m_crText);
            RECT text = {drawn.cx + m_nTextGap, 0, width, height};
            target.DrawText(m_strText, &text, DT_SINGLELINE | DT_VCENTER);
        }
    }
    if (!m_dragImage.Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1)) return FALSE;
    return m_dragImage.Add(&image, m_crMask) >= 0;
}

BOOL COleDropSourceEx::OnBeginDrag(CWnd* wnd) {
    if (!COleDropSource::OnBeginDrag(wnd)) return FALSE;
    if (m_dragImage.GetImageCount()) {
        POINT cursor;
        GetCursorPos(&cursor);
        // Hot spot 0,0 puts the image's top-left at the pointer. The desktop is the lock window,
        // so GetCursorPos's screen coordinates fit.
        ImageList_BeginDrag(m_dragImage, 0, 0, 0);
        ImageList_DragEnter(GetDesktopWindow(), cursor.x, cursor.y);
    }
    return TRUE;
}

STDMETHODIMP COleDropSourceEx::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    HRESULT decision = COleDropSource::QueryContinueDrag(escapePressed, keyState);
    if (m_dragImage.GetImageCount()) {
        // The image ends on drop or cancel; otherwise it follows the pointer.
        if (decision == DRAGDROP_S_DROP || decision == DRAGDROP_S_CANCEL) {
            ImageList_DragLeave(GetDesktopWindow());
            ImageList_EndDrag();
        } else {
            POINT cursor;
            GetCursorPos(&cursor);
            ImageList_DragMove(cursor.x, cursor.y);
        }
    }
    return decision;
}

namespace {

LRESULT SendDropInfo(CWnd* wnd, UINT message, COleDropInfo* info) {
    // SendMessage returns only after the handler runs, so the stack info stays valid throughout.
    // With no window the result is 0.
    return wnd ? wnd->SendMessage(message, (WPARAM)info, 0) : 0;
}

// Entering and moving over a window tell it the same things.
DROPEFFECT SendDragInfo(CWnd* wnd, UINT message, COleDataObject* data, DWORD keyState, CPoint point) {
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dwKeyState = keyState;
    info.m_point = point;
    return (DROPEFFECT)SendDropInfo(wnd, message, &info);
}

}  // namespace

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return SendDragInfo(wnd, WM_OLE_DRAGENTER, data, keyState, point);
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return SendDragInfo(wnd, WM_OLE_DRAGOVER, data, keyState, point);
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = effect;
    // Key state is not filled for a drop and stays 0.
    info.m_point = point;
    return (BOOL)SendDropInfo(wnd, WM_OLE_DROP, &info);
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effectList,
                                      CPoint point) {
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = defaultEffect;
    info.m_dropEffectList = effectList;
    info.m_point = point;
    return (DROPEFFECT)SendDropInfo(wnd, WM_OLE_DROPEX, &info);
}

// Leaving sends a null wParam.
void COleDropTargetEx::OnDragLeave(CWnd* wnd) { SendDropInfo(wnd, WM_OLE_DRAGLEAVE, nullptr); }
