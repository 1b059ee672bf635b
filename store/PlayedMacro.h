// The macro file a macro key plays: the one the key names, found as the file
// system finds it, or the first listed when it names none. Linkward sends it
// and the page names it when it could not be read: both ask here.
#pragma once
#include <string>
#include <vector>

#include "ProfileRecords.h"
#include "StoreRead.h"

// listed: the names of the macro files (ListMacroFiles); empty when there are
// none. A key's own macro that the listing leaves out (a link that leads
// nowhere, a file a cut-off save hides) is asked of the store: only one that
// is truly not there gives way to the first listed. name becomes the macro's
// name, empty when there is none to play (STORE_MISSING). STORE_READ: macro
// holds it. STORE_UNREADABLE: name is there but could not be read. A listed
// file gone since the listing is STORE_MISSING with its name. macro is
// unchanged unless STORE_READ.
StoreReadResult ReadPlayedMacro(const std::vector<std::wstring>& listed, const tagKEY_SETTING& key, std::wstring& name,
                                tagMACRO_INFO& macro);
