// The names of the files a save of the store makes beside the file it saves:
// "~orvek", six digits (0-9, A-F) and the extension of the file's part. Only
// names of exactly this form are the store's, in this capitalisation: a file
// of another name is never taken for one of them.
#pragma once
#include <string>
#include <vector>

// The new file of a save, the old file while a held one is replaced, and the
// note that tells which file such a replace replaces, and with what.
extern const wchar_t* const SAVE_NEW_FILE;  // ".tmp"
extern const wchar_t* const SAVE_OLD_FILE;  // ".bak"
extern const wchar_t* const SAVE_NOTE;      // ".rep"

// folder (ending in a separator) + a name of that kind with new digits. A
// short name, so that it fits in a path wherever a file of that folder does.
std::wstring SaveFileBeside(const std::wstring& folder, const wchar_t* kind);
// The same name with the extension of another kind.
std::wstring SaveFileOfKind(const std::wstring& path, const wchar_t* kind);
// True when name (without a folder) is one of the store's of that kind.
bool IsSaveFileName(const std::wstring& name, const wchar_t* kind);
// The names of that kind in folder (ending in a separator), files only.
std::vector<std::wstring> SaveFilesIn(const std::wstring& folder, const wchar_t* kind);
