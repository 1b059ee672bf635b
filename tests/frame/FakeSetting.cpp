// A stand-in for the settings library, built as Setting.dll: it logs every
// call the frame makes into it, one line each, to the file named by
// ORVEK_FAKE_SETTING_LOG, and creates a child page titled like the settings
// page. FAKE_ONLY_INITIAL builds a library exporting InitialPageInfo alone;
// FAKE_EXIT_MARKER adds the marker that keeps a library loaded.
//
// Environment read at each call:
//   ORVEK_FAKE_PLUG_RESULT   what ProcessFunction returns for the plug message (default 0)
//   ORVEK_FAKE_CONSUME_KEY   a virtual key whose WM_KEYDOWN DllPreTranslateMessage consumes
#include <windows.h>

#include <string>

#include "StringFormat.h"

#define FAKE_EXPORT extern "C" __declspec(dllexport)

namespace {

HINSTANCE g_instance = nullptr;
HWND g_page = nullptr;
const wchar_t kPageClass[] = L"FakeSettingPage";
const UINT kPlugChanged = 0x5401;

int EnvInt(const wchar_t* name, int fallback) {
    wchar_t value[32] = {};
    DWORD n = GetEnvironmentVariableW(name, value, 32);
    return (n > 0 && n < 32) ? (int)wcstol(value, nullptr, 0) : fallback;
}

// Each line starts with the process id, so that a test tells two Shellwards apart.
void Log(const wchar_t* format, ...) {
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"ORVEK_FAKE_SETTING_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    va_list args;
    va_start(args, format);
    std::wstring line = FormatText(L"%lu ", GetCurrentProcessId()) + FormatTextV(format, args) + L"\n";
    va_end(args);
    int length = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? length : 0, '\0');
    if (length <= 0) return;
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), &utf8[0], length, nullptr, nullptr);
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
    CloseHandle(file);
}

std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_instance, path, MAX_PATH);
    return path;
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) Log(L"page WM_KEYDOWN 0x%x", (unsigned)wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        Log(L"attach %s", ModulePath().c_str());
    } else if (reason == DLL_PROCESS_DETACH) {
        Log(L"detach %s", ModulePath().c_str());
        UnregisterClassW(kPageClass, instance);
    }
    return TRUE;
}

FAKE_EXPORT int __cdecl InitialPageInfo(HWND frame) {
    Log(L"InitialPageInfo %I64u", (unsigned long long)(UINT_PTR)frame);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PageProc;
    wc.hInstance = g_instance;
    wc.lpszClassName = kPageClass;
    RegisterClassW(&wc);  // already there when a library with the marker is loaded again
    g_page = CreateWindowExW(0, kPageClass, L"Orvek RT-P52 Keyboard", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame,
                             nullptr, g_instance, nullptr);
    return 1;
}

#ifndef FAKE_ONLY_INITIAL

FAKE_EXPORT int __cdecl SetPreAndNextDev(const wchar_t* previous, const wchar_t* next) {
    Log(L"SetPreAndNextDev [%s] [%s]", previous ? previous : L"(null)", next ? next : L"(null)");
    return g_page ? 1 : 0;
}

FAKE_EXPORT void __cdecl UnIntialPageInfo() {
    Log(L"UnIntialPageInfo");
    if (g_page) DestroyWindow(g_page);
    g_page = nullptr;
}

FAKE_EXPORT int __cdecl ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam) {
    Log(L"ProcessFunction 0x%x 0x%I64x 0x%I64x", message, (unsigned long long)wParam, (unsigned long long)lParam);
    if (message == kPlugChanged) return EnvInt(L"ORVEK_FAKE_PLUG_RESULT", 0);
    return 1;
}

FAKE_EXPORT int __cdecl ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam) {
    Log(L"ProcessParentDef 0x%x 0x%I64x 0x%I64x", message, (unsigned long long)wParam, (unsigned long long)lParam);
    return 1;
}

FAKE_EXPORT BOOL __cdecl DllPreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN) return FALSE;
    Log(L"DllPreTranslateMessage WM_KEYDOWN 0x%x", (unsigned)msg->wParam);
    return (int)msg->wParam == EnvInt(L"ORVEK_FAKE_CONSUME_KEY", -1);
}

#endif

#ifdef FAKE_EXIT_MARKER
FAKE_EXPORT void __cdecl ZQ410EXIT() {}
#endif
