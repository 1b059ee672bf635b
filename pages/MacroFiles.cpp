#include "MacroFiles.h"

#include <cstring>
#include <memory>

#include "DecimalText.h"
#include "MacroEvents.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "StringFormat.h"
#include "XmlDoc.h"

namespace {

const wchar_t kMacroFolder[] = L"Macros\\";
const wchar_t kMacroExtension[] = L".macro";

BOOL DeleteMacroFile(const std::wstring& name) {
    std::wstring path;
    if (!MacroFilePath(path, name.c_str())) return FALSE;
    return DeleteFileW(path.c_str());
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
    WriteEmptyMacro(L"Macro 1");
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
    for (size_t i = 0; i < g_lstMacroNames.size(); ++i) {
        if (g_lstMacroNames[i] == name) {
            selected = (int)i;
            break;
        }
    }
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

namespace {

// What the user is told when a macro could not be saved under name: the
// platform's text for the error.
std::wstring SaveFailureText(const std::wstring& name, DWORD error) {
    SetLastError(error);
    std::wstring reason = CXmlDoc::LastErrorText();
    if (reason.empty()) reason = FormatText(L"error %u", (unsigned)error);
    return FormatText(L"The macro \"%s\" was not saved: %s", name.c_str(), reason.c_str());
}

}  // namespace

BOOL SaveEditedMacro(int selected, const wchar_t* nameText, const wchar_t* repeatText,
                     const tagMACRO_EVENT (&events)[MACRO_EVENT_COUNT], std::wstring* savedName,
                     std::wstring* failure) {
    if (g_lstMacroNames.empty()) {
        RescanMacroNames();
        if (failure) *failure = SaveFailureText(nameText ? nameText : L"", ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::wstring oldName = MacroNameAt(selected);
    std::wstring name = nameText ? nameText : L"";
    const bool renamed = !name.empty();
    if (!renamed) name = oldName;
    // A key names its macro by what its record holds; a longer name would name no file.
    if (name.size() > size_t(MACRO_NAME_KEY_LIMIT)) name.resize(MACRO_NAME_KEY_LIMIT);

    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO());
    CopyTextField(macro->MacroName, name.c_str());
    int repeat = ReadDecimal(repeatText, DECIMAL_TYPED_VALUE);
    if (repeat < 1) repeat = 1;
    if (repeat > MACRO_REPEAT_MAX) repeat = MACRO_REPEAT_MAX;
    macro->Repeat = (WORD)repeat;
    memcpy(macro->Event, events, sizeof(macro->Event));

    // The same file under another spelling is written fresh; a different name
    // removes the old file only once the new one exists, so a name that cannot
    // be a file loses nothing.
    BOOL written = FALSE;
    DWORD error = ERROR_SUCCESS;
    std::wstring path;
    const bool replaces = (renamed || name != oldName) && !oldName.empty();
    if (!MacroFilePath(path, name.c_str())) {
        error = IsSafeFileName(name.c_str()) ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME;
    } else if (replaces && SameFileName(name, oldName)) {
        DeleteMacroFile(oldName);
        written = WriteMacroFile(*macro, name.c_str());
    } else {
        written = WriteMacroFile(*macro, name.c_str());
        if (written && replaces) DeleteMacroFile(oldName);
    }
    if (!written && error == ERROR_SUCCESS) error = GetLastError();
    if (!written && error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    RescanMacroNames();
    if (written && savedName) *savedName = name;
    if (!written && failure) *failure = SaveFailureText(name, error);
    return written;
}

namespace {

BOOL RenameInKeys(tagPROFILE_DATA& data, const std::wstring& oldName, const std::wstring& newName) {
    BOOL changed = FALSE;
    for (tagKEY_SETTING& key : data.ButtonSet) {
        if (oldName != key.MacroName) continue;
        CopyTextField(key.MacroName, newName.c_str());
        changed = TRUE;
    }
    return changed;
}

}  // namespace

void CarryMacroRename(const std::wstring& oldName, const std::wstring& newName, const tagSETTING_INFO& settings,
                      std::initializer_list<tagPROFILE_DATA*> records) {
    if (oldName.empty() || oldName == newName) return;
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        const wchar_t* profile = settings.ProfileInfo[slot].ProfileName;
        ResetProfileData(slot, *data);
        if (!ReadProfileFile(profile, nullptr, *data)) continue;
        if (RenameInKeys(*data, oldName, newName)) WriteProfileFile(*data, profile, nullptr);
    }
    for (tagPROFILE_DATA* record : records)
        if (record) RenameInKeys(*record, oldName, newName);
}

void ReadMacroByName(const std::wstring& name, tagMACRO_INFO& macro) {
    memset(&macro, 0, sizeof(macro));
    if (!name.empty()) ReadMacroFile(macro, name.c_str());
}
