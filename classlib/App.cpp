/*
 * Ties the one application object to the current module and drives it: the constructor registers
 * it, RunProgram calls InitInstance and then either Run's GetMessage loop or ExitInstance, and
 * each queued message goes through PreTranslateQueuedMessage before it is translated and
 * dispatched.
 */
#include "App.h"

#include "Module.h"
#include "Wnd.h"
#include "WndInternal.h"

CWinApp::CWinApp(const wchar_t* appName) : m_pszAppName(appName) {
    ModuleState& module = CurrentModule();
    m_hInstance = module.instance;
    module.app = this;
}

CWinApp::~CWinApp() {
    ModuleState& module = CurrentModule();
    // The module's slot is cleared only while it still points at this object, so an application
    // registered later keeps its registration.
    if (module.app == this) module.app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            m_exitCode = (int)msg.wParam;
            break;
        }
        // GetMessage gives -1 on error; the loop then ends without setting m_exitCode, which keeps
        // its earlier value.
        if (got == -1) break;
        if (!PreTranslateQueuedMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    if (!msg->hwnd) return FALSE;
    HWND last = m_pMainWnd ? m_pMainWnd->m_hWnd : ::GetActiveWindow();
    return CWnd::WalkPreTranslateTree(last, msg);
}

CWinApp* GetApp() { return CurrentModule().app; }

BOOL PreTranslateQueuedMessage(MSG* msg) {
    if (CWinApp* app = GetApp()) return app->PreTranslateMessage(msg);
    return msg->hwnd ? CWnd::WalkPreTranslateTree(::GetActiveWindow(), msg) : FALSE;
}

int RunProgram() {
    CWinApp* app = GetApp();
    if (!app) return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
