/*
 * Makes and recognises the names of a save's side files. SaveFileBeside makes a fresh name in a
 * folder, and SaveFileOfKind swaps its extension, so one save's new file, old file and note share
 * the same digits. SaveFilesIn lists the folder files whose names IsSaveFileName accepts.
 */
#include "SaveFileNames.h"

#include <windows.h>

#include <cwchar>

#include "StringFormat.h"

const wchar_t* const SAVE_NEW_FILE = L".tmp";
const wchar_t* const SAVE_OLD_FILE = L".bak";
const wchar_t* const SAVE_NOTE = L".rep";

namespace {

const wchar_t kPrefix[] = L"~orvek";
const size_t kDigits = 6;

// Only uppercase A-F count, as "%06lX" writes them, so a lowercase name is never the store's.
bool IsDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }

}  // namespace

std::wstring SaveFileBeside(const std::wstring& folder, const wchar_t* kind) {
    static LONG counter = 0;
    // The mask keeps 24 bits, which six hex digits always hold. The shared counter makes two calls
    // within one tick differ.
    DWORD number =
        (GetCurrentProcessId() * 7919u + DWORD(InterlockedIncrement(&counter)) * 104729u + GetTickCount()) & 0xFFFFFFu;
    return folder + kPrefix + FormatText(L"%06lX", (unsigned long)number) + kind;
}

std::wstring SaveFileOfKind(const std::wstring& path, const wchar_t* kind) {
    // Everything from the last dot on is replaced; a path without a dot gets kind appended.
    const size_t dot = path.find_last_of(L'.');
    return (dot == std::wstring::npos ? path : path.substr(0, dot)) + kind;
}

bool IsSaveFileName(const std::wstring& name, const wchar_t* kind) {
    const size_t prefix = wcslen(kPrefix);
    // The length is checked first, so the compares below stay inside the name.
    if (name.size() != prefix + kDigits + wcslen(kind)) return false;
    if (name.compare(0, prefix, kPrefix) != 0 || name.compare(prefix + kDigits, std::wstring::npos, kind) != 0)
        return false;
    for (size_t k = prefix; k < prefix + kDigits; ++k)
        if (!IsDigit(name[k])) return false;
    return true;
}

std::vector<std::wstring> SaveFilesIn(const std::wstring& folder, const wchar_t* kind) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + kPrefix + L"*" + kind).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The wildcard matches without regard to case and lets any middle through, so each found
        // name is checked for the exact form.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsSaveFileName(found.cFileName, kind))
            names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}
