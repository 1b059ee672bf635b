// The question and warning box of the settings library: a modal skinned
// dialog with a title and a message from the language document and YES / NO
// (types up to 5) or OK (above 5) plus a close button. DoModal returns IDOK
// or IDCANCEL; Enter answers IDOK, Esc IDCANCEL. It opens centred over its
// owner's top-level window.
//
// A message longer than the skin's message rectangle holds makes the dialog
// taller, so that all of it reads; one that fits keeps the skin's size. The
// message is also the window text of a hidden child of id 0xFFFF lying over
// the message rectangle, as the platform's message boxes keep theirs: tools
// that read a box's text find it there.
#pragma once
#include <windows.h>

#include <string>

#include "BitmapBtn.h"
#include "Dialog.h"
#include "GdiObjects.h"
#include "MessageLayout.h"

// The settings library's empty popup template, shared with its key
// assignment and macro dialogs.
const UINT IDD_WARNING = 4001;
// Registers it; the library and the warning dialog both call this, so the
// template is the same whoever registers it first.
void RegisterEmptyPopupTemplate();

// The id of the hidden child that holds the message's text.
const int WARNING_TEXT_ID = 0xFFFF;

class CWarningDlg : public CDialog {
public:
    // The texts are kept and never shown.
    CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type);
    ~CWarningDlg() override;

    // The Strings.xml key of the type's message.
    static const wchar_t* MessageKey(int type);
    // Tells or asks this text in place of a key's (paragraphs separated by '\n').
    void SetMessageText(const std::wstring& text) { m_messageText = text; }

    // Where the message is drawn, in client coordinates: the skin's message
    // rectangle, made taller for a long message.
    RECT MessageRect() const { return m_messageRect; }
    // A paragraph of too many lines (a path deep in folders) was shortened
    // in its middle.
    bool MessageShortened() const { return m_layout.shortened; }

    BOOL OnInitDialog() override;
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
    std::wstring Message() const;
    void LayOutTheMessage();
    void Grow(int extra);

    CBitmap m_background;
    int m_type;
    const wchar_t* const m_messageKey;
    std::wstring m_messageText;
    CString m_textA, m_textB;
    RECT m_messageRect;
    MessageLayout m_layout;
};
