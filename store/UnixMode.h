// Under Wine every file is a Unix file with a Unix mode, which Wine derives
// from the rights set on the file only coarsely (the group gets the owner's
// rights, reading brings execution), and which no Windows call reads or sets
// whole: Wine shows and takes no group bits. A file that is to keep another's
// rights is given that file's mode as well, by the host's kernel, asked
// directly: no process is started and nothing is left open. The host's kernel
// also tells why it refuses a write where Wine's own error misleads (a
// read-only mount is "Access denied" or "Lock violation" there).
#pragma once
#include <windows.h>

#include <string>

// Which calls of the host's kernel a program makes: only those known to work
// where it runs.
enum HostCalls {
    HOST_CALLS_NONE,
    HOST_CALLS_LINUX_X86_64,  // syscall, as a 64-bit Linux process
    HOST_CALLS_LINUX_I386,    // int $0x80, as a 32-bit Linux process
};

// What decides it, as a program can tell from Windows.
struct HostFacts {
    bool underWine = false;
    std::string hostSystem;  // the host's kernel, as Wine names it ("Linux")
    int programBits = 0;     // 64 or 32
    bool wow64 = false;      // a 32-bit program in a 64-bit Windows
};

// A 32-bit program under a 64-bit Wine may run in a 64-bit host process, in
// which a kernel without 32-bit emulation kills it at its first int $0x80:
// it makes no call. One that is not under WoW64 is a 32-bit host process,
// whose own calls those are.
HostCalls HostCallsFor(const HostFacts& facts);
// This program's facts.
HostFacts ThisProgramsHost();

// Gives `to` the Unix mode of `from` under Wine; elsewhere nothing is done
// and true is returned. False when `to` could not be given it, with the
// reason as the last error: the host's own, or ERROR_NOT_SUPPORTED where no
// host call is made (HostCallsFor).
bool CopyUnixMode(const std::wstring& from, const std::wstring& to);

// Puts `from` in the place of `to` through the host's kernel, in one step,
// for a caller that holds `to` open for deletion: every reader then shares
// deletion, and none that shares none gets in. Wine refuses to rename over a
// file that any handle holds, where the host's kernel replaces it as Windows
// does (the readers keep the old file). ERROR_SUCCESS when it is in place;
// ERROR_NOT_SUPPORTED, with nothing moved, where no host call is made (not
// under Wine, among the cases); otherwise the host's reason, nothing moved.
DWORD RenameThroughHost(const std::wstring& from, const std::wstring& to);

// Why the host refuses writes at path (a file, or a folder for the files
// made in it): ERROR_WRITE_PROTECT on a read-only file system,
// ERROR_ACCESS_DENIED where its rights refuse them, and so on; ERROR_SUCCESS
// when it would take them or cannot be asked.
DWORD HostWriteRefusal(const std::wstring& path);
