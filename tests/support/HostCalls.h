// The host kernel's calls, made by a test program itself under Wine: Wine
// opens files in its server, so a Windows call sees the server's view of the
// host (Z:\proc\self is the server's), and more slowly.
#pragma once
#include <windows.h>

#include <functional>

namespace testsupport {

// Linux's numbers for the 64-bit programs the tests are.
const long long HOST_OPEN = 2, HOST_CLOSE = 3, HOST_STAT = 4, HOST_GETDENTS64 = 217;

// The call's result: negative, the host's error; -ENOSYS where no call is made.
long long HostCall(long long number, long long a, long long b = 0, long long c = 0);
// found is called with the name of each entry of the Unix folder, . and ..
// included; false when the folder could not be opened.
bool ForEachHostEntry(const char* folder, const std::function<void(const char* name)>& found);

}  // namespace testsupport
