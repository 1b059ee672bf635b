// Telling the user that something they asked to keep could not be written,
// or that a file could not be read.
#pragma once
#include <windows.h>

#include <string>

#include "PageRequests.h"

// The platform's text for the error ("Error <n>" when it has none).
std::wstring SystemErrorText(DWORD error);
// The same, but for a time-out of the data folder's lock, which is told as
// the data folder being busy, with its path.
std::wstring StoreErrorText(DWORD error);

// TRUE while the store refuses the data folder, too deep for its files: every
// save there fails for that, and folder and error get what to tell the user
// (the folder, and the platform's error for a path too long).
bool DataFolderRefusal(std::wstring& folder, DWORD& error);

// A message box owned by owner: the file, then the platform's text for error
// (a write that failed without a reason is told as a write fault). A file
// without a path, while the data folder is refused, is told as its refusal.
void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error);
// The same for a file that could not be read.
void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error);

// The profile was saved but not sent, or not all of it (outcome, as
// Linkward or the page found it); file: the file at fault, where one is.
void ShowNotSent(HWND owner, const std::wstring& profile, RequestOutcome outcome, const std::wstring& file);
// A lighting change made on the keyboard could not be kept in the profile's file.
void ShowKeyboardChangeNotKept(HWND owner, const std::wstring& path, DWORD error);
// The same for a change Linkward could keep in no profile's file: config.ini,
// which names the keyboard's profile, could not be read (error).
void ShowKeyboardChangeOfNoKnownProfileNotKept(HWND owner, const std::wstring& configPath, DWORD error);
