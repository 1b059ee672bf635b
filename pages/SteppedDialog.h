// A skinned dialog whose set-up (its controls made from the skin, and their
// first state) is a list of short steps. Create makes it whole, the set-up
// run in the dialog's initialisation. CreateInSteps makes only the window,
// hidden, and leaves the set-up to ContinueSetUp, a little at a time while
// the page is idle, or to FinishSetUp at once when the dialog is needed.
#pragma once
#include "Dialog.h"
#include "SetUpSteps.h"

class CSteppedDialog : public CDialog {
public:
    using CDialog::CDialog;

    // Creates the window from the dialog's template; its notices go to notifyWindow.
    virtual BOOL Create(CWnd* parent, HWND notifyWindow) = 0;
    BOOL CreateInSteps(CWnd* parent, HWND notifyWindow);
    // Runs set-up steps for about that long; true when the set-up is done.
    bool ContinueSetUp(double milliseconds);
    void FinishSetUp() { ContinueSetUp(-1); }
    // Steps of the set-up still wait to run.
    bool IsSettingUp() const { return !m_setUp.IsDone(); }

protected:
    // The set-up, in its order, each step short.
    virtual void AddSetUpSteps(CSetUpSteps& steps) = 0;
    // OnInitDialog's last step and result: the whole set-up now (TRUE: the
    // dialog manager gives the focus to the first control), or its steps kept
    // for later (FALSE: a dialog made ahead, hidden, takes no focus).
    BOOL SetUp();

private:
    CSetUpSteps m_setUp;
    bool m_bInSteps = false;
};
