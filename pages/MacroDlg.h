// The popup in which the user manages and edits the macro files. The page owns
// one, creates it once hidden and shows it from its MACRO button.
#pragma once
#include "Dialog.h"

class CMacroDlg : public CDialog {
public:
    CMacroDlg();
    ~CMacroDlg() override;

    // Creates the hidden popup from template 4001; WM_PAGE_ENABLE goes to notifyWindow.
    virtual BOOL Create(CWnd* parent, HWND notifyWindow);
    // Loads the selected macro into the editor.
    void LoadMacro();
    // Re-reads the fixed captions after a language change.
    void LoadCaptions();
};
