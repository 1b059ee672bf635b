// Files written all or nothing: the bytes go to a new file beside the file
// the path names (beside a symbolic link's target), which is flushed, given
// the old file's attributes and access rights, and then put in its place in
// one step. A reader meets the old file or the new one, never a part, and a
// write that fails (a full disk, a refused target) leaves the old file as it
// was. A file with more than one hard link is replaced under the name given:
// its other names keep the old version, whole.
#pragma once
#include <string>

class CStoreLock;

// A missing target is created. False, with no new file left behind, when the
// target is read-only or a folder, the new file cannot be made or written, or
// readers keep the target for longer than about a second; the calling
// thread's last error then tells why, and failedWriting whether it was the
// writing of the new file that failed. The lock, when given, is held across
// each step that puts the file in place (see StoreLock.h). In the store's own
// folders (the lock's, CStoreLock::Covers), new files that earlier saves left
// there, and no one holds, go first; nothing else is taken for one.
bool WriteFileAllOrNothing(const std::wstring& path, const std::string& bytes, bool& failedWriting,
                           CStoreLock* lock = nullptr);

// Reads the whole file into bytes, sharing it with readers and savers as the
// store's readers do. False with the system's error.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

// Puts replacement in the place of target while a reader holds target open:
// the old file is moved aside first (the reader keeps it) and the new one
// moved in, so that for a moment no file has the name; callers hold the
// store's lock across it. True when the new file is in place. Otherwise one
// whole version has the target's name (the old one, moved back) and the
// replacement is where it was; the last error tells why.
bool ReplaceHeldFile(const std::wstring& target, const std::wstring& replacement);
