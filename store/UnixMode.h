// Under Wine every file is a Unix file with a Unix mode, which Wine derives
// from the rights set on the file only coarsely (the group gets the owner's
// rights, reading brings execution), and which no Windows call reads or sets
// whole: Wine shows and takes no group bits. A file that is to keep another's
// rights is given that file's mode as well, by the host's kernel, asked
// directly: no process is started and nothing is left open.
#pragma once
#include <string>

// Gives `to` the Unix mode of `from`, under Wine on a Linux host; elsewhere
// nothing is done and true is returned. False when the mode could not be
// read or given (a host whose kernel is not asked this way, among the causes).
bool CopyUnixMode(const std::wstring& from, const std::wstring& to);

// Under Wine on a Linux host, puts `from` in the place of `to` while readers
// hold `to`, as Windows does when every one of them shares deletion: Wine
// refuses to rename over a file that any handle holds, where the host's
// kernel replaces it in one step (the readers keep the old file). False,
// with nothing moved, elsewhere and when a reader shares no deletion.
bool RenameOverReadersSharingDeletion(const std::wstring& from, const std::wstring& to);
