// Stand-in for the keyboard and mouse hook libraries Tapline and Tapline_B:
// low-level hooks of the calling thread's desktop that post WM_HOOK_INPUT to
// the window last given to installhook while reporting is enabled.
//
// Keys: wParam the virtual key, lParam the low-level flags' extended bit (1)
// and release bit (0x80). Mouse buttons: wParam the button message
// (WM_LBUTTONDOWN ... WM_MBUTTONUP), lParam 0 for a press and 0x80 for a
// release. Input passes on unchanged.
//
// Tapline's installhook sets both hooks (the macro recorder needs the mouse
// buttons). Tapline_B (TAPLINE_KEYS_ONLY) is the in-place editor's: its
// installhook sets only the keyboard hook, so the click that ends an edit is
// not taken for the captured key; its mouse hook comes from installmousehook.
// The hooks run on the thread that installed them, which must pump messages.
#include <windows.h>

namespace {

const UINT WM_HOOK_INPUT = 0x40A;

HINSTANCE g_instance = nullptr;
HHOOK g_keyboardHook = nullptr;
HHOOK g_mouseHook = nullptr;
HWND g_target = nullptr;
volatile LONG g_enabled = 0;

void Report(WPARAM wParam, LPARAM lParam) {
    if (g_enabled && g_target) PostMessageW(g_target, WM_HOOK_INPUT, wParam, lParam);
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* key = (const KBDLLHOOKSTRUCT*)lParam;
        Report(key->vkCode, key->flags & (LLKHF_EXTENDED | LLKHF_UP));
    }
    return CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        switch (wParam) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: Report(wParam, 0); break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: Report(wParam, 0x80); break;
        default: break;
        }
    }
    return CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

void Unhook(HHOOK& hook) {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
}

BOOL InstallMouse() {
    if (!g_mouseHook) g_mouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseProc, g_instance, 0);
    return g_mouseHook != nullptr;
}

}  // namespace

extern "C" {

// Reports go to this window from now on; a second call only changes the window.
__declspec(dllexport) BOOL __cdecl installhook(HWND target) {
    g_target = target;
    if (!g_keyboardHook) g_keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProc, g_instance, 0);
#ifndef TAPLINE_KEYS_ONLY
    InstallMouse();
#endif
    return g_keyboardHook != nullptr;
}

__declspec(dllexport) BOOL __cdecl enablehook(int enable) {
    InterlockedExchange(&g_enabled, enable ? 1 : 0);
    return TRUE;
}

__declspec(dllexport) BOOL __cdecl removehook() {
    Unhook(g_keyboardHook);
#ifndef TAPLINE_KEYS_ONLY
    Unhook(g_mouseHook);
#endif
    return TRUE;
}

__declspec(dllexport) BOOL __cdecl installmousehook() { return InstallMouse(); }

__declspec(dllexport) BOOL __cdecl removemousehook() {
    Unhook(g_mouseHook);
    return TRUE;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

}  // extern "C"
