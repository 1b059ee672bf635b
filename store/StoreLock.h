// The named lock of one data folder. Linkward and the settings library derive
// the same name from the folder, so both processes share it. Every store save
// holds it while it puts a file in place, every store read while it has a
// file open: a replace that leaves no file under the name for a moment (Wine's
// ReplaceFileW does) is then never met by a read of ours.
#pragma once
#include <windows.h>

#include <string>

// The longest a holder keeps the store waiting: a hold is a read, a change or
// a rename of one file, so only a process stopped while holding it keeps it
// longer.
constexpr DWORD STORE_LOCK_WAIT_MS = 2000;
// Once a wait has run out, the longest each later one waits while the hold
// that made it run out lasts: a holder that kept the lock that long keeps it
// (a program stopped while holding it), and every read and save then says so
// at once. Once anyone has had the lock since, the next wait is a whole one
// again.
constexpr DWORD STORE_LOCK_GLANCE_MS = 100;

class CStoreLock {
public:
    // folder: the data folder as DataFolderPath gives it.
    explicit CStoreLock(const std::wstring& folder);
    ~CStoreLock();
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;

    // Waits at most STORE_LOCK_WAIT_MS, or STORE_LOCK_GLANCE_MS after a wait
    // of this lock ran out while no one has had it since. False with
    // ERROR_TIMEOUT when another holder keeps it longer, with the system's
    // error when it cannot be made or opened. Any program of the user opens
    // it, elevated or not, whichever made it.
    // A holder that ended without letting go leaves it to the next one.
    bool Enter();
    void Leave();

    const std::wstring& Folder() const { return m_folder; }
    // True for the store's own folders, in any form of their paths: the data
    // folder and its Profiles\ and Macros\, where only the store makes files
    // under the names of its own.
    bool Covers(const std::wstring& folder) const;
    // The same for every form of one folder's path (case, trailing backslash,
    // the \\?\ prefix), and short enough for any object name.
    static std::wstring NameFor(const std::wstring& folder);

private:
    // True while the hold that made this lock's last wait run out lasts: no
    // one has had the lock since.
    bool SameHoldAsWhenWaitRanOut() const;

    std::wstring m_folder;
    HANDLE m_mutex = nullptr;
    // How many times anyone has had the lock, counted by every holder in
    // memory all of them share; null when that cannot be had, and every
    // wait is then a whole one.
    HANDLE m_holdsMapping = nullptr;
    volatile LONG* m_holds = nullptr;
    volatile LONG m_waitRanOut = 0;
    volatile LONG m_holdsWhenWaitRanOut = 0;
};

// Holds the lock for its own lifetime when it could be had; a null lock is
// always had.
class CStoreLockHold {
public:
    explicit CStoreLockHold(CStoreLock* lock) : m_lock(lock), m_held(!lock || lock->Enter()) {}
    ~CStoreLockHold() {
        if (m_lock && m_held) m_lock->Leave();
    }
    CStoreLockHold(const CStoreLockHold&) = delete;
    CStoreLockHold& operator=(const CStoreLockHold&) = delete;
    bool Held() const { return m_held; }

private:
    CStoreLock* m_lock;
    bool m_held;
};
