/*
 * Stores each macro as an XML file in the data folder's Macros folder and finds free names for new
 * ones. Writing updates any existing document in place under the data folder's lock. Reading walks
 * the same Setting and Event_n elements forward. ListMacroFiles fills a name list that
 * FindMacroName searches, and MakeUniqueName checks new names against g_lstMacroNames.
 */
#include "MacroFile.h"

#include <memory>

#include "DataFolder.h"
#include "SafeFileName.h"
#include "SkinLookup.h"
#include "StoreXml.h"
#include "StringFormat.h"

std::vector<std::wstring> g_lstMacroNames;

namespace {

std::wstring MacroFolder() { return DataFolderPath(L"Macros\\"); }

std::wstring EventElementName(int index) { return FormatText(L"Event_%d", index); }

bool EndsWithIgnoringCase(const std::wstring& text, const std::wstring& tail) {
    // An empty tail never matches, so a listing without an extension keeps names whole; the tail
    // is compared as file names are.
    return !tail.empty() && text.size() >= tail.size() && SameFileName(text.substr(text.size() - tail.size()), tail);
}

// A folder the list leaves out may still stand where the macro's file would.
bool MacroNameTakenByFolder(const std::wstring& name) {
    std::wstring path;
    if (!MacroFilePath(path, name.c_str())) return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool MacroFilePath(std::wstring& path, const wchar_t* name) {
    return BuildNamedPath(path, MacroFolder(), name, L".macro");
}

BOOL WriteMacroFile(const tagMACRO_INFO& macro, const wchar_t* name) {
    std::wstring path;
    if (!MacroFilePath(path, name)) return FALSE;
    // Whichever program saves the first macro finds the folder there.
    CreateDirectoryW(GetDataFolder().c_str(), nullptr);
    CreateDirectoryW(MacroFolder().c_str(), nullptr);

    // What the file holds besides the macro stays: it is read in the same
    // hold of the lock as it is written.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    if (!LoadOrStartStoreDocument(*doc, path)) return FALSE;
    // FindElement(nullptr) takes the root whatever its name, and IntoElement makes the lookups
    // that follow search its children.
    doc->FindElement(nullptr);
    doc->IntoElement();
    // A value that could not be written fails the whole save.
    bool written = FindOrAddElement(*doc, L"Setting");
    doc->IntoElement();
    written =
        written && WriteXmlText(*doc, L"MacroName", macro.MacroName) && WriteXmlInt(*doc, macro.Repeat, L"Repeat");
    for (int i = 0; written && i < MACRO_EVENT_COUNT; ++i) {
        // written is replaced here, but the loop only runs while it is still true, so no earlier
        // failure is lost.
        written = FindOrAddElement(*doc, EventElementName(i).c_str());
        doc->IntoElement();
        const tagMACRO_EVENT& event = macro.Event[i];
        written = written && WriteXmlInt(*doc, event.attributeH, L"attributeH") &&
                  WriteXmlInt(*doc, event.attributeL, L"attributeL") && WriteXmlInt(*doc, event.map, L"map");
        doc->LeaveElement();
    }
    doc->LeaveElement();
    return written && SaveStoreDocument(*doc, path);
}

BOOL ReadMacroFile(tagMACRO_INFO& macro, const wchar_t* name) {
    std::wstring path;
    if (!MacroFilePath(path, name)) return FALSE;

    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    if (!LoadStoreDocument(*doc, path) || !doc->FindChildElement(L"Setting")) return FALSE;
    doc->IntoElement();
    ReadChildText(*doc, L"MacroName", macro.MacroName, MACRO_NAME_CAPACITY);
    int value = 0;
    // One scratch value serves every field; each field is set only when its read succeeds, and is
    // narrowed to the field's type.
    if (ReadChildInt(*doc, L"Repeat", value)) macro.Repeat = (WORD)value;
    for (int i = 0; i < MACRO_EVENT_COUNT; ++i) {
        // A missing Event_n element is skipped, so that event keeps its earlier values.
        if (!doc->FindChildElement(EventElementName(i).c_str())) continue;
        doc->IntoElement();
        tagMACRO_EVENT& event = macro.Event[i];
        if (ReadChildInt(*doc, L"attributeH", value)) event.attributeH = (BYTE)value;
        if (ReadChildInt(*doc, L"attributeL", value)) event.attributeL = (BYTE)value;
        if (ReadChildInt(*doc, L"map", value)) event.map = (BYTE)value;
        doc->LeaveElement();
    }
    doc->LeaveElement();
    return TRUE;
}

StoreReadResult ReadMacroFileRetrying(tagMACRO_INFO& macro, const wchar_t* name) {
    std::wstring path;
    // The result is not checked here because ReadMacroFile makes the same path check itself.
    MacroFilePath(path, name);
    return ReadRetrying(path, [&] { return ReadMacroFile(macro, name); });
}

BOOL ListMacroFiles(std::vector<std::wstring>& list, const wchar_t* folder, const wchar_t* extension) {
    list.clear();
    std::wstring ext = extension ? extension : L"";
    std::wstring searched = DataFolderPath(folder ? folder : L"");
    std::wstring pattern = searched + L"*" + ext;
    if (searched.empty() || pattern.size() > STORE_PATH_LIMIT) return FALSE;

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return FALSE;
    do {
        // A folder of a macro's name holds no macro: only files are listed.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::wstring entry = found.cFileName;
        // Example: with ext ".macro", "Fast.MACRO" is listed as "Fast"; a file whose name lacks
        // the tail stays whole.
        if (EndsWithIgnoringCase(entry, ext)) entry.resize(entry.size() - ext.size());
        list.push_back(entry);
    } while (FindNextFileW(search, &found));
    // Only ERROR_NO_MORE_FILES means the search ran to its end; any other error leaves the list
    // partial and returns FALSE.
    BOOL complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return complete && !list.empty();
}

int FindMacroName(const std::vector<std::wstring>& list, const wchar_t* name) {
    const std::wstring wanted = name ? name : L"";
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        // An exact match returns at once; otherwise the first name that matches only as file names
        // compare wins.
        if (list[i] == wanted) return (int)i;
        if (found < 0 && SameFileName(list[i], wanted)) found = (int)i;
    }
    return found;
}

std::wstring MakeUniqueName(const wchar_t* base) {
    const std::wstring fullBase = base ? base : L"";
    for (int n = 1;; ++n) {
        const std::wstring number = FormatText(L"%d", n);
        // Were the limit 10, base "MyLongMacroName" with n = 12 would give "MyLongMa" + "12" =
        // "MyLongMa12".
        std::wstring candidate = fullBase.substr(0, MACRO_NAME_KEY_LIMIT - number.size()) + number;
        // The loop ends at the first candidate that is neither listed nor taken by a folder.
        if (FindMacroName(g_lstMacroNames, candidate.c_str()) < 0 && !MacroNameTakenByFolder(candidate))
            return candidate;
    }
}
