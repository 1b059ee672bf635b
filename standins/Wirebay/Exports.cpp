// The transport library's ordinals (Wirebay.def). Each starts the simulation
// on first use when the program set the environment itself after load.
#include "SimKeyboard.h"

// A program started with the environment set starts the simulation at load,
// so that control commands work before its first call.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH &&
        (GetEnvironmentVariableW(L"WIREBAY_LOG", nullptr, 0) || GetEnvironmentVariableW(L"WIREBAY_CTL", nullptr, 0)))
        sim::EnsureStarted();
    return TRUE;
}

extern "C" {

int __cdecl WirebayOpen(HWND notifyWnd, UINT notifyMsg, DWORD) {
    sim::EnsureStarted();
    return sim::Open(notifyWnd, notifyMsg);
}

void __cdecl WirebayClose(DWORD) {
    sim::EnsureStarted();
    sim::Close();
}

void __cdecl WirebaySetFilter(const DWORD* filter, DWORD) {
    sim::EnsureStarted();
    sim::SetFilter(filter);
}

void __cdecl WirebaySetCallback(WirebayReportCallback callback, DWORD) {
    sim::EnsureStarted();
    sim::SetCallback(callback);
}

int __cdecl WirebayWrite(DWORD deviceId, BYTE* buffer, DWORD length, DWORD) {
    sim::EnsureStarted();
    return sim::Write(deviceId, buffer, length);
}

int __cdecl WirebayRead(DWORD deviceId, BYTE* buffer, DWORD length, DWORD) {
    sim::EnsureStarted();
    return sim::Read(deviceId, buffer, length);
}

}  // extern "C"
