// A whole program on the class library: its application object creates a
// main window that closes itself; the exit code tells the test what ran.
#include "App.h"
#include "Wnd.h"

namespace {

class CProbeWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
    LRESULT OnCreate(WPARAM, LPARAM) {
        if (Default() == -1) return -1;
        SetTimer(65537, 10);  // ids above 0xFFFF are fine
        return 0;
    }
    LRESULT OnTimer(WPARAM id, LPARAM) {
        if (id == 65537) {
            KillTimer(id);
            PostMessage(WM_CLOSE);
        }
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_MESSAGE(WM_CREATE, &CProbeWnd::OnCreate)
    ON_MESSAGE(WM_TIMER, &CProbeWnd::OnTimer)
END_MESSAGE_MAP()

class CProbeApp : public CWinAppEx {
public:
    CProbeApp() : CWinAppEx(TRUE) {}
    CProbeWnd* wnd = nullptr;
    bool initialised = false;
    BOOL InitInstance() override {
        initialised = true;
        if (wcsstr(GetCommandLineW(), L"refuse")) return FALSE;
        wnd = new CProbeWnd;
        if (!wnd->CreateEx(0, nullptr, L"program probe", WS_POPUP, 1, 1, 1, 1, nullptr, nullptr)) return FALSE;
        m_pMainWnd = wnd;
        return TRUE;
    }
    int ExitInstance() override {
        bool windowGone = wnd && !wnd->m_hWnd;
        delete wnd;
        return (initialised ? 10 : 0) + (windowGone ? 1 : 0);
    }
};
CProbeApp theApp;

}  // namespace

PROGRAM_ENTRY_POINT()
