#include "StoreRead.h"

#include "StoreXml.h"

namespace {

// A file that fails to read is tried again after each of these pauses. They
// differ, so that a program holding the file at a steady beat (a backup or
// sync tool) cannot meet every try.
const DWORD kReadRetryMs[] = {20, 45, 70, 95};
const int kReadAttempts = int(sizeof(kReadRetryMs) / sizeof(kReadRetryMs[0])) + 1;

thread_local int t_triedOnce = 0;

}  // namespace

CStoreReadsTriedOnce::CStoreReadsTriedOnce() { ++t_triedOnce; }
CStoreReadsTriedOnce::~CStoreReadsTriedOnce() { --t_triedOnce; }

StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read) {
    return ReadRetrying(path, read, nullptr);
}

StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read,
                             const std::function<void(StoreReadResult found)>& then) {
    if (path.empty()) return STORE_MISSING;
    auto found = [&](StoreReadResult result) {
        if (then) then(result);
        return result;
    };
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
            if (read()) return found(STORE_READ);
            error = GetLastError();
            switch (LookForStoreFile(path)) {
            case FILE_ABSENT: return found(STORE_MISSING);
            case FILE_LINK_BROKEN: SetLastError(ERROR_CANT_RESOLVE_FILENAME); return STORE_UNREADABLE;
            case FILE_THERE: break;
            }
        }
        if (attempt == kReadAttempts || t_triedOnce > 0) {
            SetLastError(error);
            return STORE_UNREADABLE;
        }
        Sleep(kReadRetryMs[attempt - 1]);
    }
}
