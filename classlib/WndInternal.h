// Shared inside the class library only: the module's window map and the
// creation hook that attaches objects to their windows.
#pragma once
#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

class CWnd;
class CWinApp;

struct ModuleState {
    HINSTANCE instance = nullptr;
    HINSTANCE resources = nullptr;
    CWinApp* app = nullptr;
    std::unordered_map<HWND, CWnd*> windows;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> borrowed;
    // Procedures to forward to after an object let go of a window that
    // someone else had subclassed on top of ours.
    std::unordered_map<HWND, WNDPROC> orphanProcs;
    // Objects waiting for their window inside a Create call, innermost last.
    std::vector<CWnd*> creating;
    HHOOK creationHook = nullptr;
    MSG currentMessage{};
    HANDLE activationContext = INVALID_HANDLE_VALUE;
    bool activationContextLoaded = false;
};

ModuleState& CurrentModule();

// Installs the creation hook for the length of one Create call of `wnd`.
class CreationScope {
public:
    explicit CreationScope(CWnd* wnd);
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
};

struct WindowMapAccess {
    // Maps and subclasses `hwnd` for `wnd` (used by the creation hook).
    static void AttachCreated(CWnd* wnd, HWND hwnd);
};
