// Two buttons that differ from CBitmapBtn only in drawing (and the wheel):
// CBitmapBtnEx, the key button of the keyboard picture, which can show one of
// its frame bitmaps in place of the normal look; and CBitmapListBtn, a row of
// the popup menu, with an optional icon before its caption.
#pragma once
#include <windows.h>

#include "BitmapBtn.h"
#include "Collections.h"
#include "IconCache.h"

class CBitmapBtnEx : public CBitmapBtn {
public:
    CBitmapBtnEx() = default;
    ~CBitmapBtnEx() override;

    // Appends a frame cut from the picture when first shown.
    void AddFrame(const SkinPictureRef& source, int left, int top, int right, int bottom);
    void ClearFrames();
    void DrawItem(DRAWITEMSTRUCT* item) override;

    CArray<CBitmap*> m_frames;
    // Shown instead of the normal look in push mode; -1, or any index past the frames, shows none.
    int m_nCurFrame = -1;

private:
    // The frame at the index, cut now when it still waits for its picture.
    CBitmap* Frame(int index);
    struct PendingFrame {
        SkinPictureRef picture;  // null once cut
        RECT cut;
    };
    std::vector<PendingFrame> m_pendingFrames;  // one per frame
};

class CBitmapListBtn : public CBitmapBtn {
public:
    CBitmapListBtn() = default;
    ~CBitmapListBtn() override;

    // Repaints only when the text or the margin changed.
    void SetItem(const wchar_t* text, int margin);
    void DrawItem(DRAWITEMSTRUCT* item) override;

    UINT m_nIcon = 0;  // bitmap resource id of the icon, 0 for none
    int m_nIconX = 0;  // icon position from the client's top-left corner;
    int m_nIconY = 0;  // at x 0 the caption starts right of the icon

private:
    CIconCache m_icons;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnMouseWheel(WPARAM, LPARAM);
};
