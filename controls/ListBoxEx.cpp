#include "ListBoxEx.h"

#include "Dc.h"
#include "Messages.h"

namespace {

const COLORREF GRID_COLOUR = 0x686868;
const UINT ROW_TEXT_FORMAT = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

}  // namespace

void SplitListRowText(const CString& text, CString& name, CString& value) {
    int gap = text.Find(L"  ");
    name = gap < 0 ? text : text.Left(gap);
    name.Trim();
    value.Empty();
    if (text.GetLength() > 12 && text.Left(2) != L"MS") {
        value = text.Right(10);
        value.Trim();
    }
}

BEGIN_MESSAGE_MAP(CListBoxEx, CListBox)
    ON_MESSAGE(WM_MOUSEMOVE, &CListBoxEx::OnMouseMove)
    ON_MESSAGE(WM_MOUSELEAVE, &CListBoxEx::OnMouseLeave)
    ON_MESSAGE(WM_REFLECT + WM_CTLCOLORLISTBOX, &CListBoxEx::OnReflectCtlColor)
    ON_MESSAGE(WM_ENABLE, &CListBoxEx::OnEnable)
    ON_MESSAGE(WM_KILLFOCUS, &CListBoxEx::OnKillFocus)
    ON_MESSAGE(WM_LBUTTONDBLCLK, &CListBoxEx::OnLButtonDblClk)
END_MESSAGE_MAP()

CListBoxEx::CListBoxEx() {
    m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 14, L"MyriadPro-Regular");
}

CListBoxEx::~CListBoxEx() {
    DestroyWindow();
    m_toolTip.DestroyWindow();
}

void CListBoxEx::PreSubclassWindow() {
    m_tracking = FALSE;
    m_rowHeight = 15;
    m_selectedTextColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_textColour = GetSysColor(COLOR_WINDOWTEXT);
    m_selectionColour = GetSysColor(COLOR_HIGHLIGHT);
    m_iconWidth = 13;
    m_iconHeight = 13;
    CListBox::PreSubclassWindow();
}

int CListBoxEx::AddItem(const wchar_t* text, UINT iconId) {
    int index = AddString(text);
    if (index != LB_ERR && index != LB_ERRSPACE) SetItemData(index, iconId);
    return index;
}

int CListBoxEx::InsertItem(const wchar_t* text, int index, UINT iconId) {
    int inserted = InsertString(index, text);
    if (inserted != LB_ERR && inserted != LB_ERRSPACE) SetItemData(inserted, iconId);
    return inserted;
}

void CListBoxEx::MeasureItem(MEASUREITEMSTRUCT* item) { item->itemHeight = m_rowHeight; }

void CListBoxEx::DrawRowText(CDC& dc, const RECT& row, const CString& text, DWORD_PTR iconId) const {
    if (!iconId) {
        CRect whole(row.left + 10, row.top, row.right, row.bottom);
        dc.DrawText(text, &whole, ROW_TEXT_FORMAT);
        return;
    }
    if (iconId != ICON_PLACEHOLDER) {
        if (CBitmap* icon = m_icons.Get((UINT)iconId)) {
            SIZE size = icon->GetSize();
            CDC source;
            source.CreateCompatibleDC(&dc);
            source.SelectObject(icon);
            dc.TransparentBlt(row.left + 5, row.top, m_iconWidth, m_iconHeight, source, 0, 0, size.cx, size.cy,
                              RGB(0, 0, 0));
        }
    }
    CString name, value;
    SplitListRowText(text, name, value);
    CRect nameRect(row.left + 30, row.top, row.left + 100, row.bottom);
    dc.DrawText(name, &nameRect, ROW_TEXT_FORMAT);
    CRect valueRect(row.left + 120, row.top, row.right, row.bottom);
    dc.DrawText(value, &valueRect, ROW_TEXT_FORMAT);
}

void CListBoxEx::DrawItem(DRAWITEMSTRUCT* item) {
    if ((int)item->itemID == -1) return;
    CPen gridPen(PS_SOLID, 1, GRID_COLOUR);
    CDC dc;
    dc.AttachBorrowed(item->hDC);
    const RECT& row = item->rcItem;
    BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected) {
        CBrush selection(m_selectionColour);
        dc.FillRect(&row, selection);
    } else if ((item->itemAction & ODA_SELECT) && m_backgroundBrush.GetSafeHandle()) {
        dc.FillRect(&row, m_backgroundBrush);
    }
    COLORREF colour = m_textColour;
    if (selected && (item->itemAction & ODA_FOCUS)) {
        colour = m_selectedTextColour;
        if (!(item->itemState & ODS_FOCUS)) {
            CBrush selection(m_selectionColour);
            dc.FillRect(&row, selection);
        }
    }
    if (item->itemState & ODS_DISABLED) colour = GetSysColor(COLOR_BTNSHADOW);
    dc.SetTextColor(colour);

    CString text;
    GetText((int)item->itemID, text);
    dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    DrawRowText(dc, row, text, item->itemData);

    // The grid sits at fixed client positions, whichever row is drawn.
    dc.SelectObject(&gridPen);
    for (int y = 14; y < 104; y += 15) {
        dc.MoveTo(row.left, y);
        dc.LineTo(row.right, y);
    }
}

void CListBoxEx::EnsureToolTip() {
    if (m_toolTip.IsWindow()) return;
    m_toolTip.Create(nullptr, TTS_ALWAYSTIP);
    m_toolTip.Activate(FALSE);
}

LRESULT CListBoxEx::OnMouseMove(WPARAM, LPARAM lParam) {
    LRESULT result = Default();
    if (!m_tracking) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
        m_tracking = TrackMouseEvent(&track);
    }
    BOOL outside = FALSE;
    UINT item = ItemFromPoint(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)), outside);
    int row = outside ? -1 : (int)item;
    if (row == m_hoverRow) {
        // The row may have been filled anew since (its event edited): the tip follows its text.
        if (row >= 0 && m_toolTip.GetToolCount() > 0) {
            CString text;
            GetText(row, text);
            if (text != m_tipText) SetTipText(text);
        }
        return result;
    }
    CRect rect;
    if (m_hoverRow >= 0 && GetItemRect(m_hoverRow, &rect) != LB_ERR) InvalidateRect(&rect);
    m_hoverRow = row;
    if (row < 0 || GetItemRect(row, &rect) == LB_ERR || rect.IsRectEmpty()) return result;
    CString text;
    GetText(row, text);
    EnsureToolTip();
    if (m_toolTip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    SetTipText(text);
    m_toolTip.Activate(TRUE);
    InvalidateRect(&rect);
    return result;
}

void CListBoxEx::SetTipText(const CString& text) {
    m_toolTip.UpdateTipText(text, this, 1);
    m_tipText = text;
}

LRESULT CListBoxEx::OnMouseLeave(WPARAM, LPARAM) {
    m_tracking = FALSE;
    return Default();
}

BOOL CListBoxEx::PreTranslateMessage(MSG* msg) {
    EnsureToolTip();
    m_toolTip.RelayEvent(msg);
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP: return TRUE;  // the list ignores the keyboard
    case WM_MOUSEWHEEL:
    case WM_NCLBUTTONDOWN:
    case WM_NCMOUSEMOVE:
        Invalidate();  // the grid is drawn again after scrolling
        break;
    default: break;
    }
    return CListBox::PreTranslateMessage(msg);
}

LRESULT CListBoxEx::OnReflectCtlColor(WPARAM, LPARAM) {
    if (!IsWindowEnabled()) {
        if (!m_disabledBrush.GetSafeHandle()) m_disabledBrush.CreateSolidBrush(GetSysColor(COLOR_INACTIVEBORDER));
        return (LRESULT)(HBRUSH)m_disabledBrush;
    }
    if (m_backgroundBrush.GetSafeHandle()) return (LRESULT)(HBRUSH)m_backgroundBrush;
    return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
}

LRESULT CListBoxEx::OnEnable(WPARAM, LPARAM) {
    LRESULT result = Default();
    Invalidate();
    return result;
}

LRESULT CListBoxEx::OnLButtonDblClk(WPARAM, LPARAM lParam) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_LIST_DBLCLK, GetCurSel(), lParam);
    return Default();
}
