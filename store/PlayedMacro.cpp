#include "PlayedMacro.h"

#include "MacroFile.h"

StoreReadResult ReadPlayedMacro(const std::vector<std::wstring>& listed, const tagKEY_SETTING& key, std::wstring& name,
                                tagMACRO_INFO& macro) {
    const int found = FindMacroName(listed, key.MacroName);
    name = found >= 0 ? listed[found] : std::wstring(key.MacroName);
    const StoreReadResult read = ReadMacroFileRetrying(macro, name.c_str());
    if (found >= 0 || read != STORE_MISSING) return read;
    name = listed.empty() ? std::wstring() : listed[0];
    return name.empty() ? STORE_MISSING : ReadMacroFileRetrying(macro, name.c_str());
}
