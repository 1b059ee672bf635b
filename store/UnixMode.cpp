#include "UnixMode.h"

#include <cstring>

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t* path);
using HostVersion = void(CDECL*)(const char** system, const char** release);

// Wine runs a Windows program as a Linux process of its own: the kernel
// answers its calls as any other's. Only these are made, each on a path; a
// build makes only the calls of its own width.
struct HostCallNumbers {
    long stat, chmod, rename, access;
    size_t modeAt;  // st_mode in the status stat fills
};
#if defined(__x86_64__)
const HostCalls kBuildsCalls = HOST_CALLS_LINUX_X86_64;
const HostCallNumbers kCalls = {4, 90, 82, 21, 24};
long HostCall(long number, const void* path, INT_PTR argument) {
    long long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"((long long)number), "D"(path), "S"((long long)argument)
                 : "rcx", "r11", "memory");
    return long(result);
}
#elif defined(__i386__)
const HostCalls kBuildsCalls = HOST_CALLS_LINUX_I386;
const HostCallNumbers kCalls = {195, 15, 38, 33, 16};  // stat64, chmod, rename, access; struct stat64
long HostCall(long number, const void* path, INT_PTR argument) {
    long result;
    asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(path), "c"(argument) : "memory");
    return result;
}
#else
const HostCalls kBuildsCalls = HOST_CALLS_NONE;
const HostCallNumbers kCalls = {};
long HostCall(long, const void*, INT_PTR) { return -38; }  // ENOSYS
#endif

// Linux's error numbers, as the calls above return them (negated).
enum : long {
    HOST_EPERM = 1,
    HOST_ENOENT = 2,
    HOST_EIO = 5,
    HOST_EACCES = 13,
    HOST_EBUSY = 16,
    HOST_EXDEV = 18,
    HOST_ENOTDIR = 20,
    HOST_EISDIR = 21,
    HOST_ENOSPC = 28,
    HOST_EROFS = 30,
    HOST_ENAMETOOLONG = 36,
    HOST_ENOTEMPTY = 39,
    HOST_ELOOP = 40,
    HOST_EDQUOT = 122,
};

DWORD WindowsError(long hostError) {
    switch (hostError) {
    case HOST_EPERM:
    case HOST_EACCES:
    case HOST_EISDIR: return ERROR_ACCESS_DENIED;
    case HOST_ENOENT: return ERROR_FILE_NOT_FOUND;
    case HOST_ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case HOST_EIO: return ERROR_IO_DEVICE;
    case HOST_EBUSY: return ERROR_BUSY;
    case HOST_EXDEV: return ERROR_NOT_SAME_DEVICE;
    case HOST_ENOSPC:
    case HOST_EDQUOT: return ERROR_DISK_FULL;
    case HOST_EROFS: return ERROR_WRITE_PROTECT;
    case HOST_ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case HOST_ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case HOST_ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return ERROR_WRITE_FAULT;
    }
}

FARPROC WineFunction(const wchar_t* module, const char* name) { return GetProcAddress(GetModuleHandleW(module), name); }

// This program's facts, asked once.
const HostFacts& Host() {
    static const HostFacts facts = ThisProgramsHost();
    return facts;
}

bool MakesHostCalls() { return kBuildsCalls != HOST_CALLS_NONE && HostCallsFor(Host()) == kBuildsCalls; }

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

// The permission bits of a Unix file, or the host's error (negative).
long HostMode(const std::string& path, unsigned& mode) {
    alignas(8) unsigned char status[256] = {};
    const long result = HostCall(kCalls.stat, path.c_str(), reinterpret_cast<INT_PTR>(status));
    if (result != 0) return result;
    memcpy(&mode, status + kCalls.modeAt, sizeof(mode));
    mode &= 07777;
    return 0;
}

}  // namespace

HostCalls HostCallsFor(const HostFacts& facts) {
    // The calls' numbers are Linux's: another host numbers them otherwise.
    if (!facts.underWine || facts.hostSystem != "Linux") return HOST_CALLS_NONE;
    if (facts.programBits == 64) return HOST_CALLS_LINUX_X86_64;
    if (facts.programBits == 32 && !facts.wow64) return HOST_CALLS_LINUX_I386;
    return HOST_CALLS_NONE;
}

HostFacts ThisProgramsHost() {
    HostFacts facts;
    facts.underWine = WineFunction(L"kernel32.dll", "wine_get_unix_file_name") != nullptr;
    const auto version = reinterpret_cast<HostVersion>(WineFunction(L"ntdll.dll", "wine_get_host_version"));
    const char *system = nullptr, *release = nullptr;
    if (version) version(&system, &release);
    (void)release;
    if (system) facts.hostSystem = system;
    facts.programBits = int(sizeof(void*) * 8);
    BOOL wow64 = FALSE;
    facts.wow64 = IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    return facts;
}

bool CopyUnixMode(const std::wstring& from, const std::wstring& to) {
    if (!Host().underWine) return true;
    if (!MakesHostCalls()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    const std::string source = UnixPath(from), target = UnixPath(to);
    if (source.empty() || target.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    unsigned wanted = 0, given = 0;
    long result = HostMode(source, wanted);
    if (result == 0 && (HostMode(target, given) != 0 || given != wanted)) {
        result = HostCall(kCalls.chmod, target.c_str(), INT_PTR(wanted));
        // A file system whose modes are fixed gives every file the one mode.
        if (result != 0 && HostMode(target, given) == 0 && given == wanted) result = 0;
    }
    if (result != 0) SetLastError(WindowsError(-result));
    return result == 0;
}

DWORD RenameThroughHost(const std::wstring& from, const std::wstring& to) {
    if (!MakesHostCalls()) return ERROR_NOT_SUPPORTED;
    const std::string source = UnixPath(from), target = UnixPath(to);
    if (source.empty() || target.empty()) return ERROR_NOT_SUPPORTED;
    const long result = HostCall(kCalls.rename, source.c_str(), reinterpret_cast<INT_PTR>(target.c_str()));
    if (result == 0) return ERROR_SUCCESS;
    // A file that is a mount point is never renamed over: when it is a
    // read-only one, that is what the user can mend.
    if (-result == HOST_EBUSY && HostWriteRefusal(to) == ERROR_WRITE_PROTECT) return ERROR_WRITE_PROTECT;
    return WindowsError(-result);
}

DWORD HostWriteRefusal(const std::wstring& path) {
    if (!MakesHostCalls()) return ERROR_SUCCESS;
    const std::string unixPath = UnixPath(path);
    const long kWriteAccess = 2;  // W_OK
    const long result = unixPath.empty() ? 0 : HostCall(kCalls.access, unixPath.c_str(), kWriteAccess);
    return result == 0 ? DWORD(ERROR_SUCCESS) : WindowsError(-result);
}
