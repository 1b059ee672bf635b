// The Unix mode of a file under Wine, read and set by the host's own stat and
// chmod: Wine shows a file's mode to Windows programs only through the rights
// it derives from it, which leave the group out.
#pragma once
#include <string>

namespace testsupport {

// True when the tests run under Wine, where these work.
bool UnderWine();
// The permission bits (0640, ...); -1 when they could not be read.
int HostFileMode(const std::wstring& path);
bool SetHostFileMode(const std::wstring& path, int mode);

}  // namespace testsupport
