#include "ShellwardApp.h"

#include <ole2.h>

#include "Dialog.h"
#include "FrameGlobals.h"
#include "ShellwardDlg.h"
#include "StartupTrace.h"

namespace {

const wchar_t kMutexName[] = L"Orvek RT-P52 Keyboard_Shellward";

}  // namespace

BOOL CShellwardApp::InitInstance() {
    StartupMark("process and libraries");
    CWinAppEx::InitInstance();
    m_bOleStarted = SUCCEEDED(OleInitialize(nullptr));
    StartupMark("OLE");

    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    // A second instance ends silently; so does one whose mutex cannot be made
    // (the name is held with rights this one lacks, or by another kind of object).
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex) CloseHandle(mutex);
        return FALSE;
    }
    m_hMutex = mutex;

    RegisterFrameTemplates();
    SetBaseFolder(GetProgramFolder());           // before any skinned button exists
    CShellwardDlg* frame = new CShellwardDlg();  // reads the device list
    m_pMainWnd = frame;
    frame->DoModal();
    m_pMainWnd = nullptr;
    delete frame;  // records ExitDeviceName
    return FALSE;
}

int CShellwardApp::ExitInstance() {
    if (m_hMutex) {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    if (m_bOleStarted) OleUninitialize();
    m_bOleStarted = false;
    return CWinAppEx::ExitInstance();
}

BOOL CShellwardApp::PreTranslateMessage(MSG* msg) {
    if (CWinAppEx::PreTranslateMessage(msg)) return TRUE;
    // A message for a window outside the frame still reaches the frame's
    // pre-translation, and so the library's, which sees every queued message.
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd) return FALSE;
    HWND top = msg->hwnd ? ::GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
    if (top == m_pMainWnd->m_hWnd) return FALSE;
    HWND owner = top;
    while (owner && owner != m_pMainWnd->m_hWnd) owner = ::GetWindow(owner, GW_OWNER);
    if (owner == m_pMainWnd->m_hWnd) return FALSE;  // already walked through the frame
    return m_pMainWnd->PreTranslateMessage(msg);
}
