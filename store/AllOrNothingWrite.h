// Files written all or nothing: the bytes go to a new file beside the file
// the path names (beside a symbolic link's target), which is given the old
// file's attributes and access rights before the first byte, flushed, and
// then put in its place in one step. A reader meets the old file or the new one, never a part, and a
// write that fails (a full disk, a refused target) leaves the old file as it
// was. A file with more than one hard link is replaced under the name given:
// its other names keep the old version, whole.
#pragma once
#include <string>

#include "HeldFileReplace.h"

class CStoreLock;

// A missing target is created. False, with no new file left behind, when the
// target is read-only or a folder, is a symbolic link that leads nowhere
// (ERROR_CANT_RESOLVE_FILENAME), the new file cannot be made, given the old
// one's rights (under Wine its Unix mode too) or written, or cannot be put in
// the target's place, where only a reader that shares no deletion is waited
// for, about a second; the calling thread's last error then tells why (the
// host's own cause where Wine's would mislead), and failedWriting whether it
// was the new file that failed. The lock, when given, is held across
// each step that puts the file in place (see StoreLock.h). In the store's own
// folders (the lock's, CStoreLock::Covers) that the save touches (the path's
// and its target's) saves that ended before their new file was in place are
// finished or cleared away first: a replace cut off is finished
// (FinishInterruptedReplaces), also one of a file a link there leads to, and
// new files no one holds go.
bool WriteFileAllOrNothing(const std::wstring& path, const std::string& bytes, bool& failedWriting,
                           CStoreLock* lock = nullptr);

// Reads the whole file into bytes, sharing it with readers and savers as the
// store's readers do. False with the system's error.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

// FinishInterruptedReplaces in the folder of path, when the lock covers it;
// for a caller holding the lock. True when a file got its name back.
bool FinishInterruptedSaves(const std::wstring& path, const CStoreLock& lock);
