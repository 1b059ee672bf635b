#include "HeldFileReplace.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "PathParts.h"
#include "SaveFileNames.h"

namespace {

const int kNameAttempts = 64;
// A note names two files, each on a line of its own: by name when they lie in
// the note's folder, else by their full paths.
const wchar_t kLineEnd = L'\n';
const DWORD kLongestNote = 4096;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos;
}

bool IsFullPath(const std::wstring& path) {
    const bool drive = path.size() > 3 && path[1] == L':' && path[2] == L'\\';
    return (drive || path.compare(0, 2, L"\\\\") == 0) && IsPlainName(NameOf(path));
}

// A replace as its note tells it, every file by its full path.
struct ReplaceNote {
    std::wstring path;         // the note
    std::wstring target;       // the file replaced
    std::wstring replacement;  // the new file; empty when it did not lie beside the target
    std::wstring backup;       // the old file, moved aside beside the target
};

std::wstring BackupOf(const std::wstring& notePath, const std::wstring& target) {
    return FolderOf(target) + NameOf(SaveFileOfKind(notePath, SAVE_OLD_FILE));
}

std::wstring NamedFrom(const std::wstring& folder, const std::wstring& path) {
    return SamePath(FolderOf(path), folder) ? NameOf(path) : path;
}

bool WriteNote(const ReplaceNote& note) {
    const std::wstring folder = FolderOf(note.path);
    const std::wstring text = NamedFrom(folder, note.target) + kLineEnd +
                              (note.replacement.empty() ? std::wstring() : NamedFrom(folder, note.replacement)) +
                              kLineEnd;
    HANDLE file = CreateFileW(note.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = DWORD(text.size() * sizeof(wchar_t));
    const bool whole =
        WriteFile(file, text.data(), size, &written, nullptr) && written == size && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(note.path.c_str());
        SetLastError(error == ERROR_SUCCESS ? DWORD(ERROR_WRITE_FAULT) : error);
    }
    return whole;
}

enum NoteState { NOTE_WHOLE, NOTE_CUT_OFF, NOTE_UNREADABLE };

// A note cut off while it was written belongs to a replace that had moved
// nothing yet. A whole one names only a target and a new file of the store's
// own names beside it.
NoteState ReadNote(const std::wstring& folder, const std::wstring& name, ReplaceNote& note) {
    note.path = folder + name;
    HANDLE file = CreateFileW(note.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return NOTE_UNREADABLE;
    std::wstring text(kLongestNote / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, &text[0], kLongestNote, &read, nullptr) != FALSE;
    CloseHandle(file);
    if (!ok) return NOTE_UNREADABLE;
    text.resize(read / sizeof(wchar_t));
    const size_t first = text.find(kLineEnd), second = text.find(kLineEnd, first + 1);
    if (first == std::wstring::npos || second != text.size() - 1) return NOTE_CUT_OFF;
    const std::wstring target = text.substr(0, first), replacement = text.substr(first + 1, second - first - 1);
    if (IsPlainName(target)) note.target = folder + target;
    else if (IsFullPath(target)) note.target = target;
    else return NOTE_CUT_OFF;
    if (!replacement.empty()) {
        note.replacement = IsPlainName(replacement) ? folder + replacement : replacement;
        if (!IsSaveFileName(NameOf(note.replacement), SAVE_NEW_FILE) ||
            !SamePath(FolderOf(note.replacement), FolderOf(note.target)))
            return NOTE_CUT_OFF;
    }
    note.backup = BackupOf(note.path, note.target);
    return NOTE_WHOLE;
}

bool Remove(const std::wstring& path) { return DeleteFileW(path.c_str()) || !Exists(path); }

// Once the target has its name, the old file and then the note go; after a
// crash, a new file not put in place goes first (its replace had moved
// nothing yet, or a newer version got the name). Readers keep the old file
// open: it goes when the last one lets go.
void EndReplace(const ReplaceNote& note, bool newFileToo) {
    if (!Exists(note.target)) return;
    const bool newFileGone = !newFileToo || note.replacement.empty() || Remove(note.replacement);
    if (newFileGone && Remove(note.backup)) DeleteFileW(note.path.c_str());
}

ULONGLONG WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return 0;
    return (ULONGLONG(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
}

// The target, without its name, gets the version its notes name that was
// written last: each of them was whole before its replace moved anything.
bool PutNewestBack(const std::wstring& target, const std::vector<const ReplaceNote*>& notes) {
    struct Version {
        std::wstring path;
        ULONGLONG written;
    };
    std::vector<Version> versions;
    for (const ReplaceNote* note : notes)
        for (const std::wstring* path : {&note->replacement, &note->backup})
            if (!path->empty() && Exists(*path)) versions.push_back({*path, WriteTime(*path)});
    std::stable_sort(versions.begin(), versions.end(),
                     [](const Version& a, const Version& b) { return a.written > b.written; });
    for (const Version& version : versions)
        if (MoveFileExW(version.path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    return false;
}

}  // namespace

bool ReplaceHeldFile(const std::wstring& target, const std::wstring& replacement, const std::wstring& noteFolder) {
    // The old file goes to a name of ours: without one Wine leaves files of
    // its own behind, and a failure would leave the old file nowhere.
    const std::wstring folder = noteFolder.empty() ? FolderOf(target) : noteFolder;
    ReplaceNote note;
    note.target = target;
    if (SamePath(FolderOf(replacement), FolderOf(target))) note.replacement = replacement;
    for (int attempt = 0; attempt < kNameAttempts && (note.path.empty() || Exists(note.backup) || Exists(note.path));
         ++attempt) {
        note.path = folder + NameOf(SaveFileBeside(FolderOf(target), SAVE_NOTE));
        note.backup = BackupOf(note.path, target);
    }
    if (Exists(note.backup) || Exists(note.path)) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    if (!WriteNote(note)) return false;
    BOOL replaced = ReplaceFileW(target.c_str(), replacement.c_str(), note.backup.c_str(),
                                 REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    DWORD error = replaced ? ERROR_SUCCESS : GetLastError();
    // A failure after the old file was moved aside (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
    // leaves no file under the name: the old one goes back, else the new one in.
    if (!replaced && !Exists(target) && !MoveFileExW(note.backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    const bool newInPlace = Exists(target) && !Exists(replacement);
    EndReplace(note, false);
    if (!newInPlace) SetLastError(error != ERROR_SUCCESS ? error : DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
    return newInPlace;
}

bool FinishInterruptedReplaces(const std::wstring& folder) {
    // Every note in the folder is a cut-off replace's: a running one holds
    // the lock, which the caller has.
    std::vector<ReplaceNote> notes;
    for (const std::wstring& name : SaveFilesIn(folder, SAVE_NOTE)) {
        ReplaceNote note;
        switch (ReadNote(folder, name, note)) {
        case NOTE_UNREADABLE: continue;
        case NOTE_CUT_OFF: DeleteFileW((folder + name).c_str()); continue;
        case NOTE_WHOLE: notes.push_back(note); break;
        }
    }
    // All notes of one file are finished together: the first one found need
    // not be the newest.
    bool restored = false;
    std::vector<bool> finished(notes.size(), false);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (finished[i]) continue;
        std::vector<const ReplaceNote*> ofTarget;
        for (size_t j = i; j < notes.size(); ++j) {
            if (finished[j] || !SamePath(notes[j].target, notes[i].target)) continue;
            ofTarget.push_back(&notes[j]);
            finished[j] = true;
        }
        if (!Exists(notes[i].target)) restored = PutNewestBack(notes[i].target, ofTarget) || restored;
        for (const ReplaceNote* note : ofTarget) EndReplace(*note, true);
    }
    return restored;
}
