/*
 * Counts what a process holds open. Windows handles come from the system-wide handle list that
 * NtQuerySystemInformation returns, filtered by process id. Under Wine, this process's host
 * descriptors come from listing /proc/self/fd.
 */
#include "OpenCount.h"

#include <cstring>
#include <vector>

#include "HostCalls.h"
#include "HostFileMode.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG informationClass, void* buffer, ULONG size, ULONG* needed);

const ULONG kExtendedHandleInformation = 64;  // SystemExtendedHandleInformation
// The status that asks for a larger buffer.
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
    // The buffer doubles from 64 KiB until the whole list fits; handles opened in the meantime can
    // need further rounds.
    while ((status = query(kExtendedHandleInformation, list.data(), ULONG(list.size()), &needed)) ==
           kInfoLengthMismatch)
        list.resize(list.size() * 2);
    // Any other failure status counts as zero handles.
    if (status < 0) return 0;
    // The list begins with its entry count and one more pointer-sized word, and the entries
    // follow.
    const ULONG_PTR entries = *reinterpret_cast<const ULONG_PTR*>(list.data());
    const HandleEntry* entry = reinterpret_cast<const HandleEntry*>(list.data() + 2 * sizeof(ULONG_PTR));
    size_t count = 0;
    for (ULONG_PTR i = 0; i < entries; ++i)
        if (entry[i].processId == processId) ++count;
    return count;
}

size_t HostDescriptorCount() {
    if (!UnderWine()) return 0;
    // Its own descriptors, which the host lists for it alone.
    size_t count = 0;
    // A failed listing gives 0 rather than a partial count; names starting with a dot, "." and
    // ".." among them, are not counted.
    if (!ForEachHostEntry("/proc/self/fd", [&](const char* name) { count += name[0] != '.'; })) return 0;
    return count - 1;  // the folder's own
}

}  // namespace testsupport
