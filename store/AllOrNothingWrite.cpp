#include "AllOrNothingWrite.h"

#include <windows.h>

#include "StringFormat.h"

namespace {

// The other program reads a file only for a moment: a replace that its read
// blocks is tried again for about a second, in short steps.
const ULONGLONG kReplaceWaitMs = 1000;
const DWORD kReplaceStepMs = 20;
const int kNameAttempts = 64;

std::wstring FolderOf(const std::wstring& path) {
    size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

// A new empty file in the folder. Its name is short, so that it fits in a
// path wherever a file of that folder does.
HANDLE CreateFileBeside(const std::wstring& folder, std::wstring& path) {
    static LONG counter = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        DWORD number =
            (GetCurrentProcessId() * 7919u + DWORD(InterlockedIncrement(&counter)) * 104729u + GetTickCount()) &
            0xFFFFFFu;
        path = folder + FormatText(L"~%06lX.tmp", number);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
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

// The errors a reader holding the target causes; every other one is final.
bool HeldByReader(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// True when every handle open on the file lets it be moved away.
bool ReadersLetItMove(const std::wstring& path) {
    HANDLE probe = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

bool PutInPlace(const std::wstring& source, const std::wstring& target) {
    const ULONGLONG deadline = GetTickCount64() + kReplaceWaitMs;
    for (;;) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        if (!HeldByReader(error)) return false;
        // Windows renames over a file whose readers share deletion; Wine
        // refuses while any handle is open, but its ReplaceFileW moves such a
        // file aside first. It is tried only when it can work: a failed one
        // leaves a file of its own behind on Wine.
        if (ReadersLetItMove(target) &&
            ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
        if (GetTickCount64() >= deadline) {
            SetLastError(error);
            return false;
        }
        Sleep(kReplaceStepMs);
    }
}

}  // namespace

bool WriteFileAllOrNothing(const std::wstring& path, const std::string& bytes, bool& failedWriting) {
    failedWriting = false;
    // Wine renames over a read-only file where Windows refuses: refused here
    // for both, as creating the file would be.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::wstring newPath;
    HANDLE file = CreateFileBeside(FolderOf(path), newPath);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = WriteAndFlush(file, bytes);
    DWORD error = GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (written) {
        if (PutInPlace(newPath, path)) return true;
        error = GetLastError();
    }
    failedWriting = !written;
    DeleteFileW(newPath.c_str());
    SetLastError(error);
    return false;
}
