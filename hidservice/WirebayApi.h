// The HID transport library Wirebay, as Linkward imports it: by ordinal only
// (see WirebayImports.def), C calling convention. The report callback is
// called with the standard Windows convention, possibly on a thread of the
// library's own.
#pragma once
#include <windows.h>

// Device filter: vendor id, product id, number of pairs, then up to ten
// (usage, usage page) pairs. All zero stops the library reporting anything.
const int WIREBAY_FILTER_VALUES = 23;

typedef void(__stdcall* WirebayReportCallback)(DWORD deviceId, BYTE* buffer, DWORD length);

extern "C" {
// 2: starts watching; announces collections to notifyWnd with notifyMsg. Non-zero on success.
int __cdecl WirebayOpen(HWND notifyWnd, UINT notifyMsg, DWORD reserved);
// 3
void __cdecl WirebayClose(DWORD reserved);
// 4: the table of WIREBAY_FILTER_VALUES values.
void __cdecl WirebaySetFilter(const DWORD* filter, DWORD reserved);
// 5: null clears.
void __cdecl WirebaySetCallback(WirebayReportCallback callback, DWORD reserved);
// 7 and 8: 0 on failure.
int __cdecl WirebayWrite(DWORD deviceId, BYTE* buffer, DWORD length, DWORD reserved);
int __cdecl WirebayRead(DWORD deviceId, BYTE* buffer, DWORD length, DWORD reserved);
}
