// Stand-in for the tray program: a hidden top-level window titled
// "Orvek RT-P52 Keyboard_Nookbar" that records what it is told.
//
// When NOOKBAR_LOG names a file, every message numbered WM_USER or above that
// reaches the window appends one line, flushed at once:
//     <ms since start> MSG 0x<message hex> <wParam decimal> <lParam decimal>
// The first line is "<ms> READY" once the window exists. WM_CLOSE ends the
// program after logging "<ms> CLOSE".
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard_Nookbar";
HANDLE g_log = INVALID_HANDLE_VALUE;
DWORD g_start = 0;

void LogLine(const char* text) {
    if (g_log == INVALID_HANDLE_VALUE) return;
    char line[160];
    int n = _snprintf(line, sizeof line - 1, "%lu %s\r\n", (unsigned long)(GetTickCount() - g_start), text);
    if (n <= 0) return;
    DWORD written = 0;
    WriteFile(g_log, line, (DWORD)n, &written, nullptr);
    FlushFileBuffers(g_log);
}

void OpenLog() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"NOOKBAR_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    g_log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

LRESULT CALLBACK TrayWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) {
        char text[96];
        _snprintf(text, sizeof text - 1, "MSG 0x%X %lld %lld", message, (long long)wParam, (long long)lParam);
        text[sizeof text - 1] = 0;
        LogLine(text);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        LogLine("CLOSE");
        DestroyWindow(wnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    g_start = GetTickCount();
    OpenLog();

    WNDCLASSW wc{};
    wc.lpfnWndProc = TrayWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"OrvekNookbarStandIn";
    if (!RegisterClassW(&wc)) return 1;
    HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, kTitle, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               instance, nullptr);
    if (!wnd) return 1;
    LogLine("READY");

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
    return 0;
}
