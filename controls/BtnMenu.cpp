/*
 * Builds and runs a skinned popup list. FitMenuImage resizes each skin image to the menu's height.
 * OnInitDialog then uses the fitted images to create one owner-drawn row per visible line and a
 * skin scroll bar. Items and images must be set before creation, because OnInitDialog fixes the
 * row geometry that FillRows, ShowScrollBar and OnVScroll rely on. FillRows maps the items from
 * m_nTopItem onward onto the fixed rows, so scrolling only changes that start and refills. A row
 * click is turned back into an item index and posted to the owner.
 */
#include "BtnMenu.h"

#include <algorithm>
#include <cwchar>

#include "Dc.h"
#include "ImageHelpers.h"
#include "Messages.h"

// Keeps `edge` rows at the top and bottom and fills between them. Growing example: h 120, edge 24,
// height 192 gives a band of 72 repeated twice, at rows 24 and 96; the last 96 source rows are
// then laid at 96..191, so the bottom edge ends exactly at the new height. Shrinking example: h
// 100, edge 20, height 60 copies the first 60 rows, then overwrites rows 40..59 with source rows
// 80..99. An edge not below the new height keeps half the height from each end instead. Zero sizes
// or a failed DIB leave the image unchanged.
void FitMenuImage(CBitmap& image, int height, int edge) {
    SIZE size = image.GetSize();
    const int w = size.cx, h = size.cy;
    if (w <= 0 || h <= 0 || height <= 0) return;
    CBitmap fitted;
    if (!fitted.Attach(CreateDib32(w, height))) return;
    {
        CDC source, target;
        source.CreateCompatibleDC((HDC) nullptr);
        target.CreateCompatibleDC((HDC) nullptr);
        source.SelectObject(&image);
        target.SelectObject(&fitted);
        if (height < h) {
            int bottom = edge < height ? edge : height / 2;
            target.BitBlt(0, 0, w, height, source, 0, 0);
            target.BitBlt(0, height - bottom, w, bottom, source, 0, h - bottom);
        } else {
            target.BitBlt(0, 0, w, h, source, 0, 0);
            int band = h - 2 * edge;
            // A band of no rows cannot be repeated (and would divide by zero).
            if (band > 0) {
                int repeats = (height + edge - h) / band + 1;
                for (int i = 0; i < repeats; ++i) target.BitBlt(0, edge + i * band, w, band, source, 0, edge);
            }
            target.BitBlt(0, std::max(height + edge - h, edge), w, h - edge, source, 0, edge);
        }
    }
    // The fitted DIB's handle moves into `image`, so `fitted` has nothing left to free.
    image.DeleteObject();
    image.Attach(fitted.Detach());
}

BEGIN_MESSAGE_MAP(CBtnMenu, CDialog)
    ON_MESSAGE(WM_PAINT, &CBtnMenu::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CBtnMenu::OnEraseBkgnd)
    ON_MESSAGE(WM_MOUSEMOVE, &CBtnMenu::OnMouseMove)
    ON_MESSAGE(WM_VSCROLL, &CBtnMenu::OnVScroll)
    ON_MESSAGE(WM_DESTROY, &CBtnMenu::OnDestroy)
    ON_MESSAGE(WM_MOUSEWHEEL, &CBtnMenu::OnMouseWheel)
END_MESSAGE_MAP()

CBtnMenu::CBtnMenu(CWnd* owner) : CDialog(IDD_BTNMENU, owner), m_nNotifyMessage(WM_BTNMENU_SELECT), m_pOwner(owner) {
    RegisterDialogTemplate(IDD_BTNMENU, {WS_POPUP, 0, 100, 80, L"", 8, L"MS Shell Dlg"});
}

CBtnMenu::~CBtnMenu() {
    DestroyWindow();
    DestroyRows();
}

void CBtnMenu::AddItem(const wchar_t* text, int code, int icon, BOOL enabled) {
    BMPMENUINFO item{};
    // item{} zero-fills, so copying at most 259 characters leaves the terminator in place. A null
    // text gives an empty caption and so a hidden row.
    if (text) wcsncpy(item.szText, text, 259);
    item.bEnabled = enabled ? 1 : 0;
    item.nCode = code;
    item.nIcon = icon;
    m_items.Add(item);
}

void CBtnMenu::SetImages(const wchar_t* normal, const wchar_t* over, const wchar_t* down, const wchar_t* disabled,
                         const wchar_t* mask, BOOL cutAtOrigin) {
    LoadImageFile(normal, &m_bmpNormal);
    LoadImageFile(over, &m_bmpOver);
    LoadImageFile(down, &m_bmpDown);
    LoadImageFile(disabled, &m_bmpDisabled);
    // With no mask, OnInitDialog clips the window to the picture's rectangle.
    if (mask && *mask) LoadImageFile(mask, &m_bmpMask);
    m_bCutAtOrigin = cutAtOrigin ? 1 : 0;
}

BOOL CBtnMenu::OnInitDialog() {
    CDialog::OnInitDialog();
    SIZE image = m_bmpNormal.GetSize();
    const int w = image.cx, h = image.cy;
    // A row height of -1 means the picture's full height. Visible rows of -1 means one per item,
    // and fewer items than requested rows also shrink it: 3 items with 4 rows requested gives 3,
    // while 10 items keep 4.
    if (m_nRowHeight == -1) m_nRowHeight = h;
    const int count = m_items.GetSize();
    if (m_nVisibleRows == -1 || (count != 0 && count < m_nVisibleRows)) m_nVisibleRows = count;
    const int height = m_nVisibleRows * m_nRowHeight;
    if (height != h) {
        for (CBitmap* look : {&m_bmpNormal, &m_bmpOver, &m_bmpDown, &m_bmpDisabled})
            FitMenuImage(*look, height, m_nRowHeight);
    }
    m_nRowWidth = w;
    m_nRowHeightInUse = m_nRowHeight;

    DestroyRows();
    m_nRowCount = std::max(m_nVisibleRows, 0);
    m_pRows = m_nRowCount ? new CBitmapListBtn[m_nRowCount] : nullptr;
    for (int i = 0; i < m_nRowCount; ++i) {
        CRect place(0, i * m_nRowHeight, w, (i + 1) * m_nRowHeight);
        CBitmapListBtn& row = m_pRows[i];
        row.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, this, 0);
        // With cutAtOrigin every row shows the top row-height strip of the images; otherwise each
        // row shows the strip at its own position in the fitted image.
        CRect cut = m_bCutAtOrigin ? CRect(0, 0, w, m_nRowHeight) : place;
        row.SetStateImages(&m_bmpNormal, &m_bmpOver, &m_bmpDown, &m_bmpDisabled, cut.left, cut.top, cut.right,
                           cut.bottom);
        if (!m_strFontFace.IsEmpty()) row.m_strFontFace = m_strFontFace;
        row.m_nAlign = m_nAlign;
    }

    SetWindowPos(HWND_TOP, m_nX, m_nY, w + 18, height, SWP_SHOWWINDOW);

    // The window is 18 columns wider than the picture. A mask shapes it; without
    // one the menu is the picture alone, as a mask as wide as the picture makes it.
    HRGN region = nullptr;
    if (m_bmpMask.GetSafeHandle()) {
        if (m_bmpMask.GetSize().cy != height) FitMenuImage(m_bmpMask, height, m_nRowHeight);
        region = BitmapToRegion(m_bmpMask);  // none: the window stays rectangular
    } else if (w > 0) {
        region = CreateRectRgn(0, 0, w, height);
    }
    // After a successful SetWindowRgn the system owns the region, so only a refused region is
    // deleted here.
    if (region && !SetWindowRgn(region, TRUE)) DeleteObject(region);

    // The bar is 12 wide and is moved to the picture's right edge, over the rows' last 12 columns.
    // ShowScrollBar narrows the rows by that much while it shows.
    m_scrollBar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | SBS_VERT, CRect(0, 0, 12, height), this, SCROLLBAR_ID);
    m_bmpScroll.DeleteObject();
    m_bmpScroll.LoadBitmap(m_nScrollBitmap);
    m_scrollBar.SetBitmap(m_bmpScroll);
    SetScrollRange(FALSE);
    CRect bar;
    m_scrollBar.GetWindowRect(&bar);
    m_scrollBar.MoveWindow(w - 12, 0, bar.Width(), bar.Height());
    if (count > m_nVisibleRows) {
        SetScrollRange(TRUE);
        ShowScrollBar(TRUE);
    } else {
        ShowScrollBar(FALSE);
    }
    FillRows(0);
    return TRUE;
}

void CBtnMenu::SetScrollRange(BOOL redraw) {
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE};
    info.nMin = 0;
    info.nMax = std::max(m_items.GetSize() - 1, 0);
    info.nPage = (UINT)std::max(m_nVisibleRows, 0);
    m_scrollBar.SetScrollInfo(&info, redraw);
}

void CBtnMenu::ShowScrollBar(BOOL show) {
    m_bScrollShown = show ? 1 : 0;
    m_scrollBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
    // Uses the row width and height stored by OnInitDialog, so it runs only after it.
    int width = show ? m_nRowWidth - 12 : m_nRowWidth;
    for (int i = 0; i < m_nRowCount; ++i)
        m_pRows[i].SetWindowPos(nullptr, 0, 0, width, m_nRowHeightInUse, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBtnMenu::FillRows(int position) {
    const int count = m_items.GetSize();
    // The start is clamped to 0..count-rows. For example, 10 items and 4 rows turn 8 into 6, and
    // any start becomes 0 when there are fewer items than rows.
    if (position < 0 || count < m_nVisibleRows) position = 0;
    position = std::max(0, std::min(position, count - m_nVisibleRows));
    m_nTopItem = position;
    for (int r = 0; r < m_nRowCount; ++r) {
        BMPMENUINFO item{};
        if (position + r < count) item = m_items[position + r];
        CBitmapListBtn& row = m_pRows[r];
        row.ShowWindow(item.szText[0] ? SW_SHOW : SW_HIDE);
        row.SetItem(item.szText, m_nTextMargin);
        row.m_nIcon = (UINT)item.nIcon;
        row.m_nIconX = 0;
        row.m_nIconY = 2;
        COLORREF colour = item.bEnabled ? 0x000000 : 0xC0C0C0;
        row.m_crTextNormal = colour;
        row.m_crTextHover = colour;
        row.Invalidate(FALSE);
    }
}

// For a child notification, lParam is the control's window, which identifies the row. Its item is
// the top item plus the row: top 3 and row 1 report item 4, sent as wParam 0x40000.
BOOL CBtnMenu::OnCommand(WPARAM wParam, LPARAM lParam) {
    for (int r = 0; r < m_nRowCount; ++r) {
        if ((HWND)lParam != m_pRows[r].m_hWnd) continue;
        int index = m_nTopItem + r;
        if (index < m_items.GetSize()) {
            CWnd* target = m_pOwner ? m_pOwner : GetParent();
            if (target) target->PostMessage(m_nNotifyMessage, (WPARAM)index << 16, (LPARAM)m_items[index].nCode << 16);
        }
        break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CBtnMenu::OnVScroll(WPARAM wParam, LPARAM) {
    SCROLLINFO info{sizeof(info), SIF_PAGE};
    m_scrollBar.GetScrollInfo(&info, SIF_PAGE);
    const int page = (int)info.nPage, count = m_items.GetSize();
    int p = m_nTopItem;
    // Each case only proposes a start and FillRows clamps it, so SB_BOTTOM's count ends as count
    // minus rows. With 10 items and a page of 4, page down from 5 gives min(9, 6) = 6.
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        if (p > 0) p -= 1;
        break;
    case SB_LINEDOWN:
        if (p < count - page) p += 1;
        break;
    case SB_PAGEUP:
        if (p > 0) p = std::max(p - page, 0);
        break;
    case SB_PAGEDOWN:
        if (p < count) p = std::min(p + page, count - page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = (short)HIWORD(wParam); break;
    case SB_TOP: p = 0; break;
    case SB_BOTTOM: p = count; break;
    default: break;
    }
    FillRows(p);
    // The bar takes the clamped start FillRows stored, not p.
    SCROLLINFO position{sizeof(position), SIF_POS};
    position.nPos = m_nTopItem;
    m_scrollBar.SetScrollInfo(&position, TRUE);
    return 0;
}

LRESULT CBtnMenu::OnPaint(WPARAM, LPARAM) {
    // The paint DC is taken before the early return, so the update region is validated even with
    // no picture.
    CPaintDC dc(this);
    if (!m_bmpNormal.GetSafeHandle()) return 0;
    CRect client;
    GetClientRect(&client);
    SIZE size = m_bmpNormal.GetSize();
    CDC source;
    source.CreateCompatibleDC(&dc);
    source.SelectObject(&m_bmpNormal);
    dc.BitBlt(0, 0, std::min<int>(size.cx, client.Width()), client.Height(), source, 0, 0);
    return 0;
}

void CBtnMenu::DestroyRows() {
    delete[] m_pRows;  // each row destroys its window
    m_pRows = nullptr;
    m_nRowCount = 0;
}

LRESULT CBtnMenu::OnDestroy(WPARAM, LPARAM) {
    // Rows and items go with the window, so a menu created again needs its items added anew.
    DestroyRows();
    m_items.RemoveAll();
    return Default();
}
