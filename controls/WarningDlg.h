// The question and warning box of the settings library: a modal skinned
// dialog with a title and a message from the language document and YES / NO
// (types up to 5) or OK (above 5) plus a close button. DoModal returns IDOK
// or IDCANCEL; Enter answers IDOK, Esc IDCANCEL.
#pragma once
#include <windows.h>

#include "BitmapBtn.h"
#include "Dialog.h"
#include "GdiObjects.h"

// The settings library's empty popup template, shared with its key
// assignment and macro dialogs.
const UINT IDD_WARNING = 4001;
// Registers it; the library and the warning dialog both call this, so the
// template is the same whoever registers it first.
void RegisterEmptyPopupTemplate();

class CWarningDlg : public CDialog {
public:
    // The texts are kept and never shown.
    CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type);
    ~CWarningDlg() override;

    // The Strings.xml key of the type's message.
    static const wchar_t* MessageKey(int type);
    // Asks with another message of the section, in the type's look and buttons.
    void SetMessageKey(const wchar_t* key) { m_messageKey = key; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CBitmapBtn m_firstButton;
    CBitmapBtn m_secondButton;
    CBitmapBtn m_closeButton;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnDestroy(WPARAM, LPARAM) { return Default(); }
    LRESULT OnLButtonDown(WPARAM, LPARAM lParam);

private:
    CBitmap m_background;
    int m_type;
    const wchar_t* m_messageKey;
    CString m_textA, m_textB;
};
