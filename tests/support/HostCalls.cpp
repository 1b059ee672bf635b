/*
 * Makes Linux system calls directly with the syscall instruction, and lists a host folder by
 * reading its getdents64 records into a buffer until the call returns zero or an error.
 */
#include "HostCalls.h"

#include <cstring>

namespace testsupport {

long long HostCall(long long number, long long a, long long b, long long c) {
#if defined(__x86_64__)
    long long result;
    // The number goes in and the result comes out through rax, with arguments in rdi, rsi and rdx;
    // the instruction overwrites rcx and r11.
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
#else
    (void)number, (void)a, (void)b, (void)c;
    return -38;
#endif
}

bool ForEachHostEntry(const char* folder, const std::function<void(const char* name)>& found) {
    const long long kReadOnlyFolder = 0200000;  // O_RDONLY | O_DIRECTORY
    const long long handle = HostCall(HOST_OPEN, reinterpret_cast<INT_PTR>(folder), kReadOnlyFolder);
    if (handle < 0) return false;
    // linux_dirent64: inode, offset, record length, type, name.
    alignas(8) char entries[4096];
    for (;;) {
        const long long read = HostCall(HOST_GETDENTS64, handle, reinterpret_cast<INT_PTR>(entries), sizeof entries);
        // Zero ends the listing; an error also stops it, yet the function still returns true once
        // the folder opened.
        if (read <= 0) break;
        for (long long offset = 0; offset < read;) {
            unsigned short length = 0;
            // The 2-byte record length sits after the 8-byte inode and 8-byte offset; the name
            // follows it and the 1-byte type.
            memcpy(&length, entries + offset + 16, sizeof length);
            found(entries + offset + 19);
            offset += length;
        }
    }
    HostCall(HOST_CLOSE, handle);
    return true;
}

}  // namespace testsupport
