/*
 * Owner-draws two skinned button kinds on top of CBitmapBtn's looks. CBitmapBtnEx keeps frame
 * bitmaps whose pixels are cut from a skin picture only when each is first drawn, and in push mode
 * it draws the current frame instead of its normal look. CBitmapListBtn composes its look, an
 * optional icon and its caption in an offscreen bitmap before one copy to the screen. It also
 * turns wheel turns into scroll requests to its parent.
 */
#include "ButtonVariants.h"

#include "Dc.h"
#include "ImageHelpers.h"
#include "Module.h"
#include "SkinFactory.h"

// The frame bitmaps are owned here and freed after the window is gone.
CBitmapBtnEx::~CBitmapBtnEx() {
    DestroyWindow();
    ClearFrames();
}

// The empty bitmap and its pending cut are appended together, so both lists share frame indexes.
void CBitmapBtnEx::AddFrame(const SkinPictureRef& source, int left, int top, int right, int bottom) {
    m_frames.Add(new CBitmap);
    m_pendingFrames.push_back(PendingFrame{source, RECT{left, top, right, bottom}});
}

CBitmap* CBitmapBtnEx::Frame(int index) {
    PendingFrame& pending = m_pendingFrames[(size_t)index];
    // Moving the picture out empties the entry, so the cut happens once and the picture reference
    // is released; later calls return the stored bitmap.
    if (pending.picture) {
        SkinPictureRef picture = std::move(pending.picture);
        const RECT& r = pending.cut;
        CopyBitmapRect(m_frames[index], nullptr, picture->Bitmap(), r.left, r.top, r.right, r.bottom);
    }
    return m_frames[index];
}

void CBitmapBtnEx::ClearFrames() {
    for (int k = 0; k < m_frames.GetCount(); ++k) delete m_frames[k];
    m_frames.RemoveAll();
    m_pendingFrames.clear();
}

void CBitmapBtnEx::DrawItem(DRAWITEMSTRUCT* item) {
    RECT client;
    GetClientRect(&client);
    int look;
    COLORREF colour;
    ChooseLook(item, false, look, colour);
    CBitmap* image = &m_bmpFirst[look];  // the second set is not used here
    // A frame replaces only the normal look, and only outside toggle mode. An index outside the
    // frames falls back to the look, which EnsureLook prepares.
    if (!m_bToggle && look == LOOK_NORMAL && m_nCurFrame >= 0 && m_nCurFrame < m_frames.GetCount())
        image = Frame(m_nCurFrame);
    else EnsureLook(look);

    CDC itemDC;
    itemDC.AttachBorrowed(item->hDC);
    itemDC.SetTextColor(colour);
    if (m_strCaption.IsEmpty()) {
        CopyLook(itemDC, image, nullptr, client);
        return;
    }
    // With a caption, the look and the text are composed in a bitmap of the client's size and
    // reach the screen in one copy.
    CBitmap canvas;
    CreateDib32(client.right, client.bottom, &canvas);
    CDC compose;
    compose.CreateCompatibleDC(&itemDC);
    compose.SelectObject(&canvas);
    CopyLook(compose, image, itemDC, client);
    // Here the explicit rectangle wins over the margin.
    RECT text = m_bTextRect ? m_rcText : MarginRect(client, client);
    DrawCaption(compose, colour, text, CaptionFormat(m_nAlign, false));
    itemDC.BitBlt(0, 0, client.right, client.bottom, compose, 0, 0);
}

BEGIN_MESSAGE_MAP(CBitmapListBtn, CBitmapBtn)
    ON_MESSAGE(WM_MOUSEWHEEL, &CBitmapListBtn::OnMouseWheel)
END_MESSAGE_MAP()

CBitmapListBtn::~CBitmapListBtn() { DestroyWindow(); }

void CBitmapListBtn::SetItem(const wchar_t* text, int margin) {
    CString newText(text);
    if (newText.Str() == m_strCaption.Str() && margin == m_nTextMargin) return;
    m_strCaption = newText;
    m_nTextMargin = margin;
    Invalidate(TRUE);
}

void CBitmapListBtn::DrawItem(DRAWITEMSTRUCT* item) {
    RECT client;
    GetClientRect(&client);
    int look;
    COLORREF colour;
    ChooseLook(item, true, look, colour);

    CDC itemDC;
    itemDC.AttachBorrowed(item->hDC);
    CBitmap canvas;
    CreateDib32(client.right, client.bottom, &canvas);
    CDC compose;
    compose.CreateCompatibleDC(&itemDC);
    compose.SelectObject(&canvas);
    compose.SetTextColor(colour);
    EnsureLook(look);
    CopyLook(compose, &m_bmpFirst[look], itemDC, client);

    RECT text = client;
    CBitmap* icon = m_nIcon ? m_icons.Get(m_nIcon) : nullptr;
    if (icon) {
        SIZE size = icon->GetSize();
        CDC iconDC;
        iconDC.CreateCompatibleDC(&itemDC);
        iconDC.SelectObject(icon);
        // Black icon pixels are left transparent.
        compose.TransparentBlt(client.left + m_nIconX, client.top + m_nIconY, size.cx, size.cy, iconDC, 0, 0, size.cx,
                               size.cy, RGB(0, 0, 0));
        // A 16-wide icon and a margin of 4 start the caption at 20. An explicit text rectangle
        // discards both shifts.
        if (m_nIconX == 0) text.left += size.cx;
    }
    if (!m_strCaption.IsEmpty()) {
        text.left += m_nTextMargin;  // always from the left here
        if (m_bTextRect) text = m_rcText;
        DrawCaption(compose, colour, text, CaptionFormat(m_nAlign, false));
    }
    itemDC.BitBlt(0, 0, client.right, client.bottom, compose, 0, 0);
}

LRESULT CBitmapListBtn::OnMouseWheel(WPARAM wParam, LPARAM) {
    // One scroll request per wheel message, whatever its delta.
    short delta = GET_WHEEL_DELTA_WPARAM(wParam);
    ::PostMessageW(::GetParent(m_hWnd), WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    // A positive delta asks the parent to scroll one line up, a negative or zero one one line
    // down.
    return Default();
}
