#include "LibraryLoader.h"

#include <windows.h>

#include "DataFolder.h"
#include "Dialog.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "SkinLookup.h"
#include "StringFormat.h"
#include "WarningDlg.h"

namespace {

// The module this code is linked into: the settings library, not its host.
HMODULE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LoadSkinTablesAndFolders), &module);
    return module;
}

void LoadLibraryFolder() {
    wchar_t path[MAX_PATH] = L"";
    DWORD length = GetModuleFileNameW(OwnModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;  // a cut path would name another folder
    wchar_t drive[_MAX_DRIVE] = L"", directory[_MAX_DIR] = L"";
    _wsplitpath_s(path, drive, _MAX_DRIVE, directory, _MAX_DIR, nullptr, 0, nullptr, 0);
    std::wstring folder = FormatText(L"%s%s", drive, directory);
    wcsncpy_s(g_szLibraryFolder, folder.c_str(), _TRUNCATE);
}

void LoadDocument(const wchar_t* fileName, CXmlDoc& doc) {
    LoadXmlFile(FormatText(L"%s%s", g_szLibraryFolder, fileName).c_str(), doc);
}

}  // namespace

void LoadSkinTablesAndFolders() {
    RegisterLibraryDocuments();
    LoadLibraryFolder();
    LoadDocument(L"Skins.xml", g_docSkins);
    LoadDocument(L"Strings.xml", g_docStrings);
    LoadDocument(L"Buttons.xml", g_docButtons);

    // Whole: a cut folder would name another one. One too deep for its files
    // is refused by the store, and every save there tells the user so.
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
    EnsureDataFolder(FormatText(L"%sProfiles\\", DATA_FOLDER_RELATIVE));
}

void RegisterLibraryTemplates() {
    DialogTemplate page;
    page.style = WS_CHILD | DS_SETFONT;
    page.width = 320;
    page.height = 200;
    page.fontSize = 9;
    page.fontFace = L"MS Shell Dlg";
    RegisterDialogTemplate(IDD_PAGE_CHILD, page);

    static_assert(IDD_POPUP == IDD_WARNING, "one empty popup template");
    RegisterEmptyPopupTemplate();

    DialogTemplate menu;
    menu.style = WS_POPUP;
    menu.width = 100;
    menu.height = 80;
    menu.fontSize = 8;
    menu.fontFace = L"MS Shell Dlg";
    RegisterDialogTemplate(IDD_BTN_MENU, menu);
}
