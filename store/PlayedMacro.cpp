#include "PlayedMacro.h"

#include "MacroFile.h"

std::wstring PlayedMacroName(const std::vector<std::wstring>& listed, const tagKEY_SETTING& key) {
    if (listed.empty()) return std::wstring();
    const int found = FindMacroName(listed, key.MacroName);
    return listed[found < 0 ? 0 : found];
}
