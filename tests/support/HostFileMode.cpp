/*
 * Reads and sets a file's Unix permission bits under Wine by running the host's own stat and chmod
 * through /bin/sh, and lists a folder's files through a direct host stat call. Windows paths
 * become Unix paths through kernel32's wine_get_unix_file_name export, whose presence also answers
 * UnderWine. A Unix program started by Wine gives no handle to wait on, so RunHostScript waits for
 * a marker file the script makes last. HostFileMode and SetHostFileMode each name that marker
 * after the target path and delete it afterwards.
 */
#include "HostFileMode.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "HostCalls.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

using UnixFileName = char*(CDECL*)(const wchar_t* path);

UnixFileName UnixNameFunction() {
    // Null outside Wine, where kernel32 has no such export; callers treat null as not being under
    // Wine.
    return reinterpret_cast<UnixFileName>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
}

std::wstring UnixPath(const std::wstring& path) {
    const UnixFileName convert = UnixNameFunction();
    // The buffer the call returns is given back with HeapFree on the process heap below.
    char* name = convert ? convert(path.c_str()) : nullptr;
    // Empty when not under Wine or when the path could not be converted.
    if (!name) return std::wstring();
    std::wstring wide;
    for (const char* c = name; *c; ++c) wide += wchar_t((unsigned char)*c);  // the tests' paths are ASCII
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
}

// Runs the shell script with the arguments; Wine starts a Unix program
// without a handle to wait on, so the script's last act makes `done`, and
// that is waited for.
bool RunHostScript(const std::wstring& script, const std::wstring& arguments, const std::wstring& done) {
    // A marker left over from an earlier run would end the wait at once.
    DeleteFileW(done.c_str());
    // The script is given to sh -c with "sh" as its $0, so the arguments that follow are $1, $2,
    // ... inside it.
    std::wstring line = L"sh -c \"" + script + L"\" sh " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    // The marker is the only sign that the script finished; without it for 10 seconds the run
    // counts as failed.
    return WaitFor([&] { return FileExists(done); }, 10000);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

bool UnderWine() { return UnixNameFunction() != nullptr; }

int HostFileMode(const std::wstring& path) {
    const std::wstring out = path + L".mode";
    // Written aside and moved in: the file appears whole.
    if (!RunHostScript(L"stat -c %a \\\"$1\\\" > \\\"$2.part\\\" && mv \\\"$2.part\\\" \\\"$2\\\"",
                       Quoted(UnixPath(path)) + L" " + Quoted(UnixPath(out)), out))
        return -1;
    // The marker file is itself the output: the octal mode stat printed, such as "640\n".
    const std::vector<unsigned char> bytes = ReadFileBytes(out);
    DeleteFileW(out.c_str());
    unsigned mode = 0;
    const std::string text(bytes.begin(), bytes.end());
    // %o reads the digits as octal, so "640" gives 0640 (416); text that does not parse gives -1.
    return sscanf(text.c_str(), "%o", &mode) == 1 ? int(mode) : -1;
}

bool SetHostFileMode(const std::wstring& path, int mode) {
    const std::wstring done = path + L".chmod";
    // Room for a four-digit mode such as 7777 and its terminator.
    wchar_t octal[8] = L"";
    swprintf(octal, 8, L"%o", unsigned(mode));
    // The script does not check chmod's result: the marker is made either way, and the mode is
    // checked by reading it back below.
    const bool ran =
        RunHostScript(L"chmod $1 \\\"$2\\\"; : > \\\"$3\\\"",
                      std::wstring(octal) + L" " + Quoted(UnixPath(path)) + L" " + Quoted(UnixPath(done)), done);
    DeleteFileW(done.c_str());
    return ran && HostFileMode(path) == mode;
}

std::vector<HostFileStatus> HostFolderFiles(const std::wstring& folder) {
    std::vector<HostFileStatus> files;
    std::string unixFolder;
    // Narrowed character by character, undoing UnixPath's widening.
    for (wchar_t c : UnixPath(folder)) unixFolder += char(c);
    // Empty outside Wine or for a folder that cannot be converted, which gives an empty list.
    if (unixFolder.empty()) return files;
    ForEachHostEntry(unixFolder.c_str(), [&](const char* name) {
        // Skips "." and ".." along with every other name that starts with a dot.
        if (name[0] == '.') return;
        // struct stat: st_mode at 24, st_size at 48.
        alignas(8) unsigned char status[256] = {};
        const std::string path = unixFolder + "/" + name;
        // An entry that cannot be stat'ed is left out instead of failing the whole list.
        if (HostCall(HOST_STAT, reinterpret_cast<INT_PTR>(path.c_str()), reinterpret_cast<INT_PTR>(status)) != 0)
            return;
        HostFileStatus file;
        file.name = name;
        unsigned mode = 0;
        memcpy(&mode, status + 24, sizeof mode);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
        file.mode = int(mode & 07777);
        memcpy(&file.size, status + 48, sizeof file.size);
        files.push_back(file);
    });
    return files;
}

}  // namespace testsupport
