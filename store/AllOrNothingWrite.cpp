#include "AllOrNothingWrite.h"

#include <windows.h>

#include <vector>

#include "FilePresence.h"
#include "PathParts.h"
#include "SaveFileNames.h"
#include "StoreLock.h"
#include "UnixMode.h"

namespace {

// The other program reads a file only for a moment: a rename that its read
// blocks is tried again for about a second, in short steps.
const ULONGLONG kReplaceWaitMs = 1000;
const DWORD kReplaceStepMs = 5;
const int kNameAttempts = 64;

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a file keeps of its attributes; its new content is archived anew.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The new file is held open until it is in place: a save in another process
// takes only the new files that no one holds for leftovers.
HANDLE CreateFileBeside(const std::wstring& folder, std::wstring& path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = SaveFileBeside(folder, SAVE_NEW_FILE);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) continue;
        // Wine tells a read-only file system as access denied.
        const DWORD refusal = error == ERROR_ACCESS_DENIED ? HostWriteRefusal(folder) : DWORD(ERROR_SUCCESS);
        SetLastError(refusal != ERROR_SUCCESS ? refusal : error);
        return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// New files that no one holds were left by a save that ended before it put
// them in place (a crash, a stopped process). A held one is a running save's.
void RemoveLeftovers(const std::wstring& folder) {
    for (const std::wstring& name : SaveFilesIn(folder, SAVE_NEW_FILE)) {
        HANDLE file =
            CreateFileW((folder + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
}

bool WriteAndFlush(HANDLE file, const std::string& bytes) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        DWORD chunk = left > 0x10000000 ? 0x10000000 : DWORD(left), done = 0;
        if (!WriteFile(file, at, chunk, &done, nullptr)) return false;
        if (done == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        at += done;
        left -= done;
    }
    return FlushFileBuffers(file) != FALSE;
}

// The file a save replaces: the one the path names, through symbolic links.
struct Target {
    std::wstring path;
    std::wstring namedFolder;  // where the name saved to stands: the link's folder
    bool exists = false;
    DWORD attributes = 0;
};

std::wstring FullPath(const std::wstring& path) {
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::vector<wchar_t> full(length);
    length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    return length && length < full.size() ? std::wstring(full.data(), length) : path;
}

std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

// Where the opened file really is; empty when the platform cannot say.
std::wstring FinalPath(HANDLE file) {
    std::vector<wchar_t> path(MAX_PATH + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()), VOLUME_NAME_DOS);
        if (length == 0) return std::wstring();
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(length + 1);
    }
    return std::wstring();
}

bool FindTarget(const std::wstring& path, Target& target) {
    target.path = path;
    target.namedFolder = FolderOf(FullPath(path));
    switch (FindFilePresence(path)) {
    case FILE_ABSENT:
        return true;  // a new file
    // A plain file in its place would part the link from the file it names.
    case FILE_LINK_BROKEN: SetLastError(ERROR_CANT_RESOLVE_FILENAME); return false;
    case FILE_THERE: break;
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // Wine renames over a read-only file where Windows refuses: refused here
    // for both, as creating the file would be.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    target.exists = true;
    target.attributes = attributes;
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    std::wstring final = FinalPath(file);
    CloseHandle(file);
    // A link's target is written beside it; a plain file keeps the path it was given.
    if (!final.empty() &&
        CompareStringOrdinal(WithoutLongPathPrefix(final).c_str(), -1, FullPath(path).c_str(), -1, TRUE) != CSTR_EQUAL)
        target.path = final;
    return true;
}

// The new file takes what the old one was besides its content, while it is
// still empty: its attributes, and its access rights where the volume has
// them to give. Wine makes the rights set on a file its Unix mode, coarsely
// (the group gets the owner's rights, reading brings execution): the mode
// itself is given last. Rights that were read and cannot be given fail the
// save: the content would be open to more than the old file was.
bool TakeOver(const Target& target, const std::wstring& newPath) {
    if (!target.exists) return true;
    DWORD kept = target.attributes & kKeptAttributes;
    if (kept && !SetFileAttributesW(newPath.c_str(), kept | FILE_ATTRIBUTE_ARCHIVE)) return false;
    DWORD needed = 0;
    GetFileSecurityW(target.path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed) {
        std::vector<BYTE> security(needed);
        if (GetFileSecurityW(target.path.c_str(), DACL_SECURITY_INFORMATION, security.data(), needed, &needed) &&
            !SetFileSecurityW(newPath.c_str(), DACL_SECURITY_INFORMATION, security.data()))
            return false;
    }
    return CopyUnixMode(target.path, newPath);
}

// Under the lock, before the first move: what ended saves left in a folder
// of the store's own goes, a replace cut off being finished first.
void TidyFolder(const std::wstring& folder, const CStoreLock& lock) {
    if (!lock.Covers(folder)) return;
    FinishInterruptedReplaces(folder);
    RemoveLeftovers(folder);
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The folder of the name saved to, and the folder of the file it names.
void TidyFolders(const Target& target, const CStoreLock& lock) {
    TidyFolder(target.namedFolder, lock);
    if (!SameFolder(FolderOf(target.path), target.namedFolder)) TidyFolder(FolderOf(target.path), lock);
}

enum PlaceOutcome { PLACED, HELD_BY_READER, REPLACE_IN_TWO_MOVES, PLACE_FAILED };

// One try, under the lock, to rename the new file over the target; the last
// error tells why it failed.
PlaceOutcome TryToPlace(const std::wstring& newPath, const Target& target) {
    if (MoveFileExW(newPath.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return PLACED;
    const DWORD error = GetLastError();
    // A handle asking to delete the file opens only when every reader shares
    // deletion, and while it is held no reader that shares none gets in.
    HANDLE held = CreateFileW(target.path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        const bool reader = GetLastError() == ERROR_SHARING_VIOLATION;
        SetLastError(error);
        return reader ? HELD_BY_READER : PLACE_FAILED;
    }
    // Readers that share deletion, or none: what refused the rename is
    // asked of the host, which tells its true cause.
    const DWORD renamed = RenameThroughHost(newPath, target.path);
    CloseHandle(held);
    if (renamed == ERROR_SUCCESS) return PLACED;
    if (renamed == ERROR_NOT_SUPPORTED) {
        SetLastError(error);
        return REPLACE_IN_TWO_MOVES;
    }
    SetLastError(renamed);
    return PLACE_FAILED;
}

bool PutInPlace(HANDLE& newFile, const std::wstring& newPath, const Target& target, CStoreLock* lock) {
    const ULONGLONG deadline = GetTickCount64() + kReplaceWaitMs;
    bool tidy = lock != nullptr;
    for (;;) {
        PlaceOutcome outcome;
        {
            CStoreLockHold hold(lock);
            if (!hold.Held()) return false;
            if (tidy) TidyFolders(target, *lock);
            tidy = false;
            outcome = TryToPlace(newPath, target);
        }
        if (outcome == PLACED) return true;
        if (outcome == PLACE_FAILED) return false;
        // Only a reader that shares no deletion is waited for: the other
        // program reads a file only for a moment.
        if (outcome == REPLACE_IN_TWO_MOVES || GetTickCount64() >= deadline) break;
        Sleep(kReplaceStepMs);
    }
    // A reader that shares no deletion has held the file all along: Windows
    // keeps it from being replaced at all, and Wine's ReplaceFileW moves the
    // old file aside instead. So it does for readers that share deletion
    // where the host's kernel is not asked; elsewhere they are renamed over
    // in one step above, as Windows does, also under Wine.
    CStoreLockHold hold(lock);
    if (!hold.Held()) return false;
    // ReplaceFileW refuses a new file that any handle holds; the lock keeps
    // the other program's saves from taking it for a leftover meanwhile.
    CloseHandle(newFile);
    newFile = INVALID_HANDLE_VALUE;
    return ReplaceHeldFile(target.path, newPath, target.namedFolder);
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool read = GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
    if (read) {
        bytes.resize(size_t(size.QuadPart));
        DWORD done = 0;
        read =
            bytes.empty() || (ReadFile(file, &bytes[0], DWORD(bytes.size()), &done, nullptr) && done == bytes.size());
    }
    const DWORD error = read ? ERROR_SUCCESS : (GetLastError() ? GetLastError() : DWORD(ERROR_READ_FAULT));
    CloseHandle(file);
    SetLastError(error);
    return read;
}

bool FinishInterruptedSaves(const std::wstring& path, const CStoreLock& lock) {
    const std::wstring folder = FolderOf(path);
    return lock.Covers(folder) && FinishInterruptedReplaces(folder);
}

bool WriteFileAllOrNothing(const std::wstring& path, const std::string& bytes, bool& failedWriting, CStoreLock* lock) {
    failedWriting = false;
    Target target;
    if (!FindTarget(path, target)) return false;
    std::wstring newPath;
    HANDLE file = CreateFileBeside(FolderOf(target.path), newPath);
    if (file == INVALID_HANDLE_VALUE) return false;
    // No byte is written before the new file is as closed to others as the old one.
    bool written = TakeOver(target, newPath) && WriteAndFlush(file, bytes);
    DWORD error = GetLastError();
    bool placed = written && PutInPlace(file, newPath, target, lock);
    if (written && !placed) error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (placed) return true;
    failedWriting = !written;
    DeleteFileW(newPath.c_str());
    SetLastError(error);
    return false;
}
