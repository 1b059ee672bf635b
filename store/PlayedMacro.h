// The macro file a macro key plays: the one the key names, found as the file
// system finds it, or the first listed when it names none.
#pragma once
#include <string>
#include <vector>

#include "ProfileRecords.h"

// listed: the names of the macro files (ListMacroFiles); empty when there are none.
std::wstring PlayedMacroName(const std::vector<std::wstring>& listed, const tagKEY_SETTING& key);
