// Files written all or nothing: the bytes go to a new file beside the target,
// which is flushed and then put in place of the old one in one step. A reader
// meets the old file or the new one, never a part, and a write that fails (a
// full disk, a refused target) leaves the old file as it was.
#pragma once
#include <string>

// A missing target is created. False, with no new file left behind, when the
// target is read-only or a folder, the new file cannot be made or written, or
// readers keep the target for longer than about a second; the calling
// thread's last error then tells why, and failedWriting whether it was the
// writing of the new file that failed.
bool WriteFileAllOrNothing(const std::wstring& path, const std::string& bytes, bool& failedWriting);
