// The popup in which the user chooses what one key of the keyboard picture
// does: a single key, a macro (edited in place), a media or Windows function,
// or a program to launch. The page owns one, creates it once hidden and shows
// it per key slot; it edits a working copy of the slot's record that OK writes
// back to the slot.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "BitmapBtn.h"
#include "GdiObjects.h"
#include "MacroEditor.h"
#include "ProfileRecords.h"
#include "SteppedDialog.h"

class CBtnMenu;

// The dialog's modes, one per tab.
enum KEY_ASSIGN_MODE { KEY_MODE_SINGLE_KEY, KEY_MODE_MACRO, KEY_MODE_MEDIA, KEY_MODE_LAUNCH, KEY_MODE_COUNT };

class CKeyAssignmentDlg : public CSteppedDialog {
public:
    // The record of a key slot as the page holds it now; null when there is none.
    using KeyRecordLookup = std::function<tagKEY_SETTING*(int slot)>;

    CKeyAssignmentDlg();
    ~CKeyAssignmentDlg() override;

    // Creates the hidden popup from template 4001; WM_KEY_ASSIGNED and
    // WM_PAGE_ENABLE go to notifyWindow.
    BOOL Create(CWnd* parent, HWND notifyWindow) override;
    // The picture files its set-up loads, in that order (for decoding them ahead).
    static std::vector<std::wstring> SetUpPictures();
    // Where the key records are read when a key is opened and written at OK.
    void SetKeyRecords(KeyRecordLookup lookup) { m_keyRecords = std::move(lookup); }
    // The macro tab is offered only for the keys that may carry a macro.
    void EnableMacroTab(BOOL enable);
    // The slot's record becomes the working record that OK writes back to
    // the slot; the mode is chosen from it and the fields are filled.
    void EditKey(int slot);
    // Re-reads the fixed captions after a language change.
    void LoadCaptions();

    // What the dialog shows, for the page's tests and its own.
    int Mode() const { return m_nMode; }
    tagKEY_SETTING WorkingRecord() const { return m_working; }
    BOOL IsMediaMenuOpen() const { return m_pMediaMenu != nullptr; }
    const CMacroEditor& Editor() const { return m_editor; }
    const CBitmapBtn& Tab(int mode) const { return m_btnTabs[mode]; }
    const CBitmapBtn& OkButton() const { return m_btnOK; }
    const CBitmapBtn& CancelButton() const { return m_btnCancel; }
    const CBitmapBtn& ResetButton() const { return m_btnReset; }
    const CBitmapBtn& TitleLabel() const { return m_btnTitle; }
    const CBitmapBtn& MacroTitleLabel() const { return m_btnMacroTitle; }
    // The field of single-key, media and launch mode.
    const CBitmapBtn& CapturedKeyField() const { return m_btnCapturedKey; }
    const CBitmapBtn& MediaField() const { return m_btnMediaField; }
    const CBitmapBtn& LaunchField() const { return m_btnLaunchField; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A close request from outside the dialog's buttons ends like CANCEL.
    void OnCancel() override;
    void OnOK() override {}

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnHookInput(WPARAM wParam, LPARAM lParam);
    LRESULT OnSliderPos(WPARAM, LPARAM) { return 1; }

private:
    void AddSetUpSteps(CSetUpSteps& steps) override;
    void AddSkinSteps(CSetUpSteps& steps);
    // Chooses the mode from the working record and fills the fields.
    void ShowAssignment();
    void SetMode(BYTE mode);
    void CaptureSingleKey(const CHookInput& input);
    void ShowMediaMenu();
    // Destroys and deletes the open media menu; FALSE when none was open.
    BOOL CloseMediaMenu();
    // Macro mode: the selected macro's file into the editor and the record.
    void ShowSelectedMacro();
    // The selected macro into the record only; its name.
    std::wstring TakeSelectedMacro();
    void OnOkButton();
    void ResetFunction();
    // FALSE when the user cancelled the file dialog.
    BOOL ChooseProgram();
    void EmptyFields();
    void Leave();

    CMacroEditor m_editor;
    KeyRecordLookup m_keyRecords;
    int m_nSlot = -1;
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
};
