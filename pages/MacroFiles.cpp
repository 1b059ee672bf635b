#include "MacroFiles.h"

#include <cstring>
#include <memory>

#include "DataFolder.h"
#include "DecimalText.h"
#include "MacroEvents.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "SaveFailure.h"
#include "StoreXml.h"
#include "StringFormat.h"

namespace {

const wchar_t kMacroFolder[] = L"Macros\\";
const wchar_t kMacroExtension[] = L".macro";

BOOL DeleteMacroFile(const std::wstring& name) {
    std::wstring path;
    if (!MacroFilePath(path, name.c_str())) return FALSE;
    return DeleteFileW(path.c_str());
}

// The macro file under another spelling of its name, through a name of its
// own: a rename that changes only the case is a no-op on some systems.
BOOL ChangeMacroSpelling(const std::wstring& from, const std::wstring& to) {
    std::wstring source, target;
    if (!MacroFilePath(source, from.c_str()) || !MacroFilePath(target, to.c_str())) return FALSE;
    // Between the two moves no name has the file: no read of the store meets it so.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    const std::wstring step = target + L".respell";
    if (!MoveFileExW(source.c_str(), step.c_str(), MOVEFILE_WRITE_THROUGH)) return FALSE;
    if (MoveFileExW(step.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return TRUE;
    MoveFileExW(step.c_str(), source.c_str(), MOVEFILE_WRITE_THROUGH);
    return FALSE;
}

// The same file under another spelling takes that spelling, as the user
// typed it, once the keys follow it. The spelling the file ends with.
std::wstring RespellMacroFile(const std::wstring& oldName, const std::wstring& newName,
                              const MacroKeysFollow& keysFollow) {
    if (!ChangeMacroSpelling(oldName, newName)) return oldName;
    if (!keysFollow || keysFollow(oldName, newName)) return newName;
    ChangeMacroSpelling(newName, oldName);
    return oldName;
}

BOOL WriteEmptyMacro(const std::wstring& name) {
    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO());
    CopyTextField(macro->MacroName, name.c_str());
    macro->Repeat = 1;
    return WriteMacroFile(*macro, name.c_str());
}

}  // namespace

void RescanMacroNames() { ListMacroFiles(g_lstMacroNames, kMacroFolder, kMacroExtension); }

void EnsureDefaultMacro() {
    RescanMacroNames();
    if (!g_lstMacroNames.empty()) return;
    // "Macro 1", unless a folder of that name stands where its file would.
    WriteEmptyMacro(MakeUniqueName(L"Macro "));
    RescanMacroNames();
}

std::wstring MacroNameAt(int index) {
    if (index < 0 || index >= (int)g_lstMacroNames.size()) return std::wstring();
    return g_lstMacroNames[index];
}

std::wstring CreateNewMacro(int& selected) {
    const std::wstring name = MakeUniqueName(L"Macro ");
    WriteEmptyMacro(name);
    RescanMacroNames();
    const int index = FindMacroName(g_lstMacroNames, name.c_str());
    if (index >= 0) selected = index;
    return name;
}

BOOL DeleteSelectedMacro(int& selected) {
    const std::wstring name = MacroNameAt(selected);
    if (name.empty() || g_lstMacroNames.size() < 2) return FALSE;
    DeleteMacroFile(name);
    RescanMacroNames();
    selected = (int)g_lstMacroNames.size() - 1;
    return TRUE;
}

BOOL SaveEditedMacro(int selected, const wchar_t* nameText, const wchar_t* repeatText,
                     const tagMACRO_EVENT (&events)[MACRO_EVENT_COUNT], std::wstring* savedName,
                     MacroSaveFailure* failure, const MacroKeysFollow& keysFollow) {
    // No file of it can be named: told as the data folder's refusal.
    if (DataFolderRefused()) {
        if (failure) *failure = {nameText ? nameText : L"", std::wstring(), ERROR_FILENAME_EXCED_RANGE};
        return FALSE;
    }
    if (g_lstMacroNames.empty()) {
        RescanMacroNames();
        if (failure) *failure = {nameText ? nameText : L"", std::wstring(), ERROR_FILE_NOT_FOUND};
        return FALSE;
    }
    const std::wstring oldName = MacroNameAt(selected);
    std::wstring name = nameText ? nameText : L"";
    if (name.empty()) name = oldName;
    // A key names its macro by what its record holds; a longer name would name no file.
    if (name.size() > size_t(MACRO_NAME_KEY_LIMIT)) name.resize(MACRO_NAME_KEY_LIMIT);

    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO());
    CopyTextField(macro->MacroName, name.c_str());
    macro->Repeat = HeldRepeatCount(repeatText);
    memcpy(macro->Event, events, sizeof(macro->Event));

    // Nothing is deleted before the macro is safely written under its name, so
    // a name that cannot be a file, or a full disk, loses nothing; nor before
    // every key naming the old file names the new one.
    BOOL written = FALSE;
    DWORD error = ERROR_SUCCESS;
    std::wstring path;
    if (!MacroFilePath(path, name.c_str())) {
        error = IsSafeFileName(name.c_str()) ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME;
    } else {
        written = WriteMacroFile(*macro, name.c_str());
    }
    if (written && !oldName.empty() && name != oldName) {
        if (SameFileName(name, oldName)) name = RespellMacroFile(oldName, name, keysFollow);
        else if (!keysFollow || keysFollow(oldName, name)) DeleteMacroFile(oldName);
    }
    if (!written && error == ERROR_SUCCESS) error = GetLastError();
    if (!written && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    RescanMacroNames();
    if (written && savedName) *savedName = name;
    if (!written && failure) *failure = {name, path, error};
    return written;
}

namespace {

BOOL RenameInKeys(tagPROFILE_DATA& data, const std::wstring& oldName, const std::wstring& newName) {
    BOOL changed = FALSE;
    for (tagKEY_SETTING& key : data.ButtonSet) {
        // A key names the file, and file names match whatever their case.
        if (!SameFileName(oldName, key.MacroName)) continue;
        CopyTextField(key.MacroName, newName.c_str());
        changed = TRUE;
    }
    return changed;
}

}  // namespace

BOOL CarryMacroRename(const std::wstring& oldName, const std::wstring& newName, const tagSETTING_INFO& settings,
                      std::initializer_list<tagPROFILE_DATA*> records, std::wstring* failedPath) {
    if (oldName.empty() || oldName == newName) return TRUE;
    BOOL carried = TRUE;
    DWORD error = ERROR_SUCCESS;
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        const wchar_t* profile = settings.ProfileInfo[slot].ProfileName;
        // The keys move in one read, change and write of the file. A slot
        // without a file has no key to move; one that is there and cannot be
        // read or seen (a link that leads nowhere) may.
        BOOL writeFailed = FALSE;
        const StoreReadResult read = ChangeProfileFile(
            profile, slot,
            [&](tagPROFILE_DATA& data, StoreReadResult found) {
                return found == STORE_READ && RenameInKeys(data, oldName, newName);
            },
            &writeFailed);
        if ((read == STORE_UNREADABLE || writeFailed) && carried) {
            error = GetLastError();
            carried = FALSE;
            if (failedPath) *failedPath = ProfileFilePath(profile);
        }
    }
    for (tagPROFILE_DATA* record : records)
        if (record) RenameInKeys(*record, oldName, newName);
    SetLastError(error);
    return carried;
}

StoreReadResult ReadMacroByName(const std::wstring& name, tagMACRO_INFO& macro) {
    memset(&macro, 0, sizeof(macro));
    return name.empty() ? STORE_MISSING : ReadMacroFileRetrying(macro, name.c_str());
}

WORD HeldRepeatCount(const wchar_t* repeatText) {
    int repeat = ReadDecimal(repeatText, DECIMAL_TYPED_VALUE);
    if (repeat < 1) repeat = 1;
    if (repeat > MACRO_REPEAT_MAX) repeat = MACRO_REPEAT_MAX;
    return (WORD)repeat;
}
