#include "SafeFileName.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

bool IsReservedDeviceName(const wchar_t* name) {
    // The device is named by what stands before the first dot, trailing blanks ignored.
    std::wstring base(name);
    size_t dot = base.find(L'.');
    if (dot != std::wstring::npos) base.resize(dot);
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (auto& c : base) c = (wchar_t)std::towupper(c);

    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (base == device) return true;
    if (base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) && base[3] >= L'0' &&
        base[3] <= L'9')
        return true;
    return false;
}

}  // namespace

bool IsSafeFileName(const wchar_t* name) {
    if (!name || !*name) return false;
    // "." and ".." name folders; two dots inside a name are harmless.
    if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) return false;
    for (const wchar_t* p = name; *p; ++p) {
        if (*p < 0x20 || std::wcschr(L"<>:\"/\\|?*", *p)) return false;
    }
    return !IsReservedDeviceName(name);
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

bool BuildNamedPath(std::wstring& path, const std::wstring& folder, const wchar_t* name, const wchar_t* extension) {
    path.clear();
    // Without a folder the name would be a file in the current folder. The
    // error tells the callers' failure messages why.
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!IsSafeFileName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::wstring built = folder + name + extension;
    if (built.size() > STORE_PATH_LIMIT) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    path = built;
    return true;
}
