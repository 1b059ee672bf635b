#include "Rename.h"

#include <cwchar>

#include "Dc.h"
#include "HookInput.h"
#include "HookLibrary.h"
#include "KeyCodes.h"
#include "KeyNames.h"
#include "Messages.h"
#include "StringFormat.h"

namespace {

// Held for the process; every editor's creation loads the library again.
tagHOOK_LIBRARY g_renameHooks;

const DWORD EDIT_STYLE = WS_CHILD | WS_BORDER | ES_NOHIDESEL | ES_AUTOHSCROLL;

}  // namespace

CString ClampNumberText(const CString& text, int minimum, int maximum) {
    long value = std::wcstol(text, nullptr, 10);
    if (value > maximum) return CString(FormatText(L"%d", maximum));
    if (value < minimum) return CString(FormatText(L"%d", minimum));
    return text;
}

BEGIN_MESSAGE_MAP(CRename, CDialog)
    ON_MESSAGE(WM_CREATE, &CRename::OnCreate)
    ON_MESSAGE(WM_PAINT, &CRename::OnPaint)
    ON_MESSAGE(WM_HOOK_INPUT, &CRename::OnHookInput)
    ON_MESSAGE(WM_DESTROY, &CRename::OnDestroy)
END_MESSAGE_MAP()

CRename::CRename() : CDialog(IDD_RENAME, nullptr) {
    RegisterDialogTemplate(IDD_RENAME, {WS_POPUP, 0, 127, 40, L"", 8, L"MS Shell Dlg"});
}

CRename::~CRename() {
    // The edit box loses the focus while the window goes: that must not end
    // the edit and post this (deleted) editor to the parent.
    m_editing = FALSE;
    DestroyWindow();  // while the edit box and its font still exist
}

LRESULT CRename::OnCreate(WPARAM, LPARAM) {
    if (Default() == -1) return -1;
    wchar_t folder[MAX_PATH];
    GetProgramFolder(folder, MAX_PATH);
    LoadHookLibrary(g_renameHooks, folder, L"Tapline_B");
    return 0;
}

LRESULT CRename::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    return 0;
}

void CRename::SetText(const wchar_t* text, int number) {
    if (m_text == text && m_number == number) return;
    m_text = text;
    m_number = number;
}

void CRename::DestroyEditBox() {
    if (m_editBox.IsWindow()) m_editBox.DestroyWindow();
    m_editFont.DeleteObject();
}

void CRename::BeginEdit() {
    DestroyEditBox();
    m_editFont.CreateFont(m_fontHeight, 0, 0, 0, m_fontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, m_fontFace);
    CRect client;
    GetClientRect(&client);
    DWORD style = EDIT_STYLE | (m_numberMode ? ES_NUMBER : 0);
    if (!m_editBox.CreateEx(0, L"Edit", L"", style, client, this, RENAME_EDIT_ID)) return;
    if (!m_numberMode) {
        g_renameHooks.InstallHook(m_hWnd);
        g_renameHooks.EnableHook(1);
    }
    m_editBox.SetFont(&m_editFont);
    m_editBox.SetWindowText(m_text);
    m_editBox.SetSel(0, -1);
    m_editBox.SendMessage(EM_SCROLLCARET);
    m_editBox.ShowWindow(SW_SHOW);
    if (m_textLimit) m_editBox.LimitText(m_textLimit);
    m_editBox.SetFocus();
    m_editing = TRUE;
}

void CRename::CloseEdit() {
    m_editing = FALSE;
    g_renameHooks.EnableHook(0);
    Invalidate();
}

void CRename::EndEdit() {
    CString text = m_editBox.IsWindow() ? m_editBox.GetWindowText() : m_text;
    CloseEdit();
    if (m_numberMode) text = ClampNumberText(text, m_minimum, m_maximum);
    SetText(text, 0);
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_RENAME_DONE, (WPARAM)this, 0);
}

void CRename::CancelEdit() { CloseEdit(); }

LRESULT CRename::OnHookInput(WPARAM wParam, LPARAM lParam) {
    // A report still queued when the edit ended must not change its result.
    if (!m_editing || !m_editBox.IsWindow()) return 0;
    // Enter and Esc end or cancel the edit: they are never the key captured.
    const CHookInput input(wParam, lParam);
    const int key = input.VirtualKey();
    if (!input.IsKey() || key == VK_RETURN || key == VK_ESCAPE) return 0;
    int keyCode = VirtualKeyToKeyCode(key);
    m_editBox.SetWindowText(GetKeyName(KeyCodeToVirtualKey(keyCode)).c_str());
    m_keyCode = (DWORD)keyCode;
    return 0;
}

LRESULT CRename::OnDestroy(WPARAM, LPARAM) {
    LRESULT result = Default();
    g_renameHooks.EnableHook(0);
    g_renameHooks.RemoveMouseHook();
    return result;
}

BEGIN_MESSAGE_MAP(CRename::CEditBox, CEdit)
    ON_MESSAGE(WM_KEYUP, &CRename::CEditBox::OnKeyUp)
    ON_MESSAGE(WM_CHAR, &CRename::CEditBox::OnChar)
    ON_MESSAGE(WM_KILLFOCUS, &CRename::CEditBox::OnKillFocus)
END_MESSAGE_MAP()

LRESULT CRename::CEditBox::OnKeyUp(WPARAM key, LPARAM) {
    if (key == VK_RETURN) {
        if (m_owner.m_editing) m_owner.EndEdit();
        return 0;
    }
    if (key == VK_ESCAPE) {
        if (m_owner.m_editing) m_owner.CancelEdit();
        return 0;
    }
    return Default();
}

LRESULT CRename::CEditBox::OnChar(WPARAM, LPARAM) {
    // While keys are captured the box shows only their names: the
    // characters they type would land beside the name.
    if (m_owner.m_editing && !m_owner.m_numberMode && g_renameHooks.pfnInstallHook) return 0;
    return Default();
}

// The box's own focus-loss handling does not run.
LRESULT CRename::CEditBox::OnKillFocus(WPARAM, LPARAM) {
    if (m_owner.m_editing) {
        g_renameHooks.EnableHook(0);
        m_owner.EndEdit();
    }
    return 0;
}
