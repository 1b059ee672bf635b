// Linkward has no window to tell the user in: what it could not keep goes to
// the debugger; the page tells the user what it hears of.
#pragma once
#include <windows.h>

#include <string>

void ReportNotKept(const wchar_t* what, const std::wstring& path, DWORD error = GetLastError());
