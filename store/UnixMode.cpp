#include "UnixMode.h"

#include <windows.h>

#include <cstring>

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t* path);
using HostVersion = void(CDECL*)(const char** system, const char** release);

// Wine runs a Windows program as a Linux process of its own: the kernel
// answers its calls as any other's. Only these two are made, each on a path.
#if defined(__x86_64__)
const long long kStat = 4, kChmod = 90, kRename = 82;
const size_t kModeAt = 24;  // st_mode in struct stat
long long HostCall(long long number, const void* path, long long argument) {
    long long result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(path), "S"(argument) : "rcx", "r11", "memory");
    return result;
}
#elif defined(__i386__)
const long kStat = 195, kChmod = 15, kRename = 38;  // stat64, chmod, rename
const size_t kModeAt = 16;                          // st_mode in struct stat64
long HostCall(long number, const void* path, long argument) {
    long result;
    asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(path), "c"(argument) : "memory");
    return result;
}
#endif

FARPROC WineFunction(const wchar_t* module, const char* name) { return GetProcAddress(GetModuleHandleW(module), name); }

bool IsWine() { return WineFunction(L"kernel32.dll", "wine_get_unix_file_name") != nullptr; }

// The kernel's calls are Linux's: another host numbers them otherwise.
bool HostIsLinux() {
    static const bool onLinux = [] {
        const auto version = reinterpret_cast<HostVersion>(WineFunction(L"ntdll.dll", "wine_get_host_version"));
        const char *system = nullptr, *release = nullptr;
        if (version) version(&system, &release);
        return system && strcmp(system, "Linux") == 0;
    }();
    return onLinux;
}

// The Unix path Wine maps a path to, as the host's bytes; empty when none.
std::string UnixPath(const std::wstring& path) {
    static const auto convert =
        reinterpret_cast<UnixFileName>(WineFunction(L"kernel32.dll", "wine_get_unix_file_name"));
    char* name = convert ? convert(path.c_str()) : nullptr;
    if (!name) return std::string();
    const std::string unixPath = name;
    HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
}

bool CopyHostMode(const std::string& from, const std::string& to) {
#if defined(__x86_64__) || defined(__i386__)
    alignas(8) unsigned char status[256] = {};
    if (HostCall(kStat, from.c_str(), reinterpret_cast<INT_PTR>(status)) != 0) return false;
    unsigned mode = 0;
    memcpy(&mode, status + kModeAt, sizeof(mode));
    return HostCall(kChmod, to.c_str(), mode & 07777) == 0;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

}  // namespace

bool CopyUnixMode(const std::wstring& from, const std::wstring& to) {
    if (!IsWine()) return true;
    if (!HostIsLinux()) return false;
    const std::string source = UnixPath(from), target = UnixPath(to);
    return !source.empty() && !target.empty() && CopyHostMode(source, target);
}

bool RenameOverReadersSharingDeletion(const std::wstring& from, const std::wstring& to) {
#if defined(__x86_64__) || defined(__i386__)
    if (!IsWine() || !HostIsLinux()) return false;
    // A handle asking to delete the file opens only when every reader shares
    // deletion, and while it is held no reader that shares none gets in.
    HANDLE held = CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    const std::string source = UnixPath(from), target = UnixPath(to);
    const bool renamed = !source.empty() && !target.empty() &&
                         HostCall(kRename, source.c_str(), reinterpret_cast<INT_PTR>(target.c_str())) == 0;
    CloseHandle(held);
    if (!renamed) SetLastError(ERROR_SHARING_VIOLATION);
    return renamed;
#else
    (void)from;
    (void)to;
    return false;
#endif
}
