#include "UnixMode.h"

#include <windows.h>

namespace {

// How long the host's shell is given to start and copy the mode.
const DWORD kHostWaitMs = 1000;

using UnixFileName = char*(CDECL*)(const wchar_t* path);
using DosFileName = wchar_t*(CDECL*)(const char* path);

FARPROC WineFunction(const char* name) { return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name); }

std::wstring FromUtf8(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
    wide.resize(size_t(length) - 1);
    return wide;
}

// The Unix path Wine maps a path to; empty outside Wine.
std::wstring UnixPath(const std::wstring& path) {
    static const auto convert = reinterpret_cast<UnixFileName>(WineFunction("wine_get_unix_file_name"));
    char* name = convert ? convert(path.c_str()) : nullptr;
    if (!name) return std::wstring();
    const std::wstring unixPath = FromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
}

// The host's shell as a path Wine starts; empty outside Wine.
std::wstring HostShell() {
    static const auto convert = reinterpret_cast<DosFileName>(WineFunction("wine_get_dos_file_name"));
    wchar_t* name = convert ? convert("/bin/sh") : nullptr;
    if (!name) return std::wstring();
    const std::wstring shell = name;
    HeapFree(GetProcessHeap(), 0, name);
    return GetFileAttributesW(shell.c_str()) == INVALID_FILE_ATTRIBUTES ? std::wstring() : shell;
}

// An argument as Wine splits a command line for a Unix program: Windows
// paths hold no double quote.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

bool IsWine() { return WineFunction("wine_get_unix_file_name") != nullptr; }

}  // namespace

bool CopyUnixMode(const std::wstring& from, const std::wstring& to) {
    if (!IsWine()) return true;
    const std::wstring shell = HostShell(), source = UnixPath(from), target = UnixPath(to);
    wchar_t folder[MAX_PATH + 1] = L"", done[MAX_PATH + 1] = L"";
    if (shell.empty() || source.empty() || target.empty() || !GetTempPathW(MAX_PATH + 1, folder) ||
        !GetTempFileNameW(folder, L"orv", 0, done))
        return false;
    // Wine starts a Unix program without a handle to wait on: the shell
    // removes the file made here once the mode is copied (GNU chmod, else BSD's).
    const std::wstring marker = UnixPath(done);
    std::wstring line = L"sh -c \"chmod --reference=\\\"$1\\\" \\\"$2\\\" 2>/dev/null || "
                        L"chmod \\\"$(stat -f %Lp \\\"$1\\\")\\\" \\\"$2\\\"; rm -f \\\"$3\\\"\" sh " +
                        Quoted(source) + L" " + Quoted(target) + L" " + Quoted(marker);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    bool copied = !marker.empty() && CreateProcessW(shell.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                                    nullptr, nullptr, &startup, &process);
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    const ULONGLONG deadline = GetTickCount64() + kHostWaitMs;
    while (copied && GetFileAttributesW(done) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= deadline) copied = false;
        else Sleep(1);
    }
    DeleteFileW(done);
    return copied;
}
