#include "FilePresence.h"

#include <windows.h>

namespace {

bool IsNotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

FILE_PRESENCE FindFilePresence(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Windows gives a link's own attributes: whether it leads anywhere
        // shows when it is opened.
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FILE_THERE;
        HANDLE file =
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return FILE_THERE;
        }
        return IsNotFound(GetLastError()) ? FILE_LINK_BROKEN : FILE_THERE;
    }
    // Anything else than "not found" is a file there that cannot be looked at.
    if (!IsNotFound(GetLastError())) return FILE_THERE;
    // Wine follows every link and lists none whose target is missing: a
    // search for the exact name finds it and gives no entry.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return FILE_THERE;
    }
    return GetLastError() == ERROR_NO_MORE_FILES ? FILE_LINK_BROKEN : FILE_ABSENT;
}
