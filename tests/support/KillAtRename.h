// A crash at the moment that matters: a program run under the test as its
// debugger is ended just as it asks the system to rename a file, before the
// rename is made. Every move of a file (MoveFileExW, and both moves of
// ReplaceFileW) comes down to such a request.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs exe with the arguments and ends it at the first rename for which
// endHere (given the new name, a system path) is true. True when it was ended
// there; false when it ended by itself or the time ran out (it is ended then).
bool RunAndKillAtRename(const std::wstring& exe, const std::wstring& arguments,
                        const std::function<bool(const std::wstring& newName)>& endHere, DWORD timeoutMs);

}  // namespace testsupport
