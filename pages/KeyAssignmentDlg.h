// The popup in which the user chooses what one key of the keyboard picture
// does: a single key, a macro (edited in place), a media or Windows function,
// or a program to launch. The page owns one, creates it once hidden and shows
// it per key; it edits a working copy of the key's record that OK copies back.
#pragma once
#include "BitmapBtn.h"
#include "Dialog.h"
#include "GdiObjects.h"
#include "MacroEditor.h"
#include "ProfileRecords.h"

class CBtnMenu;

// The dialog's modes, one per tab.
enum KEY_ASSIGN_MODE { KEY_MODE_SINGLE_KEY, KEY_MODE_MACRO, KEY_MODE_MEDIA, KEY_MODE_LAUNCH, KEY_MODE_COUNT };

class CKeyAssignmentDlg : public CDialog {
public:
    CKeyAssignmentDlg();
    ~CKeyAssignmentDlg() override;

    // Creates the hidden popup from template 4001; WM_KEY_ASSIGNED and
    // WM_PAGE_ENABLE go to notifyWindow.
    virtual BOOL Create(CWnd* parent, HWND notifyWindow);
    // The macro tab is offered only for the keys that may carry a macro.
    void EnableMacroTab(BOOL enable);
    // The page's record of the key to edit (not owned); its contents become the
    // working record that OK copies back.
    void SetKeyRecord(tagKEY_SETTING* target);
    // Chooses the mode from the working record and fills the fields.
    void ShowAssignment();
    // Re-reads the fixed captions after a language change.
    void LoadCaptions();

    void SetMode(BYTE mode);
    void CaptureSingleKey(const CHookInput& input);
    void ShowMediaMenu();
    // Destroys and deletes the open media menu; FALSE when none was open.
    BOOL CloseMediaMenu();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A close request from outside the dialog's buttons ends like CANCEL.
    void OnCancel() override;
    void OnOK() override {}

    CMacroEditor m_editor;
    tagKEY_SETTING* m_pTarget = nullptr;
    tagKEY_SETTING m_working{};
    HWND m_notifyWindow = nullptr;
    int m_nMode = KEY_MODE_SINGLE_KEY;
    BOOL m_bHasLastHookReport = FALSE;
    WPARAM m_lastHookWParam = 0;
    LPARAM m_lastHookLParam = 0;
    CBtnMenu* m_pMediaMenu = nullptr;
    // The macro whose events the editor holds in this opening; -1 none yet.
    int m_nShownMacro = -1;

    CBitmap m_bmpBackground;
    CFont m_font;
    CBitmapBtn m_btnTitle, m_btnMacroTitle, m_btnOK, m_btnCancel;
    CBitmapBtn m_btnTabs[KEY_MODE_COUNT];
    CBitmapBtn m_btnReset, m_btnCapturedKey, m_btnMediaField, m_btnLaunchField;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnHookInput(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderPos(WPARAM, LPARAM) { return 1; }

private:
    void InitSkin();
    // Macro mode: the selected macro's file into the editor and the record.
    void ShowSelectedMacro();
    // The selected macro into the record only; its name.
    std::wstring TakeSelectedMacro();
    void StopRecording();
    void OnOkButton();
    void ResetFunction();
    // FALSE when the user cancelled the file dialog.
    BOOL ChooseProgram();
    void EmptyFields();
    void Leave();
};
