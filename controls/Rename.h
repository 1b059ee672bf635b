// The small popup with which the macro editor changes one event in place:
// its delay typed as a number (number mode) or its key captured by pressing
// it (text mode, through the hook library Tapline_B beside the host
// program). Enter or a click elsewhere ends the edit and posts
// WM_RENAME_DONE (wParam the editor) to the parent; Esc cancels it.
#pragma once
#include <windows.h>

#include "Controls.h"
#include "Dialog.h"
#include "GdiObjects.h"

const UINT IDD_RENAME = 4013;
const UINT RENAME_EDIT_ID = 0x20011;

class CRename : public CDialog {
public:
    CRename();
    ~CRename() override;

    BOOL Create(CWnd* parent) { return CDialog::Create(IDD_RENAME, parent); }

    void SetText(const wchar_t* text, int number);
    CString GetText() const { return m_text; }
    void BeginEdit();
    void EndEdit();
    void CancelEdit();
    // The dialog manager's Enter and Esc do nothing: the edit box ends or
    // cancels the edit when the key is released.
    void OnOK() override {}
    void OnCancel() override {}

    BOOL m_editing = FALSE;
    DWORD m_keyCode = 0;
    int m_number = 0;
    CString m_text;
    int m_fontHeight = 14;
    int m_fontWeight = 500;
    CString m_fontFace = L"Tahoma";
    BOOL m_numberMode = FALSE;
    int m_textLimit = 0;
    int m_maximum = 0x7FFF;
    int m_minimum = 0;
    CFont m_editFont;
    // Routes its own keys and focus loss to the editor that owns it.
    class CEditBox : public CEdit {
    public:
        explicit CEditBox(CRename& owner) : m_owner(owner) {}

    protected:
        DECLARE_MESSAGE_MAP()
        LRESULT OnKeyUp(WPARAM key, LPARAM);
        LRESULT OnChar(WPARAM, LPARAM);
        LRESULT OnKillFocus(WPARAM, LPARAM);

    private:
        CRename& m_owner;
    };
    CEditBox m_editBox{*this};

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnHookInput(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM, LPARAM);

private:
    void DestroyEditBox();
    void CloseEdit();
};

// The number-mode result: the text's leading integer clamped to the range,
// written back only when it had to be corrected.
CString ClampNumberText(const CString& text, int minimum, int maximum);
