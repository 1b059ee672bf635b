// CBitmapBtn: the owner-drawn push button every skinned window is built from.
// Its looks (normal, over, down, disabled) are cut from the dialog's
// whole-window skin images; it draws an optional caption, shows a tooltip,
// follows the mouse by capturing it, can act as a toggle or repeat while held,
// and can be tinted at run time.
//
// Notifications to the parent (lParam of every WM_COMMAND is the button window):
//   ordinary click              WM_COMMAND 0 (id 0, BN_CLICKED), from the standard button
//   toggle-mode release         WM_COMMAND BTN_NOTIFY_TOGGLE, sent after m_bChecked flipped
//   auto-repeat tick            WM_COMMAND BTN_NOTIFY_REPEAT, posted every m_nRepeatPeriod ms
//   right press                 WM_COMMAND MAKEWPARAM(id, BTN_NOTIFY_RCLICK), sent
//   every left press            WM_BTN_PRESSED (0, 0), posted
//   mouse moves                 WM_MOUSEMOVE (keys, screen x | y << 16), posted
//   drop hooks                  WM_BTN_DRAGOVER, WM_BTN_DROP (see RegisterDropRange)
//
// The variants CBitmapBtnEx and CBitmapListBtn are in ButtonVariants.h; the
// factory that creates buttons from a layout document is in SkinFactory.h.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "Controls.h"
#include "Dc.h"
#include "DragDrop.h"
#include "GdiObjects.h"
#include "XmlDoc.h"

// Where the buttons of this process take their look from. Each program calls
// SetSkinButtonHost once at start-up, before it creates any button; Shellward
// switches the reduced button on:
//     SetSkinButtonHost({TRUE, &frameStrings, frameBaseFolder, &frameButtons});
struct tagSKIN_BUTTON_HOST {
    // The frame's smaller button: one image set (no tinting, no swatch), an
    // empty default font face, alignment 16 drawn right on one line.
    BOOL bReducedButton;
    // The language document: "GLOBAL" FONT and SIZE, and the factory's captions.
    // Loaded from "strings.xml" in the folder below when it holds no text yet.
    CXmlDoc* pLanguageDoc;
    // Folder of that "strings.xml", ending in a backslash; must outlive the buttons.
    const wchar_t* pszLanguageFolder;
    // The factory's layout document when a layout names none, and the sliders'.
    CXmlDoc* pLayoutDoc;
    // The skin document naming the warning dialog's pictures.
    CXmlDoc* pSkinDoc;
};
// Until then: no documents, the full button.
void SetSkinButtonHost(const tagSKIN_BUTTON_HOST& host);
const tagSKIN_BUTTON_HOST& GetSkinButtonHost();

class CSkinPicture;
using SkinPictureRef = std::shared_ptr<CSkinPicture>;

// Caption alignment codes (m_nAlign).
const int BTN_ALIGN_LEFT = 0;
const int BTN_ALIGN_CENTER = 1;
const int BTN_ALIGN_WORDBREAK = 16;  // several lines, left-aligned; any other code: right
// Timer of the auto-repeat.
const UINT_PTR BTN_REPEAT_TIMER = 256;

class CBitmapBtn : public CButton {
public:
    // The looks, indexes into the image sets.
    enum { LOOK_NORMAL, LOOK_OVER, LOOK_DOWN, LOOK_DISABLED, LOOK_COUNT };

    CBitmapBtn();
    ~CBitmapBtn() override;

    // Cuts (left, top, right, bottom) of each whole-window source into the
    // first image set (the second is copied from it when first tinted or
    // drawn); a source without an image leaves that look as it was.
    void SetStateImages(CBitmap* normal, CBitmap* over, CBitmap* down, CBitmap* disabled, int left, int top, int right,
                        int bottom);
    // Keeps the pictures given and the cut: each of those looks is cut when
    // first needed (drawn or tinted), its picture decoded then if no one has.
    void SetStatePictures(const SkinPictureRef pictures[LOOK_COUNT], const RECT& cut);
    // Cuts the look from its kept picture, if it still waits for one.
    void EnsureLook(int look);
    // Repaints only when the text or the margin changed (the flag alone is ignored).
    void SetCaption(const wchar_t* text, int margin, BOOL marginFromLeft);
    // Tool 1 over the client rectangle; a null text does nothing. The tooltip
    // window itself is made when the pointer first comes onto the button.
    void SetTooltipText(const wchar_t* text);
    void ActivateTooltip(BOOL active);
    void SetChecked(BOOL checked);
    // White pixels of the image file become transparent; failure shows "error".
    void SetRegionFromImage(const wchar_t* path);
    void SetSwatch(COLORREF colour, int left, int top, int right, int bottom);
    // Rebuilds the second image set tinted with the colour; m_bUseSecondSet picks it.
    void ColorizeButtonBitmaps(BYTE red, BYTE green, BYTE blue);

    // Drop target for numbers minimum..maximum (sent as CF_UNICODETEXT).
    virtual void RegisterDropRange(int minimum, int maximum);
    virtual BOOL OnOleDrop(COleDropInfo* info);
    virtual DROPEFFECT OnOleDropEx(COleDropInfo* info);
    virtual DROPEFFECT OnOleDragOver(COleDropInfo* info);
    virtual void OnOleDragLeave(COleDropInfo* info);

    void DrawItem(DRAWITEMSTRUCT* item) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PreSubclassWindow() override;

    // Members the owner or the factory sets directly after creation.
    CToolTipCtrl m_toolTip;
    COLORREF m_crSwatch = 0;
    BOOL m_bSwatch = FALSE;
    RECT m_rcSwatch = {0, 0, 0, 0};
    BOOL m_bChecked = FALSE;
    BOOL m_bToggle = FALSE;
    BOOL m_bUseSecondSet = FALSE;
    BYTE m_bAutoRepeat = 0;
    int m_nRepeatPeriod = 100;
    int m_nHovered = 0;
    CBitmap m_bmpFirst[LOOK_COUNT];
    CBitmap m_bmpShape;
    CBitmap m_bmpSecond[LOOK_COUNT];
    int m_nAlign = BTN_ALIGN_CENTER;
    CString m_strCaption;
    CString m_strFontFace;
    int m_nFontHeight = 14;
    int m_nFontWeight = 500;
    int m_nTextMargin = 0;
    BYTE m_bMarginFromLeft = 1;
    BOOL m_bTextRect = FALSE;
    RECT m_rcText = {0, 0, 0, 0};
    COLORREF m_crTextNormal = 0xFFFFFF;
    COLORREF m_crTextHover = 0xFFFFFF;
    COLORREF m_crTextDisabled = 0x808080;
    COleDropTargetEx m_dropTarget;
    int m_nDropMin = 0;
    int m_nDropMax = 0;
    int m_nDropId = 0;
    BYTE m_bDragEnabled = 0;
    CString m_strDragImagePath;
    // The tooltip's text and state until its window exists.
    CString m_strTipText;
    BOOL m_bHasTipText = FALSE;
    BOOL m_bTipActive = FALSE;

protected:
    // The look and text colour of a draw request, from the state table.
    // `pushOnly` draws as a push button whatever the toggle mode.
    void ChooseLook(const DRAWITEMSTRUCT* item, bool pushOnly, int& look, COLORREF& textColour) const;
    // The caption font for the current face, height and weight, shared by
    // every button that uses the same three; made on first use.
    HFONT CaptionFont() const;
    // DrawText formats: 1 centre, 0 left, 16 word-break (when allowed), else right.
    static UINT CaptionFormat(int align, bool wordBreak);
    // Copies the look's image into target; a look without one copies fallback.
    void CopyLook(CDC& target, CBitmap* image, HDC fallback, const RECT& client) const;
    // The caption in its own font, transparent, in the given colour.
    void DrawCaption(CDC& target, COLORREF colour, RECT text, UINT format) const;
    // The base rectangle with the margin applied from the chosen client edge.
    RECT MarginRect(const RECT& client, const RECT& base) const;
    // After a move or a drag: leaves the hover look when the cursor is over
    // another window, and gives up the capture unless the left button is down.
    void LeaveCheck(POINT screen, bool leftDown);
    // Makes the tooltip on first use, with the text and state set so far.
    void EnsureToolTip();
    // Copies the first image set into the second, the tinted one, on its first use.
    void EnsureSecondSet();
    CWnd* NotifyTarget() const { return GetParent(); }
    bool m_bReduced;
    // Looks not cut yet: their pictures and the one rectangle of every look.
    SkinPictureRef m_pendingLooks[LOOK_COUNT];
    RECT m_rcPendingCut = {0, 0, 0, 0};

    DECLARE_MESSAGE_MAP()
    LRESULT OnKillFocus(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnCaptureChanged(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnNcPaint(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    LRESULT OnKeyIgnored(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnOleDragOverMessage(WPARAM, LPARAM);
    LRESULT OnOleDragLeaveMessage(WPARAM, LPARAM);
    LRESULT OnOleDropExMessage(WPARAM, LPARAM);
    LRESULT OnOleDropMessage(WPARAM, LPARAM);

private:
    void StartDrag();
    // Tints one image of the first set into two of the second.
    void Tint(int from, int toA, int toB, BYTE red, BYTE green, BYTE blue, std::vector<BYTE>& bits);
    // The number dragged over or dropped, when it lies in the drop range.
    bool DroppedNumber(COleDropInfo* info, int& value) const;
};
