/*
 * Splits a path at its last separator or colon and a name at its last dot, without touching the
 * file system.
 */
#include "PathParts.h"

std::wstring FolderOf(const std::wstring& path) {
    const size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

std::wstring NameOf(const std::wstring& path) { return path.substr(FolderOf(path).size()); }

std::wstring TitleOf(const std::wstring& name) { return name.substr(0, name.find_last_of(L'.')); }
