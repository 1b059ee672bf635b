// The SETTING button's menu: import and export of profile files, and the
// language change.
#include "PageInfoDlg.h"

#include <shlobj.h>

#include "BtnMenu.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileDialog.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "SkinLookup.h"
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

// The file dialogs open on the desktop: a folder in the initial name takes them there.
std::wstring OnDesktop(const wchar_t* fileName) {
    wchar_t desktop[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) return fileName;
    return FormatText(L"%s\\%s", desktop, fileName);
}

}  // namespace

void CPageInfoDlg::ShowSettingsMenu() {
    CBitmapBtn& setting = m_btnCommand[CMD_SETTING];
    RECT anchor;
    setting.GetClientRect(&anchor);
    setting.ClientToScreen(&anchor);

    m_pSettingMenu = new CBtnMenu(this);
    m_pSettingMenu->AddItem(GetXmlValue(g_docStrings, L"MAIN", L"IMPORT").c_str(), ITEM_IMPORT, 0, TRUE);
    m_pSettingMenu->AddItem(GetXmlValue(g_docStrings, L"MAIN", L"EXPORT").c_str(), ITEM_EXPORT, 0, TRUE);
    m_pSettingMenu->AddItem(GetXmlValue(g_docStrings, L"LANGUAGE", L"ENGLISH").c_str(), ITEM_ENGLISH, 0, TRUE);
    m_pSettingMenu->AddItem(GetXmlValue(g_docStrings, L"LANGUAGE", L"CHINESE").c_str(), ITEM_CHINESE, 0, TRUE);

    std::wstring normal = FormatText(L"%sSkins\\%s", g_szLibraryFolder, L"Menu_normal.jpg");
    std::wstring over = FormatText(L"%sSkins\\%s", g_szLibraryFolder, L"Menu_over.jpg");
    m_pSettingMenu->SetImages(normal.c_str(), over.c_str(), over.c_str(), normal.c_str(), L"", 0);
    m_pSettingMenu->m_nX = anchor.left;
    m_pSettingMenu->m_nY = anchor.bottom;
    m_pSettingMenu->m_nVisibleRows = 8;
    m_pSettingMenu->m_nRowHeight = 18;
    m_pSettingMenu->m_nAlign = 0;
    m_pSettingMenu->m_nTextMargin = 5;
    m_pSettingMenu->m_nNotifyMessage = WM_SETTINGMENU_SELECT;
    m_pSettingMenu->Create(this);
    m_pSettingMenu->ShowWindow(SW_SHOW);
}

LRESULT CPageInfoDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGMENU_SELECT) {
        CloseSettingsMenu();
        OnSettingsMenu((int)((DWORD)lParam >> 16));
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

void CPageInfoDlg::OnSettingsMenu(int itemCode) {
    switch (itemCode) {
    case ITEM_IMPORT: ImportProfile(); break;
    case ITEM_EXPORT: ExportProfile(); break;
    case ITEM_ENGLISH: m_Settings.Language = LANGUAGE_ENGLISH; ReloadLanguage(); break;
    case ITEM_CHINESE: m_Settings.Language = LANGUAGE_CHINESE; ReloadLanguage(); break;
    default: break;
    }
}

void CPageInfoDlg::ImportProfile() {
    CFileDialog open(TRUE, kProfileExtension, OnDesktop(L"*.profile").c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, kProfileFilter, nullptr);
    if (open.DoModal() != IDOK) return;

    // The file of the chosen title with the profile extension, in the chosen folder.
    wchar_t drive[_MAX_DRIVE] = L"", directory[_MAX_DIR] = L"", title[_MAX_FNAME] = L"";
    if (_wsplitpath_s(open.GetPathName(), drive, _MAX_DRIVE, directory, _MAX_DIR, title, _MAX_FNAME, nullptr, 0) == 0) {
        std::wstring folder = FormatText(L"%s%s", drive, directory);
        ReadProfileFile(title, folder.c_str(), m_Settings.CurrentData);
    }
    ClampProfileData(m_Settings.CurrentData, 0);
    RefreshKeyStates();
}

void CPageInfoDlg::ExportProfile() {
    CFileDialog save(FALSE, kProfileExtension, OnDesktop(L".profile").c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kProfileFilter, this);
    if (save.DoModal() != IDOK) return;
    // The slot's own file name, whatever name its descriptor carries now.
    std::wstring source = FormatText(L"%s%s%s.profile", GetDataFolder().c_str(), L"Profiles\\",
                                     FormatText(L"Profile %d", m_Settings.Profile).c_str());
    CopyFileW(source.c_str(), save.GetPathName(), FALSE);
}

void CPageInfoDlg::ReloadLanguage() {
    LoadLanguage();
    WriteConfig(m_Settings);
    SetCaptions();
}
