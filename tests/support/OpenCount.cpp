#include "OpenCount.h"

#include <cstring>
#include <vector>

#include "HostFileMode.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG informationClass, void* buffer, ULONG size, ULONG* needed);

const ULONG kExtendedHandleInformation = 64;  // SystemExtendedHandleInformation
const LONG kInfoLengthMismatch = LONG(0xC0000004);

// One entry of the system's handle list (SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX).
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT type;
    ULONG attributes;
    ULONG reserved;
};

}  // namespace

size_t HandleCount(DWORD processId) {
    const auto query = reinterpret_cast<QuerySystemInformation>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation"));
    if (!query) return 0;
    std::vector<BYTE> list(1 << 16);
    LONG status;
    ULONG needed = 0;
    while ((status = query(kExtendedHandleInformation, list.data(), ULONG(list.size()), &needed)) ==
           kInfoLengthMismatch)
        list.resize(list.size() * 2);
    if (status < 0) return 0;
    const ULONG_PTR entries = *reinterpret_cast<const ULONG_PTR*>(list.data());
    const HandleEntry* entry = reinterpret_cast<const HandleEntry*>(list.data() + 2 * sizeof(ULONG_PTR));
    size_t count = 0;
    for (ULONG_PTR i = 0; i < entries; ++i)
        if (entry[i].processId == processId) ++count;
    return count;
}

namespace {

// The host kernel's calls, made by this process itself: Wine opens files in
// its server, so a listing of Z:\proc\self\fd would list the server's
// descriptors, which every program of the session shares.
#if defined(__x86_64__)
const long long kOpen = 2, kClose = 3, kGetDents64 = 217;
long long HostCall(long long number, long long a, long long b, long long c) {
    long long result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}
#elif defined(__i386__)
const long kOpen = 5, kClose = 6, kGetDents64 = 220;
long HostCall(long number, long a, long b, long c) {
    long result;
    asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}
#endif

}  // namespace

size_t HostDescriptorCount() {
#if defined(__x86_64__) || defined(__i386__)
    if (!UnderWine()) return 0;
    const long kReadOnlyFolder = 0200000;  // O_RDONLY | O_DIRECTORY
    const auto folder = HostCall(kOpen, reinterpret_cast<INT_PTR>("/proc/self/fd"), kReadOnlyFolder, 0);
    if (folder < 0) return 0;
    // linux_dirent64: inode, offset, record length, type, name.
    alignas(8) char entries[4096];
    size_t count = 0;
    for (;;) {
        const auto read = HostCall(kGetDents64, folder, reinterpret_cast<INT_PTR>(entries), sizeof entries);
        if (read <= 0) break;
        for (long offset = 0; offset < read;) {
            unsigned short length = 0;
            memcpy(&length, entries + offset + 16, sizeof length);
            if (entries[offset + 19] != '.') ++count;
            offset += length;
        }
    }
    HostCall(kClose, folder, 0, 0);
    return count - 1;  // the folder's own
#else
    return 0;
#endif
}

}  // namespace testsupport
