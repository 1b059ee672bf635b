// The popup in which the user manages and edits the macro files. The page owns
// one, creates it once hidden and shows it from its MACRO button.
#pragma once
#include <string>
#include <vector>

#include "BitmapBtn.h"
#include "GdiObjects.h"
#include "MacroEditor.h"
#include "MacroFiles.h"
#include "SteppedDialog.h"

class CMacroDlg : public CSteppedDialog {
public:
    CMacroDlg();
    ~CMacroDlg() override;

    // Creates the hidden popup from template 4001; WM_PAGE_ENABLE goes to notifyWindow.
    BOOL Create(CWnd* parent, HWND notifyWindow) override;
    // The picture files its set-up loads, in that order (for decoding them ahead).
    static std::vector<std::wstring> SetUpPictures();
    // Loads the selected macro into the editor.
    void LoadMacro();
    // Re-reads the fixed captions after a language change.
    void LoadCaptions();

    // What the dialog shows, for the tests.
    const CMacroEditor& Editor() const { return m_editor; }
    // The macro the editor shows, as last loaded.
    std::wstring ShownMacro() const { return m_strMacroName; }
    const CBitmapBtn& OkButton() const { return m_btnOK; }
    const CBitmapBtn& CancelButton() const { return m_btnCancel; }
    const CBitmapBtn& ExitButton() const { return m_btnExit; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A close request from outside the dialog's buttons ends like CANCEL.
    void OnCancel() override;
    void OnOK() override;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnHookInput(WPARAM wParam, LPARAM lParam) { return m_editor.OnHookInput(CHookInput(wParam, lParam)); }
    LRESULT OnSliderPos(WPARAM, LPARAM) { return 1; }

private:
    void AddSetUpSteps(CSetUpSteps& steps) override;
    void AddSkinSteps(CSetUpSteps& steps);
    // Leaves the dialog: a running recording is stopped first.
    void Leave();

    CMacroEditor m_editor;
    HWND m_notifyWindow = nullptr;
    std::wstring m_strMacroName;
    CBitmap m_bmpBackground;
    CFont m_font;
    CBitmapBtn m_btnTitle, m_btnOK, m_btnCancel, m_btnExit;
};
