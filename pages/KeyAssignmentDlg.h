// The popup in which the user chooses what one key of the keyboard picture
// does. The page owns one, creates it once hidden and shows it per key.
#pragma once
#include "Dialog.h"
#include "ProfileRecords.h"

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
};
