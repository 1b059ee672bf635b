// Under Wine every file is a Unix file with a Unix mode, which Wine derives
// from the rights set on the file only coarsely (the group gets the owner's
// rights, reading brings execution). A file that is to keep another's rights
// is given that file's mode as well, by the host's own chmod.
#pragma once
#include <string>

// Gives `to` the Unix mode of `from`, under Wine; elsewhere nothing is done
// and true is returned. False when the mode could not be given (no host
// shell, or it did not answer within a second).
bool CopyUnixMode(const std::wstring& from, const std::wstring& to);
