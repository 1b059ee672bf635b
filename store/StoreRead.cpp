#include "StoreRead.h"

#include "StoreXml.h"

namespace {

// A file that fails to read is tried this often, this far apart.
const int kReadAttempts = 5;
const DWORD kReadRetryMs = 50;

// Asked as the store reads, under the data folder's lock: a save putting the
// file in place meanwhile does not make it look missing.
bool IsMissing(const std::wstring& path) {
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held() || GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read) {
    if (path.empty()) return STORE_MISSING;
    for (int attempt = 1;; ++attempt) {
        if (read()) return STORE_READ;
        const DWORD error = GetLastError();
        if (IsMissing(path)) return STORE_MISSING;
        if (attempt == kReadAttempts) {
            SetLastError(error);
            return STORE_UNREADABLE;
        }
        Sleep(kReadRetryMs);
    }
}
