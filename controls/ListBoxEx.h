// The owner-drawn list of the macro editors: one row per macro event with a
// small icon (the item data is the icon's bitmap resource id), the event's
// name and its value, a grid, a tooltip with the row's full text, no keyboard
// handling, and WM_LIST_DBLCLK to the parent on a double-click.
#pragma once
#include <windows.h>

#include "Controls.h"
#include "GdiObjects.h"
#include "IconCache.h"

class CListBoxEx : public CListBox {
public:
    CListBoxEx();
    ~CListBoxEx() override;

    // The item data of a row drawn without an icon but laid out as an icon row.
    static const DWORD_PTR ICON_PLACEHOLDER = 1;

    int AddItem(const wchar_t* text, UINT iconId);
    int InsertItem(const wchar_t* text, int index, UINT iconId);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

    int GetHoverRow() const { return m_hoverRow; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

    CFont m_font;
    short m_rowHeight = 15;
    COLORREF m_selectedTextColour = 0;
    COLORREF m_textColour = 0;
    COLORREF m_selectionColour = 0;
    int m_iconWidth = 13;
    int m_iconHeight = 13;
    CBrush m_backgroundBrush;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnMouseMove(WPARAM, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    LRESULT OnReflectCtlColor(WPARAM, LPARAM);
    LRESULT OnEnable(WPARAM, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM) { return 0; }
    LRESULT OnLButtonDblClk(WPARAM, LPARAM lParam);

private:
    void EnsureToolTip();
    void SetTipText(const CString& text);
    void DrawRowText(CDC& dc, const RECT& rowRect, const CString& text, DWORD_PTR iconId) const;

    CToolTipCtrl m_toolTip;
    CString m_tipText;  // what the tip of the hover row says
    int m_hoverRow = -1;
    BOOL m_tracking = FALSE;
    CBrush m_disabledBrush;
    mutable CIconCache m_icons;
};

// The two columns of an icon row: the name before the first pair of blanks
// and, for a text longer than 12 characters that does not begin with "MS",
// its last 10 characters; both trimmed.
void SplitListRowText(const CString& text, CString& name, CString& value);
