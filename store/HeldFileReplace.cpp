#include "HeldFileReplace.h"

#include <windows.h>

#include "PathParts.h"
#include "SaveFileNames.h"

namespace {

const int kNameAttempts = 64;
// A note names two files of its folder, each on a line of its own.
const wchar_t kLineEnd = L'\n';
const DWORD kLongestNote = 4096;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct ReplaceNote {
    std::wstring target;       // the name of the file replaced
    std::wstring replacement;  // the name of the new file; empty when it lies in another folder
};

bool WriteNote(const std::wstring& path, const ReplaceNote& note) {
    const std::wstring text = note.target + kLineEnd + note.replacement + kLineEnd;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = DWORD(text.size() * sizeof(wchar_t));
    const bool whole =
        WriteFile(file, text.data(), size, &written, nullptr) && written == size && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(path.c_str());
        SetLastError(error == ERROR_SUCCESS ? DWORD(ERROR_WRITE_FAULT) : error);
    }
    return whole;
}

bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos;
}

enum NoteState { NOTE_WHOLE, NOTE_CUT_OFF, NOTE_UNREADABLE };

// A note cut off while it was written belongs to a replace that had moved nothing yet.
NoteState ReadNote(const std::wstring& path, ReplaceNote& note) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NOTE_UNREADABLE;
    std::wstring text(kLongestNote / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, &text[0], kLongestNote, &read, nullptr) != FALSE;
    CloseHandle(file);
    if (!ok) return NOTE_UNREADABLE;
    text.resize(read / sizeof(wchar_t));
    const size_t first = text.find(kLineEnd), second = text.find(kLineEnd, first + 1);
    if (first == std::wstring::npos || second != text.size() - 1) return NOTE_CUT_OFF;
    note.target = text.substr(0, first);
    note.replacement = text.substr(first + 1, second - first - 1);
    const bool named =
        IsPlainName(note.target) && (note.replacement.empty() || IsSaveFileName(note.replacement, SAVE_NEW_FILE));
    return named ? NOTE_WHOLE : NOTE_CUT_OFF;
}

// Once the target has its name, the old file and then the note go. Readers
// keep the old file open: it goes when the last one lets go.
void EndReplace(const std::wstring& target, const std::wstring& backup, const std::wstring& note) {
    if (Exists(target) && (DeleteFileW(backup.c_str()) || !Exists(backup))) DeleteFileW(note.c_str());
}

}  // namespace

bool ReplaceHeldFile(const std::wstring& target, const std::wstring& replacement) {
    // The old file goes to a name of ours: without one Wine leaves files of
    // its own behind, and a failure would leave the old file nowhere.
    const std::wstring folder = FolderOf(target);
    std::wstring backup, note;
    for (int attempt = 0; attempt < kNameAttempts && (backup.empty() || Exists(backup) || Exists(note)); ++attempt) {
        backup = SaveFileBeside(folder, SAVE_OLD_FILE);
        note = SaveFileOfKind(backup, SAVE_NOTE);
    }
    if (Exists(backup) || Exists(note)) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    const bool besideTarget = FolderOf(replacement) == folder;
    if (!WriteNote(note, {NameOf(target), besideTarget ? NameOf(replacement) : std::wstring()})) return false;
    BOOL replaced = ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(),
                                 REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    DWORD error = replaced ? ERROR_SUCCESS : GetLastError();
    // A failure after the old file was moved aside (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
    // leaves no file under the name: the old one goes back, else the new one in.
    if (!replaced && !Exists(target) && !MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    const bool newInPlace = Exists(target) && !Exists(replacement);
    EndReplace(target, backup, note);
    if (!newInPlace) SetLastError(error != ERROR_SUCCESS ? error : DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
    return newInPlace;
}

bool FinishInterruptedReplaces(const std::wstring& folder) {
    bool restored = false;
    // Every note in the folder is a cut-off replace's: a running one holds
    // the lock, which the caller has.
    for (const std::wstring& name : SaveFilesIn(folder, SAVE_NOTE)) {
        const std::wstring notePath = folder + name, backup = SaveFileOfKind(notePath, SAVE_OLD_FILE);
        ReplaceNote note;
        switch (ReadNote(notePath, note)) {
        case NOTE_UNREADABLE: continue;
        case NOTE_CUT_OFF: DeleteFileW(notePath.c_str()); continue;
        case NOTE_WHOLE: break;
        }
        const std::wstring target = folder + note.target;
        if (!Exists(target)) {
            const bool back = (!note.replacement.empty() && MoveFileExW((folder + note.replacement).c_str(),
                                                                        target.c_str(), MOVEFILE_WRITE_THROUGH)) ||
                              MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            restored = restored || back;
        }
        EndReplace(target, backup, notePath);
    }
    return restored;
}
