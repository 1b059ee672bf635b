/*
 * Keeps to one instance with a named mutex, records the program and data folders, then makes the
 * hidden service window the main window. ExitInstance undoes this in turn: window, mutex, then
 * COM.
 */
#include "HidApp.h"

#include <objbase.h>

#include <string>

#include "HidPaths.h"
#include "HidWnd.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"

namespace {

const wchar_t kMutexName[] = L"Orvek RT-P52 Keyboard_Hid_MUTEX";
wchar_t g_programFolder[MAX_PATH];

}  // namespace

const wchar_t* ProgramFolder() { return g_programFolder; }

void SetUpFolders() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0);
    std::wstring folder = std::wstring(drive) + dir;
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    // g_programFolder is zero-initialised and at most MAX_PATH - 1 characters are copied, so its
    // last character stays a terminator.
    wcsncpy(g_programFolder, folder.c_str(), MAX_PATH - 1);
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
}

CHidApp::CHidApp() : CWinAppEx(TRUE) {}

BOOL CHidApp::InitInstance() {
    CWinAppEx::InitInstance();
    // Shell links are resolved on this thread.
    m_bComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_hMutex = CreateMutexW(nullptr, FALSE, kMutexName);
    // A mutex that cannot be made (another instance made it with other rights)
    // means another instance as surely as one that already exists.
    if (!m_hMutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (m_hMutex) CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return FALSE;
    }
    SetUpFolders();
    m_pHidWnd = new CHidWnd;
    if (!m_pHidWnd->CreateServiceWindow()) return FALSE;
    m_pMainWnd = m_pHidWnd;
    return TRUE;
}

int CHidApp::ExitInstance() {
    // The main-window pointer is cleared before the window is deleted, so it never points at freed
    // memory.
    m_pMainWnd = nullptr;
    delete m_pHidWnd;
    m_pHidWnd = nullptr;
    if (m_hMutex) {
        ReleaseMutex(m_hMutex);
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    // CoUninitialize runs only when CoInitializeEx succeeded, since each successful call, S_FALSE
    // included, needs one.
    if (m_bComStarted) CoUninitialize();
    m_bComStarted = FALSE;
    return CWinAppEx::ExitInstance();
}
