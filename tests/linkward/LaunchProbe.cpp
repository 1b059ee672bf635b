// Started by Linkward for a launch-program key: appends its own path to the
// file named by LAUNCH_PROBE_LOG and ends. With the argument "window" it
// instead keeps a window in the foreground until it is closed.
#include <windows.h>

#include <cwchar>

namespace {

int RecordLaunch() {
    wchar_t log[MAX_PATH] = {}, self[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"LAUNCH_PROBE_LOG", log, MAX_PATH)) return 1;
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    char line[MAX_PATH * 3 + 2];
    int n = WideCharToMultiByte(CP_UTF8, 0, self, -1, line, MAX_PATH * 3, nullptr, nullptr);
    if (n > 0) {
        line[n - 1] = '\n';
        DWORD written = 0;
        WriteFile(file, line, (DWORD)n, &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}

LRESULT CALLBACK FrontProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(wnd, message, wParam, lParam);
}

int KeepWindowInFront(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrontProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"LaunchProbeFront";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"probe in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300,
                               200, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(wnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    if (commandLine && wcsstr(commandLine, L"window")) return KeepWindowInFront(instance);
    return RecordLaunch();
}
