// Linkward's application object: one instance per session, a hidden service
// window, and the message loop until that window goes.
#pragma once
#include <windows.h>

#include "App.h"

class CHidWnd;

class CHidApp : public CWinAppEx {
public:
    CHidApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    HANDLE m_hMutex = nullptr;
    CHidWnd* m_pHidWnd = nullptr;
    BOOL m_bComStarted = FALSE;
};
