// Macro files: Macros\<name>.macro in the data folder, one macro each, and the
// list of macro names the editors choose from.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ProfileRecords.h"
#include "StoreRead.h"

// The longest macro name a key record can hold: a key names its macro by this
// text alone, so a longer name would name no file.
constexpr int MACRO_NAME_KEY_LIMIT = KEY_MACRO_NAME_CAPACITY - 1;

// The settings library's macro names, in the order the file search returns them.
extern std::vector<std::wstring> g_lstMacroNames;

// Data folder + "Macros\" + name + ".macro"; false, with path empty, as BuildNamedPath.
bool MacroFilePath(std::wstring& path, const wchar_t* name);

// Writes all 80 events, all or nothing, as WriteProfileFile writes a profile
// (the file read in the same hold of the data folder's lock as it is written);
// creates the Macros folder when it is missing. FALSE when the name is empty or
// no safe file name, the path does not fit, or the write failed.
BOOL WriteMacroFile(const tagMACRO_INFO& macro, const wchar_t* name);

// Reads the file into macro; fields the file lacks keep their values. FALSE, with
// macro unchanged, when the file cannot be read, does not parse or has no "Setting".
BOOL ReadMacroFile(tagMACRO_INFO& macro, const wchar_t* name);
// ReadMacroFile, tried again as ReadRetrying tries; macro is unchanged unless STORE_READ.
StoreReadResult ReadMacroFileRetrying(tagMACRO_INFO& macro, const wchar_t* name);

// Refills list with the names of the files (folders left out) matching data
// folder + folder + "*" + extension, one trailing extension cut off (in any
// case). TRUE when the search ran to its end; FALSE when no file matched or
// the search failed.
BOOL ListMacroFiles(std::vector<std::wstring>& list, const wchar_t* folder, const wchar_t* extension);

// The index of the listed name that names the same file as name, as the file
// system compares names (without regard to case), the same spelling first;
// -1 when none does.
int FindMacroName(const std::vector<std::wstring>& list, const wchar_t* name);

// The first of base + 1, base + 2, ... that g_lstMacroNames does not hold,
// compared as file names are, and that no folder in Macros takes. The base is
// cut so that the name stays within MACRO_NAME_KEY_LIMIT.
std::wstring MakeUniqueName(const wchar_t* base);
