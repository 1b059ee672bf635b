// The parts of a file path, however long it is.
#pragma once
#include <string>

// The folder of a path, with its trailing separator (or the drive's colon);
// empty when it has none.
std::wstring FolderOf(const std::wstring& path);
// The last part of a path: what follows its folder.
std::wstring NameOf(const std::wstring& path);
// A file name without its extension (the part from its last dot).
std::wstring TitleOf(const std::wstring& name);
