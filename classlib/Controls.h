// Thin wrappers of the system controls. Owner-drawn buttons and list boxes get
// their WM_DRAWITEM / WM_MEASUREITEM reflected to the virtual DrawItem and
// MeasureItem of their own object.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "Wnd.h"

class CBitmap;

// Each member sends its message straight to the control; DrawItem gets the draw request pointer
// taken from lParam.
class CButton : public CWnd {
public:
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The low word of a window style holds the button type and options, so the 0xFFFF mask drops
    // the generic WS_ bits.
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) const { SendMessage(BM_SETSTYLE, style, redraw); }
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
    // check takes the button control's BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, check); }
    UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
    void SetState(BOOL highlight) const { SendMessage(BM_SETSTATE, highlight); }
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    DECLARE_MESSAGE_MAP()
    LRESULT OnReflectDrawItem(WPARAM, LPARAM lParam);
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE) const;
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const wchar_t* text, BOOL canUndo = FALSE) const {
        // canUndo goes in wParam and the text in lParam, as EM_REPLACESEL expects.
        SendMessage(EM_REPLACESEL, canUndo, (LPARAM)text);
    }
    void SetLimitText(UINT limit) const { SendMessage(EM_SETLIMITTEXT, limit); }
    // EM_LIMITTEXT with 0 sets the largest limit the control allows, not a limit of zero
    // characters.
    void LimitText(int limit = 0) const { SendMessage(EM_LIMITTEXT, limit); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) const { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
    void SetMargins(UINT left, UINT right) const {
        // MAKELONG puts left in the low word and right in the high word, the order EM_SETMARGINS
        // reads them in.
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
    }
};

class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    int AddString(const wchar_t* text) const { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(int index, const wchar_t* text) const {
        return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)text);
    }
    int DeleteString(int index) const { return (int)SendMessage(LB_DELETESTRING, index); }
    void ResetContent() const { SendMessage(LB_RESETCONTENT); }
    int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
    int SetCurSel(int index) const { return (int)SendMessage(LB_SETCURSEL, index); }
    int GetSel(int index) const { return (int)SendMessage(LB_GETSEL, index); }
    // LB_SETSEL takes the select flag in wParam and the index in lParam, the reverse of this
    // method's parameter order; index -1 applies to all items.
    int SetSel(int index, BOOL select = TRUE) const { return (int)SendMessage(LB_SETSEL, select, index); }
    int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
    int GetText(int index, CString& text) const;
    // The length excludes the terminator; an invalid index gives LB_ERR, which GetText checks for.
    int GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
    int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
    int SetTopIndex(int index) const { return (int)SendMessage(LB_SETTOPINDEX, index); }
    int GetItemHeight(int index) const { return (int)SendMessage(LB_GETITEMHEIGHT, index); }
    // In a variable-height list the index picks the item; with fixed heights it is ignored.
    int SetItemHeight(int index, UINT height) const { return (int)SendMessage(LB_SETITEMHEIGHT, index, height); }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, index); }
    // The control keeps the value with the item, and GetItemData returns it; failure gives LB_ERR.
    int SetItemData(int index, DWORD_PTR data) const { return (int)SendMessage(LB_SETITEMDATA, index, (LPARAM)data); }
    int GetItemRect(int index, RECT* rect) const { return (int)SendMessage(LB_GETITEMRECT, index, (LPARAM)rect); }
    // The nearest item to a client point; `outside` tells whether the point is beyond the items.
    UINT ItemFromPoint(POINT point, BOOL& outside) const;
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    DECLARE_MESSAGE_MAP()
    LRESULT OnReflectDrawItem(WPARAM, LPARAM lParam);
    LRESULT OnReflectMeasureItem(WPARAM, LPARAM lParam);
};

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The SB_CTL forms act on this scroll bar control itself rather than on a window's built-in
    // bars.
    int GetScrollPos() const { return CWnd::GetScrollPos(SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) const { return CWnd::SetScrollPos(SB_CTL, pos, redraw); }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) const {
        CWnd::SetScrollRange(SB_CTL, minPos, maxPos, redraw);
    }
    BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE) const { return CWnd::SetScrollInfo(SB_CTL, info, redraw); }
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const { return CWnd::GetScrollInfo(SB_CTL, info, mask); }
    void ShowScrollBar(BOOL show = TRUE) const { CWnd::ShowScrollBar(SB_CTL, show); }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) const { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
};

class CStatic : public CWnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// A tooltip window for the parent; each call below names a tool by its owner window plus id.
class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool of `id` over `rect` of `wnd`'s client area.
    BOOL AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT_PTR id);
    void UpdateTipText(const wchar_t* text, CWnd* wnd, UINT_PTR id) const;
    void DelTool(CWnd* wnd, UINT_PTR id) const;
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
    void Activate(BOOL activate) const { SendMessage(TTM_ACTIVATE, activate); }
    // For tools added without TTF_SUBCLASS, the owner passes its mouse messages here so the tip
    // can track the pointer.
    void RelayEvent(MSG* msg) const { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    // Setting a width limit makes tips wrap onto several lines; the previous width is returned.
    int SetMaxTipWidth(int width) const { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    // rect must be non-null; it replaces the tool's area and leaves its text unchanged.
    void SetToolRect(CWnd* wnd, UINT_PTR id, const RECT* rect) const;
};

// An image list, destroyed with its object.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Null until Create succeeds, and null again after DeleteImageList.
    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF maskColour);
    // Without a list the count is 0 and no call is made on a null handle.
    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    BOOL Draw(HDC dc, int image, POINT point, UINT style = ILD_NORMAL) const;
};
