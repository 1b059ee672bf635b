/*
 * Turns a stored program path, often a shortcut, into the path to launch. Windows Installer's
 * advertised-shortcut queries, bound once from msi.dll, are tried first. A shortcut the installer
 * does not know is read as a shell link. ChooseLaunchPath then picks the stored path, the target,
 * or the target without " (x86)".
 */
#include "ShortcutTarget.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Windows Installer's queries, bound by ordinal.
typedef UINT(WINAPI* MsiGetShortcutTargetFn)(LPCWSTR shortcut, LPWSTR productCode, LPWSTR featureId,
                                             LPWSTR componentCode);
typedef INT(WINAPI* MsiGetComponentPathFn)(LPCWSTR product, LPCWSTR component, LPWSTR path, DWORD* pathSize);
const WORD kMsiGetShortcutTargetOrdinal = 217;
const WORD kMsiGetComponentPathOrdinal = 173;
const UINT kNotAdvertised = ERROR_FUNCTION_FAILED;  // 1627

struct MsiQueries {
    MsiGetShortcutTargetFn shortcutTarget = nullptr;
    MsiGetComponentPathFn componentPath = nullptr;
};

const MsiQueries& Msi() {
    // The lambda runs once, on the first call. msi.dll then stays loaded, and a query missing from
    // it is left null and skipped.
    static MsiQueries queries = [] {
        MsiQueries q;
        if (HMODULE msi = LoadLibraryW(L"msi.dll")) {
            q.shortcutTarget =
                (MsiGetShortcutTargetFn)(void*)GetProcAddress(msi, MAKEINTRESOURCEA(kMsiGetShortcutTargetOrdinal));
            q.componentPath =
                (MsiGetComponentPathFn)(void*)GetProcAddress(msi, MAKEINTRESOURCEA(kMsiGetComponentPathOrdinal));
        }
        return q;
    }();
    return queries;
}

BOOL ShellLinkTarget(const wchar_t* path, wchar_t* target) {
    IShellLinkW* link = nullptr;
    // CoCreateInstance fails, and so does this function, on a thread where COM is not initialized.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link)))
        return FALSE;
    BOOL ok = FALSE;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        if (SUCCEEDED(file->Load(path, STGM_READ)) && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0))) ok = TRUE;
        file->Release();
    }
    link->Release();
    return ok;
}

void RemoveAll(std::wstring& text, const std::wstring& part) {
    // The search resumes where the removed part began, so back-to-back copies are all removed.
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

BOOL ResolveShortcutTarget(const wchar_t* path, wchar_t* target) {
    // target must hold MAX_PATH characters, and it is empty on every FALSE.
    target[0] = 0;
    const MsiQueries& msi = Msi();
    UINT answer = kNotAdvertised;
    wchar_t product[39] = {}, feature[39] = {}, component[39] = {};
    if (msi.shortcutTarget) answer = msi.shortcutTarget(path, product, feature, component);
    // An advertised shortcut counts as resolved even when msi.dll offers no component-path query.
    // target then stays empty, and ChooseLaunchPath keeps the stored path.
    if (answer == ERROR_SUCCESS) {
        DWORD size = MAX_PATH;
        if (msi.componentPath) msi.componentPath(product, component, target, &size);
        target[MAX_PATH - 1] = 0;
        return TRUE;
    }
    // Any installer error other than not-advertised ends the search without trying the shell link.
    if (answer == kNotAdvertised && ShellLinkTarget(path, target)) return TRUE;
    target[0] = 0;
    return FALSE;
}

std::wstring ChooseLaunchPath(const std::wstring& stored, BOOL resolved, const std::wstring& target,
                              BOOL targetExists) {
    // A shortcut that resolves to nothing (an advertised shortcut without a
    // component path, a link without a file target) falls back to the stored path.
    if (!resolved || target.empty()) return stored;
    if (targetExists) return target;
    // A 64-bit program's shortcut seen from a 32-bit process names the wrong folder.
    std::wstring fixed = target;
    // For example, C:\Program Files (x86)\Foo\foo.exe becomes C:\Program Files\Foo\foo.exe. The
    // result is not checked for existence.
    RemoveAll(fixed, L" (x86)");
    return fixed;
}

std::wstring LaunchPathFor(const std::wstring& stored) {
    wchar_t target[MAX_PATH] = {};
    BOOL resolved = ResolveShortcutTarget(stored.c_str(), target);
    BOOL exists = resolved && target[0] && GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES;
    return ChooseLaunchPath(stored, resolved, target, exists);
}
