// Profile and macro names become file names inside the data folder: these
// checks keep a name from reaching anywhere else.
#pragma once
#include <string>

// TRUE when the name can stand as one file name: not empty, not "." or "..", no
// path separator, drive colon, control or other character Windows forbids in
// file names, and not a reserved device name (CON, NUL, COM1, ... with or
// without extension).
bool IsSafeFileName(const wchar_t* name);

// folder + name + extension, when the folder is given, the name is safe and the
// whole path fits in MAX_PATH - 1 characters; otherwise false, path is left
// empty and the last error says which (path not found, invalid name, too long).
bool BuildNamedPath(std::wstring& path, const std::wstring& folder, const wchar_t* name, const wchar_t* extension);

// The same file name as Windows compares them: ordinal, without regard to case.
bool SameFileName(const std::wstring& a, const std::wstring& b);

// The longest path the storage functions build or accept.
constexpr size_t STORE_PATH_LIMIT = 259;
