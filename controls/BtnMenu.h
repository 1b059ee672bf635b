// The skinned drop-down list of the pages: a modeless popup whose background
// is a skin image fitted to the menu's height, one CBitmapListBtn per visible
// row cut out of it, and a skinned scroll bar when there are more items than
// rows. Its shape is the mask's, or else the picture's rectangle: the 18
// columns its window has beyond the picture are no part of it. A click on a
// row posts the notification message to the owner with wParam = item index
// << 16 and lParam = item code << 16. The menu never closes itself.
#pragma once
#include <windows.h>

#include "ButtonVariants.h"
#include "Collections.h"
#include "Dialog.h"
#include "GdiObjects.h"
#include "SkinScrollBar.h"

const UINT IDD_BTNMENU = 4002;
const UINT IDB_MENU_SCROLLBAR = 4004;

struct BMPMENUINFO {
    wchar_t szText[260];  // empty: the row stays hidden
    BYTE bHasSubList;
    BYTE bSubListOpen;
    BYTE bEnabled;  // 0 draws the caption grey
    int nCode;      // reported with the choice
    int nIcon;      // bitmap resource drawn at the row's left, 0 for none
    CArray<BMPMENUINFO>* pSubList;
};

// Fits an image to a new height keeping `edge` rows at the top and bottom
// (the middle band repeated when it grows); see CBtnMenu::OnInitDialog.
void FitMenuImage(CBitmap& image, int height, int edge);

class CBtnMenu : public CDialog {
public:
    explicit CBtnMenu(CWnd* owner);
    ~CBtnMenu() override;

    static const UINT SCROLLBAR_ID = 101;

    // Modeless, with the owner (or the given window) as parent; shown by its set-up.
    BOOL Create(CWnd* parent = nullptr) { return CDialog::Create(IDD_BTNMENU, parent ? parent : m_pOwner); }
    void AddItem(const wchar_t* text, int code, int icon, BOOL enabled);
    void SetImages(const wchar_t* normal, const wchar_t* over, const wchar_t* down, const wchar_t* disabled,
                   const wchar_t* mask, BOOL cutAtOrigin);
    void SetFontName(const wchar_t* face) { m_strFontFace = face; }
    void ShowMenu(int command) { ShowWindow(command); }

    int GetItemCount() const { return m_items.GetSize(); }
    int GetTopItem() const { return m_nTopItem; }
    CBitmapListBtn* GetRow(int row) { return m_pRows && row >= 0 && row < m_nRowCount ? &m_pRows[row] : nullptr; }
    CSkinScrollBar& GetScrollBar() { return m_scrollBar; }
    BOOL IsScrollBarShown() const { return m_bScrollShown; }

    // Filled by the owner between construction and creation.
    int m_nVisibleRows = -1;
    int m_nRowHeight = -1;
    int m_nX = 0;
    int m_nY = 0;
    int m_nAlign = 1;
    int m_nTextMargin = 0;
    UINT m_nNotifyMessage;
    int m_nScrollBitmap = IDB_MENU_SCROLLBAR;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnMouseMove(WPARAM, LPARAM) { return Default(); }
    LRESULT OnVScroll(WPARAM wParam, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM) { return Default(); }

private:
    void FillRows(int position);
    void ShowScrollBar(BOOL show);
    void SetScrollRange(BOOL redraw);
    void DestroyRows();

    int m_nTopItem = 0;
    BYTE m_bCutAtOrigin = 0;
    CBitmapListBtn* m_pRows = nullptr;
    int m_nRowCount = 0;
    CSkinScrollBar m_scrollBar;
    BOOL m_bScrollShown = FALSE;
    CString m_strFontFace;
    CBitmap m_bmpNormal, m_bmpOver, m_bmpDown, m_bmpDisabled;
    CBitmap m_bmpMask;
    CBitmap m_bmpScroll;
    int m_nRowWidth = 0;
    int m_nRowHeightInUse = 0;
    CWnd* m_pOwner;
    CArray<BMPMENUINFO> m_items;
};
