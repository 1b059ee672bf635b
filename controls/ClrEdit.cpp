/*
 * Colours an edit control through reflected colour messages, filters typed characters before they
 * are dispatched, and forwards key releases to its parent.
 */
#include "ClrEdit.h"

#include "Messages.h"

BEGIN_MESSAGE_MAP(CClrEdit, CEdit)
    ON_MESSAGE(WM_REFLECT + WM_CTLCOLOREDIT, &CClrEdit::OnReflectCtlColor)
    ON_MESSAGE(WM_REFLECT + WM_CTLCOLORSTATIC, &CClrEdit::OnReflectCtlColor)
    ON_MESSAGE(WM_ERASEBKGND, &CClrEdit::OnEraseBkgnd)
    ON_MESSAGE(WM_KEYUP, &CClrEdit::OnKeyUp)
END_MESSAGE_MAP()

CClrEdit::CClrEdit() {
    m_font.CreateFont(12, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, FF_SWISS, L"Tahoma");
}

CClrEdit::~CClrEdit() { DestroyWindow(); }

LRESULT CClrEdit::OnReflectCtlColor(WPARAM dc, LPARAM) {
    // Made anew on every request so that a changed colour shows at once.
    m_backgroundBrush.DeleteObject();
    // The returned brush paints the background after this handler returns, so it is kept as a
    // member.
    m_backgroundBrush.CreateSolidBrush(m_backgroundColour);
    SetTextColor((HDC)dc, m_textColour);
    SetBkColor((HDC)dc, m_backgroundColour);
    return (LRESULT)(HBRUSH)m_backgroundBrush;
}

LRESULT CClrEdit::OnKeyUp(WPARAM key, LPARAM) {
    // Posted, not sent, so the parent handles it later while the edit's default processing runs
    // now.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLREDIT_KEYUP, key, 0);
    return Default();
}

BOOL CClrEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_CHAR && msg->hwnd == m_hWnd) {
        // Returning TRUE drops the character before dispatch. A '-' is refused whenever the text
        // already holds one, wherever it stands.
        if (msg->wParam == L'-' && GetWindowText().Find(L'-') >= 0) return TRUE;
        if (msg->wParam == L'.' || msg->wParam == L'/') return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
}
