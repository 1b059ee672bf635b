/*
 * Compares files by identity and makes relative symbolic links, first with CreateSymbolicLinkW and
 * otherwise with the host's ln under Wine. A file's identity is its volume serial number and file
 * index, read through an open handle, so a link and its target compare equal when the link
 * resolves to that target.
 */
#include "SymbolicLink.h"

#include <windows.h>

#include "TestSupport.h"

namespace testsupport {

namespace {

bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Only attributes are asked for, with full sharing, so files open elsewhere can still be
    // identified; a symbolic link is followed to its target.
    HANDLE file =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return ok != FALSE;
}

}  // namespace

bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return FileIdentity(a, first) && FileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool MakeSymbolicLink(const std::wstring& linkPath, const std::wstring& relativeTarget) {
    // The folder keeps its trailing backslash; a path without a backslash gives an empty folder.
    const std::wstring folder = linkPath.substr(0, linkPath.find_last_of(L'\\') + 1);
    const std::wstring target = folder + relativeTarget;
    const DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // The link counts only when it resolves to the intended file; the stored target stays relative
    // and resolves from the link's folder.
    if (CreateSymbolicLinkW(linkPath.c_str(), relativeTarget.c_str(), allowUnprivileged) && FileExists(linkPath))
        return SameFile(linkPath, target);

    // ln is given the target with forward slashes.
    std::wstring unixTarget = relativeTarget;
    for (wchar_t& c : unixTarget)
        if (c == L'\\') c = L'/';
    const std::wstring name = linkPath.substr(folder.size());
    // Wine starts a Unix program without a handle to wait on: the link's
    // appearance tells that it ran.
    for (const wchar_t* ln : {L"Z:\\bin\\ln", L"Z:\\usr\\bin\\ln"}) {
        if (!FileExists(ln)) continue;
        std::wstring commandLine = std::wstring(L"\"") + ln + L"\" -s \"" + unixTarget + L"\" \"" + name + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // ln runs in the link's folder, so it gets the bare link name and the relative target as
        // it is.
        if (!CreateProcessW(ln, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &process))
            continue;
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
        // Returns after the first ln that starts, whatever the wait gives.
        return WaitFor([&] { return SameFile(linkPath, target); }, 5000);
    }
    return false;
}

}  // namespace testsupport
