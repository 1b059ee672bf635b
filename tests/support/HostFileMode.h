// The Unix mode of a file under Wine, read and set by the host's own stat and
// chmod: Wine shows a file's mode to Windows programs only through the rights
// it derives from it, which leave the group out.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// True when the tests run under Wine, where these work.
bool UnderWine();
// The permission bits (0640, ...); -1 when they could not be read.
int HostFileMode(const std::wstring& path);
bool SetHostFileMode(const std::wstring& path, int mode);

// A file of a folder as the host's kernel shows it.
struct HostFileStatus {
    std::string name;
    int mode = 0;  // the permission bits
    long long size = 0;
};
// The files of a folder, asked of the host's kernel directly: quick enough
// to watch a save's new file while the save runs. Empty when it cannot be read.
std::vector<HostFileStatus> HostFolderFiles(const std::wstring& folder);

}  // namespace testsupport
