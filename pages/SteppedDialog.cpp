#include "SteppedDialog.h"

BOOL CSteppedDialog::CreateInSteps(CWnd* parent, HWND notifyWindow) {
    m_bInSteps = true;
    const BOOL made = Create(parent, notifyWindow);
    m_bInSteps = false;
    return made;
}

BOOL CSteppedDialog::SetUp() {
    if (m_bInSteps) {
        AddSetUpSteps(m_setUp);
        return FALSE;
    }
    CSetUpSteps now;
    AddSetUpSteps(now);
    now.RunAll();
    return TRUE;
}

bool CSteppedDialog::ContinueSetUp(double milliseconds) {
    // Nothing is made on a window that is gone.
    if (!IsWindow()) m_setUp.Drop();
    return m_setUp.RunFor(milliseconds);
}
