// Shellward's application object: one instance at a time, the frame run
// modally, and the program ends when the frame ends.
#pragma once
#include "App.h"

class CShellwardApp : public CWinAppEx {
public:
    CShellwardApp() : CWinAppEx(TRUE) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    HANDLE m_hMutex = nullptr;
    bool m_bOleStarted = false;
};
