// Replacing a file that a reader holds open, where the platform renames
// nothing over it (Wine): the old file is moved aside first (the reader keeps
// it) and the new one moved in, so that for a moment no file has the name.
// A note, written before anything moves, tells the next reader or saver how
// to finish a replace that a crash cut off in that moment. It lies where the
// store looks for the file: beside the name saved to, also when that name is
// a link to a file in another folder, where the files moved lie.
#pragma once
#include <string>

// Puts replacement in the place of target; callers hold the store's lock
// across it. noteFolder (ending in a separator) is the folder of the name the
// file was saved under; empty for the target's own. True when the new file is
// in place. Otherwise one
// whole version has the target's name (the old one, moved back) and the
// replacement is where it was; the last error tells why.
bool ReplaceHeldFile(const std::wstring& target, const std::wstring& replacement,
                     const std::wstring& noteFolder = std::wstring());

// For a caller holding the store's lock: every replace whose note lies in
// folder (ending in a separator) and that a crash cut off is finished. A file
// left without its name gets back the newest whole version that any of its
// notes names (a new file, written in full before anything moved, or an old
// one moved aside); what the replaces left besides goes, never a version
// newer than the one under the name. True when a file got its name back.
bool FinishInterruptedReplaces(const std::wstring& folder);
