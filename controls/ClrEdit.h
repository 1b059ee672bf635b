// A single-line edit box in colours of its own: text on a solid background,
// '.' and '/' and a second '-' refused, and every key release told to the
// parent with WM_CLREDIT_KEYUP (wParam the virtual key).
#pragma once
#include <windows.h>

#include "Controls.h"
#include "GdiObjects.h"

class CClrEdit : public CEdit {
public:
    CClrEdit();
    ~CClrEdit() override;

    COLORREF m_textColour = 0xFFFFFF;
    COLORREF m_backgroundColour = 0x000000;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnReflectCtlColor(WPARAM dc, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnKeyUp(WPARAM key, LPARAM);

private:
    CBrush m_backgroundBrush;
    // Kept for the owner to select; the edit does not use it itself.
    CFont m_font;
};
