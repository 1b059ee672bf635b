// A Linkward built to the documented messages alone, for the tests of the
// settings page beside one: it holds Linkward's mutex and hidden window,
// writes each message it is posted to its log (argument 1), records a profile
// the page chooses in config.ini, answers nothing, and tells the page of a
// profile chosen on the keyboard when the test asks it to.
#include <windows.h>

#include <cstdio>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "Messages.h"

namespace {

// From the test: the keyboard chose slot wParam; the page is told with the
// notice's wParam in lParam (0 as documented; the previous release numbered
// its notices there).
const UINT WM_KEYBOARD_CHOSE = WM_APP + 1;
const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard";

FILE* g_log = nullptr;

LRESULT CALLBACK LinkwardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER && message < WM_APP && g_log) {
        fprintf(g_log, "MSG 0x%X %llu %lld\n", message, (unsigned long long)wParam, (long long)lParam);
        fflush(g_log);
    }
    switch (message) {
    case WM_PROFILE_SELECTED: WriteConfigProfile(int(wParam & 0xFF)); return 0;
    case WM_KEYBOARD_CHOSE: {
        WriteConfigProfile(int(wParam));
        const HWND frame = FindWindowW(nullptr, kTitle);
        if (const HWND page = frame ? FindWindowExW(frame, nullptr, nullptr, kTitle) : nullptr)
            PostMessageW(page, WM_PROFILE_SELECTED, WPARAM(lParam), LPARAM(wParam));
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Orvek RT-P52 Keyboard_Hid_MUTEX");
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
    if (__argc > 1) g_log = _wfopen(__wargv[1], L"a");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = LinkwardProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"DocumentedLinkward";
    RegisterClassW(&windowClass);
    if (!CreateWindowExW(0, windowClass.lpszClassName, L"Orvek RT-P52 Keyboard_Hid", WS_POPUP, 1, 1, 1, 1, nullptr,
                         nullptr, instance, nullptr))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    if (g_log) fclose(g_log);
    CloseHandle(mutex);
    return 0;
}
