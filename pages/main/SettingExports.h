// The six exports of Setting.dll through which a host frame creates, feeds and
// removes the settings page. Hosts find them by name with GetProcAddress.
#pragma once
#include <windows.h>

#define SETTING_EXPORT extern "C" __declspec(dllexport)

SETTING_EXPORT int __cdecl InitialPageInfo(HWND frame);
SETTING_EXPORT int __cdecl SetPreAndNextDev(const wchar_t* previous, const wchar_t* next);
SETTING_EXPORT void __cdecl UnIntialPageInfo();
SETTING_EXPORT int __cdecl ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam);
SETTING_EXPORT int __cdecl ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam);
SETTING_EXPORT BOOL __cdecl DllPreTranslateMessage(MSG* msg);
