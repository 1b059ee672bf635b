#include "StoreRead.h"

#include "StoreXml.h"

namespace {

// A file that fails to read is tried this often, this far apart.
const int kReadAttempts = 5;
const DWORD kReadRetryMs = 50;

bool IsMissing(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read) {
    if (path.empty()) return STORE_MISSING;
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        {
            // Each try waits for the data folder's lock once, and reads and
            // looks for a missing file in that one hold: a save putting the
            // file in place meanwhile does not make it look missing. A lock
            // that could not be had was waited for longer than all the tries
            // together: it is not waited for again.
            CStoreLockHold hold(&DataFolderLock());
            if (!hold.Held()) return STORE_UNREADABLE;
            if (read()) return STORE_READ;
            error = GetLastError();
            if (IsMissing(path)) return STORE_MISSING;
        }
        if (attempt == kReadAttempts) {
            SetLastError(error);
            return STORE_UNREADABLE;
        }
        Sleep(kReadRetryMs);
    }
}
