// The application object of a program or of a DLL. Declare one global object
// of a class derived from CWinApp; the program's entry point calls
// RunProgram() (see PROGRAM_ENTRY_POINT), a DLL's is supplied by the library.
#pragma once
#include <windows.h>

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const wchar_t* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program ends its message loop when this window is destroyed.
    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const wchar_t* m_pszAppName = nullptr;

    // FALSE ends the program at once (after ExitInstance), or fails a DLL's load.
    virtual BOOL InitInstance();
    // The program's exit code: the WM_QUIT code by default.
    virtual int ExitInstance();
    // The message loop; returns ExitInstance's result.
    virtual int Run();
    // The walk from the message's window up through this module's objects, to the
    // main window (or, without one, the active window). Thread messages: FALSE.
    virtual BOOL PreTranslateMessage(MSG* msg);

protected:
    int m_exitCode = 0;
};

// The "extended" application class of the Parts: the same loop.
class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL smartResourceUpdate = FALSE, const wchar_t* appName = nullptr) : CWinApp(appName) {
        (void)smartResourceUpdate;
    }
};

// This module's application object, or null.
CWinApp* GetApp();

// What every message loop does with a queued message before dispatching it:
// the application's PreTranslateMessage (the plain walk without one). TRUE: consumed.
BOOL PreTranslateQueuedMessage(MSG* msg);

// Starts the program: InitInstance, then the loop (Run) or ExitInstance.
int RunProgram();

// Place once in a program's main/ source.
#define PROGRAM_ENTRY_POINT()                                                                                          \
    int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }                                      \
    int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return RunProgram(); }
