// Telling the user that something they asked to keep could not be written,
// or that a file could not be read.
#pragma once
#include <windows.h>

#include <string>

// The platform's text for the error ("Error <n>" when it has none).
std::wstring SystemErrorText(DWORD error);

// A message box owned by owner: the file, then the platform's text for error
// (a write that failed without a reason is told as a write fault).
void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error);
// The same for a file that could not be read.
void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error);
