// Replacing a file that a reader holds open, where the platform renames
// nothing over it (Wine): the old file is moved aside first (the reader keeps
// it) and the new one moved in, so that for a moment no file has the name.
// A note beside them, written before anything moves, tells the next reader
// or saver how to finish a replace that a crash cut off in that moment.
#pragma once
#include <string>

// Puts replacement in the place of target; callers hold the store's lock
// across it. True when the new file is in place. Otherwise one whole version
// has the target's name (the old one, moved back) and the replacement is
// where it was; the last error tells why.
bool ReplaceHeldFile(const std::wstring& target, const std::wstring& replacement);

// For a caller holding the store's lock, in folder (ending in a separator):
// every replace that a crash cut off is finished. A file left without its
// name gets the newest whole version back (the new file, written in full
// before anything moved, else the old one); what the replace left besides
// goes. True when a file got its name back.
bool FinishInterruptedReplaces(const std::wstring& folder);
