/*
 * Chooses and reads the macro a key plays. It takes the listed name that matches the key's, else
 * asks the store for the key's own name, else takes the first listed.
 */
#include "PlayedMacro.h"

#include <windows.h>

#include "MacroFile.h"

namespace {

// A folder of a macro's name holds no macro: it is not listed, nor read.
bool IsMacroFolder(const std::wstring& name) {
    std::wstring path;
    if (!MacroFilePath(path, name.c_str())) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A reparse point is not counted as a folder, so an attempt to read it decides.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

StoreReadResult ReadPlayedMacro(const std::vector<std::wstring>& listed, const tagKEY_SETTING& key, std::wstring& name,
                                tagMACRO_INFO& macro) {
    const int found = FindMacroName(listed, key.MacroName);
    name = found >= 0 ? listed[found] : std::wstring(key.MacroName);
    const StoreReadResult read = IsMacroFolder(name) ? STORE_MISSING : ReadMacroFileRetrying(macro, name.c_str());
    // Only a key whose name is unlisted and truly missing falls back to the first listed name.
    if (found >= 0 || read != STORE_MISSING) return read;
    name = listed.empty() ? std::wstring() : listed[0];
    return name.empty() ? STORE_MISSING : ReadMacroFileRetrying(macro, name.c_str());
}
