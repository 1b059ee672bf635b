// The SETTING button's menu: import and export of profile files, and the
// language change.
#include "PageInfoDlg.h"

#include <shlobj.h>

#include "AllOrNothingWrite.h"
#include "ConfigFile.h"
#include "FileDialog.h"
#include "LibraryState.h"
#include "Messages.h"
#include "PopupMenus.h"
#include "PathParts.h"
#include "ProfileFile.h"
#include "SkinLookup.h"
#include "StoreRead.h"
#include "StringFormat.h"

namespace {

enum SettingsMenuItem {
    ITEM_IMPORT = 10001,
    ITEM_EXPORT = 10002,
    ITEM_ENGLISH = 10101,
    ITEM_CHINESE = 10102,
};

const BYTE LANGUAGE_ENGLISH = 101;
const BYTE LANGUAGE_CHINESE = 106;

const wchar_t kProfileFilter[] = L"Profile File(*.profile)|*.profile|";
const wchar_t kProfileExtension[] = L".profile";

// Both file dialogs open on the user's desktop.
std::wstring DesktopFolder() {
    wchar_t desktop[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return std::wstring();
    return desktop;
}

}  // namespace

void CPageInfoDlg::ShowSettingsMenu() {
    const std::vector<tagMENU_ROW> rows = {
        {GetXmlValue(g_docStrings, L"MAIN", L"IMPORT"), ITEM_IMPORT},
        {GetXmlValue(g_docStrings, L"MAIN", L"EXPORT"), ITEM_EXPORT},
        {GetXmlValue(g_docStrings, L"LANGUAGE", L"ENGLISH"), ITEM_ENGLISH},
        {GetXmlValue(g_docStrings, L"LANGUAGE", L"CHINESE"), ITEM_CHINESE},
    };
    m_pSettingMenu = OpenFieldMenu(*this, m_btnCommand[CMD_SETTING], rows, L"Menu_normal.jpg", L"Menu_over.jpg", 8,
                                   WM_SETTINGMENU_SELECT);
}

LRESULT CPageInfoDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGMENU_SELECT) {
        UserAction choice(*this);
        CloseSettingsMenu();
        OnSettingsMenu((int)((DWORD)lParam >> 16));
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

void CPageInfoDlg::OnSettingsMenu(int itemCode) {
    switch (itemCode) {
    case ITEM_IMPORT: ImportProfile(); break;
    case ITEM_EXPORT: ExportProfile(); break;
    case ITEM_ENGLISH:
        m_Settings.Language = LANGUAGE_ENGLISH;
        ReloadLanguage();
        break;
    case ITEM_CHINESE:
        m_Settings.Language = LANGUAGE_CHINESE;
        ReloadLanguage();
        break;
    default: break;
    }
}

void CPageInfoDlg::ImportProfile() {
    CFileDialog open(TRUE, kProfileExtension, L"*.profile", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST,
                     kProfileFilter, this);
    open.SetInitialFolder(DesktopFolder().c_str());
    if (open.DoModal() != IDOK) return;

    // The file of the chosen title with the profile extension, in the chosen
    // folder, however long their names.
    const std::wstring chosen = (const wchar_t*)open.GetPathName();
    const std::wstring folder = FolderOf(chosen), title = TitleOf(NameOf(chosen));
    tagPROFILE_PARTS held{};
    const StoreReadResult read = ReadProfileFileRetrying(title.c_str(), folder.c_str(), m_Settings.CurrentData, &held);
    const DWORD error = read == STORE_MISSING ? ERROR_FILE_NOT_FOUND : GetLastError();
    ClampProfileData(m_Settings.CurrentData, 0);
    if (read == STORE_READ) {
        m_bImported = true;
        // Over a profile not read yet, what the import gave goes over the
        // file once it is read, as the user's edits do.
        if (m_bProfileUnread) {
            if (!m_pUnreadImport) m_pUnreadImport.reset(new tagPROFILE_IMPORT());
            AddParts(m_pUnreadImport->parts, held);
            m_pUnreadImport->data = m_Settings.CurrentData;
        }
    } else {
        TellReadFailure(folder + title + kProfileExtension, error);
    }
    RefreshKeyStates();
}

void CPageInfoDlg::ExportProfile() {
    CFileDialog save(FALSE, kProfileExtension, L".profile", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kProfileFilter,
                     this);
    save.SetInitialFolder(DesktopFolder().c_str());
    if (save.DoModal() != IDOK) return;
    // The slot's own file name, whatever name its descriptor carries now.
    const std::wstring source = ProfileFilePath(FormatText(L"Profile %d", m_Settings.Profile).c_str());
    // Read as the store reads, under the data folder's lock; the chosen file,
    // which may lie on a slow share, is written once the lock is let go.
    std::string bytes;
    const StoreReadResult read = ReadRetrying(source, [&] { return ReadWholeFile(source, bytes); });
    if (read != STORE_READ) {
        // Without the slot's file there is nothing to export: the user is
        // told, as of a read that failed.
        const DWORD error = read == STORE_MISSING ? ERROR_FILE_NOT_FOUND : GetLastError();
        TellReadFailure(source, error, m_Settings.Profile);
        return;
    }
    const std::wstring destination = (const wchar_t*)save.GetPathName();
    bool failedWriting = false;
    if (!WriteFileAllOrNothing(destination, bytes, failedWriting)) {
        const DWORD error = GetLastError();
        TellSaveFailure(destination, error);
    }
}

void CPageInfoDlg::ReloadLanguage() {
    EnsureSubDialogs();  // made in the language of the page's creation, as its own controls
    LoadLanguage();
    // The language alone, the one choice the user made: config.ini holds the
    // current slot, which may be the keyboard's newer choice, and a start-up
    // choice the page never changes (and may not have read).
    if (!WriteConfigLanguage(m_Settings.Language)) {
        const DWORD error = GetLastError();
        TellSaveFailure(ConfigFilePath(), error);
    }
    SetCaptions();
}
