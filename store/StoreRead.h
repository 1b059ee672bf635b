// Reads of the store's files that tell a file that is not there from one that
// is there and cannot be read (another program may hold it with no sharing).
#pragma once
#include <windows.h>

#include <functional>
#include <string>

enum StoreReadResult {
    STORE_READ,        // what the file holds was read
    STORE_MISSING,     // there is no such file, or the path names none
    STORE_UNREADABLE,  // the file is there but could not be read or parsed, or
                       // it is a symbolic link that leads nowhere
};

// Runs read, under the data folder's lock, until it succeeds or the file at
// path is not there, which is answered at once; a file that is there is tried
// a few times, a moment apart (once while a CStoreReadsTriedOnce lives on the
// thread). On STORE_UNREADABLE the thread's last error is
// the reason: the last try's, ERROR_CANT_RESOLVE_FILENAME for a link that
// leads nowhere, ERROR_TIMEOUT when the lock could not be had (tried once).
StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read);
// ReadRetrying, and then, in the same hold of the lock in which read
// succeeded (STORE_READ) or the file was found missing (STORE_MISSING), then
// with that result: a change written there from what was read meets no other
// program's save in between.
StoreReadResult ReadRetrying(const std::wstring& path, const std::function<BOOL()>& read,
                             const std::function<void(StoreReadResult found)>& then);

// While one lives, ReadRetrying on this thread tries each file once, with no
// pause: for a caller that tries again later by itself (Linkward's retry
// timer), whose thread must go on answering meanwhile.
class CStoreReadsTriedOnce {
public:
    CStoreReadsTriedOnce();
    ~CStoreReadsTriedOnce();
    CStoreReadsTriedOnce(const CStoreReadsTriedOnce&) = delete;
    CStoreReadsTriedOnce& operator=(const CStoreReadsTriedOnce&) = delete;
};
