// What a program holds open, for the tests of code that must leave nothing
// open however often it runs.
#pragma once
#include <windows.h>

#include <cstddef>

namespace testsupport {

// The handles the process holds, from the system's list of every process's
// handles (Wine's GetProcessHandleCount answers 0 for any process).
size_t HandleCount(DWORD processId);
// Under Wine, the host file descriptors this process holds, as the host's
// kernel lists them for it; 0 elsewhere.
size_t HostDescriptorCount();

}  // namespace testsupport
