/*
 * Creates the system controls by passing their window class names to CWnd::CreateEx with WS_CHILD
 * added, and wraps their messages. Owner-draw requests arrive through message-map entries at
 * WM_REFLECT plus WM_DRAWITEM or WM_MEASUREITEM and reach the virtual DrawItem and MeasureItem,
 * whose base versions do nothing. Tooltip calls build a TOOLINFOW from the owner window and id.
 * CImageList holds one image list handle and destroys any earlier one before creating another.
 */
#include "Controls.h"

#include "GdiObjects.h"

BEGIN_MESSAGE_MAP(CButton, CWnd)
    ON_MESSAGE(WM_REFLECT + WM_DRAWITEM, &CButton::OnReflectDrawItem)
END_MESSAGE_MAP()

BOOL CButton::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, L"Button", caption, style | WS_CHILD, rect, parent, id);
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

LRESULT CButton::OnReflectDrawItem(WPARAM, LPARAM lParam) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, L"Edit", L"", style | WS_CHILD, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) const {
    SendMessage(EM_SETSEL, start, end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD first = 0, last = 0;
    // EM_GETSEL writes DWORD values through both pointers; they are read into DWORDs, then
    // narrowed to int.
    SendMessage(EM_GETSEL, (WPARAM)&first, (LPARAM)&last);
    start = (int)first;
    end = (int)last;
}

BEGIN_MESSAGE_MAP(CListBox, CWnd)
    ON_MESSAGE(WM_REFLECT + WM_DRAWITEM, &CListBox::OnReflectDrawItem)
    ON_MESSAGE(WM_REFLECT + WM_MEASUREITEM, &CListBox::OnReflectMeasureItem)
END_MESSAGE_MAP()

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, L"ListBox", L"", style | WS_CHILD, rect, parent, id);
}

int CListBox::GetText(int index, CString& text) const {
    int length = GetTextLen(index);
    // An invalid index empties text and returns LB_ERR without asking for a buffer.
    if (length == LB_ERR) {
        text.Empty();
        return LB_ERR;
    }
    // LB_GETTEXTLEN excludes the terminator, so the buffer gets length + 1.
    int copied = (int)SendMessage(LB_GETTEXT, index, (LPARAM)text.GetBuffer(length + 1));
    // The count LB_GETTEXT returns sets the final length; a failure leaves the text empty.
    text.ReleaseBuffer(copied == LB_ERR ? 0 : copied);
    return copied;
}

UINT CListBox::ItemFromPoint(POINT point, BOOL& outside) const {
    // LB_ITEMFROMPOINT packs the nearest item's index in the low word and sets a nonzero high word
    // when the point lies outside the items.
    DWORD result = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    outside = HIWORD(result) != 0;
    return LOWORD(result);
}

void CListBox::DrawItem(DRAWITEMSTRUCT*) {}
void CListBox::MeasureItem(MEASUREITEMSTRUCT*) {}

LRESULT CListBox::OnReflectDrawItem(WPARAM, LPARAM lParam) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
}

LRESULT CListBox::OnReflectMeasureItem(WPARAM, LPARAM lParam) {
    MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    return TRUE;
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, L"ScrollBar", L"", style | WS_CHILD, rect, parent, id);
}

BOOL CStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, L"Static", text, style | WS_CHILD, rect, parent, id);
}

namespace {

// Only the size, owner and id are filled, which is enough to name an existing tool for the update,
// delete and new-rect messages; all other fields stay zero.
TOOLINFOW ToolInfo(HWND owner, UINT_PTR id) {
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = owner;
    info.uId = id;
    return info;
}

}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    // A topmost popup with TTS_NOPREFIX, so ampersands in tip text are shown as they are.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | style, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const wchar_t* text, const RECT* rect, UINT_PTR id) {
    TOOLINFOW info = ToolInfo(wnd ? wnd->m_hWnd : nullptr, id);
    // TTF_SUBCLASS lets the tooltip watch the owner's mouse messages itself, so this tool needs no
    // RelayEvent.
    info.uFlags = TTF_SUBCLASS;
    // A null text makes the tooltip ask its owner for the text through LPSTR_TEXTCALLBACKW.
    info.lpszText = const_cast<wchar_t*>(text ? text : LPSTR_TEXTCALLBACKW);
    if (rect) info.rect = *rect;
    else if (wnd) ::GetClientRect(wnd->m_hWnd, &info.rect);
    return (BOOL)SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&info);
}

void CToolTipCtrl::UpdateTipText(const wchar_t* text, CWnd* wnd, UINT_PTR id) const {
    TOOLINFOW info = ToolInfo(wnd ? wnd->m_hWnd : nullptr, id);
    info.lpszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&info);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) const {
    TOOLINFOW info = ToolInfo(wnd ? wnd->m_hWnd : nullptr, id);
    SendMessage(TTM_DELTOOLW, 0, (LPARAM)&info);
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, const RECT* rect) const {
    TOOLINFOW info = ToolInfo(wnd ? wnd->m_hWnd : nullptr, id);
    info.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, (LPARAM)&info);
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // Any earlier list is destroyed first, so the object holds at most one list.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    BOOL done = TRUE;
    if (m_hImageList) done = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return done;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
    return ImageList_Add(m_hImageList, bitmap ? (HBITMAP)*bitmap : nullptr, mask ? (HBITMAP)*mask : nullptr);
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColour) {
    return ImageList_AddMasked(m_hImageList, bitmap ? (HBITMAP)*bitmap : nullptr, maskColour);
}

BOOL CImageList::Draw(HDC dc, int image, POINT point, UINT style) const {
    return ImageList_Draw(m_hImageList, image, dc, point.x, point.y, style);
}
