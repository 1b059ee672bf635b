// The page's profile handling: apply, switching slots, renaming, and the
// notices from Linkward and the sub-dialogs.
#include "PageInfoDlg.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyFunctions.h"
#include "LibraryState.h"
#include "LinkwardWindow.h"
#include "MacroFiles.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "StringFormat.h"

void CPageInfoDlg::ApplySettings(int resetFlag) {
    // Linkward uploads what the file holds: when it could not be written there
    // is nothing to send, and the edits still count as unsaved.
    WriteConfig(m_Settings);
    if (!WriteProfileFile(m_Settings.CurrentData, m_Settings.ProfileInfo[m_Settings.Profile].ProfileName, nullptr))
        return;
    m_SavedSettings.CurrentData = m_Settings.CurrentData;
    PostToLinkward(WM_UPLOAD_PROGRESS_SHOW, 0, 0);
    PostToLinkward(WM_PROFILE_UPLOAD, 1, resetFlag);
}

void CPageInfoDlg::SwitchProfile(int slot) {
    if (slot != m_Settings.Profile) EnableKeyButtons(slot != 0);
    m_Settings.Profile = (BYTE)slot;
    tagPROFILE_DATA& data = m_Settings.CurrentData;
    ResetProfileData(slot, data);
    ReadProfileFile(m_Settings.ProfileInfo[slot].ProfileName, nullptr, data);
    ClampProfileData(data, slot);

    InvalidateRect(&m_rcProfileIcon);
    CheckProfileButton(slot);
    DisableLaunch();
    RefreshKeyStates();
    m_SavedSettings = m_Settings;
}

void CPageInfoDlg::RenameProfile(const wchar_t* newName) {
    const int slot = m_Settings.Profile;
    std::wstring oldName = m_Settings.ProfileInfo[slot].ProfileName;
    if (oldName == newName) return;

    std::wstring oldIni = ProfileIniPath(oldName.c_str());
    std::wstring newIni = ProfileIniPath(newName);
    if (!oldIni.empty() && !newIni.empty()) CopyFileW(oldIni.c_str(), newIni.c_str(), FALSE);

    // The section the slot's Mode_ key names is the one every read takes.
    int descriptor = ReadModeProfile(slot);
    if (descriptor == -1) descriptor = slot;
    tagPROFILE_ICONINFO renamed = {};
    CopyTextField(renamed.ProfileName, newName);
    WriteProfileInfo(descriptor, renamed);
    CopyTextField(m_SavedSettings.ProfileInfo[slot].ProfileName, newName);
    if (!oldIni.empty() && !SameFileName(oldIni, newIni)) DeleteFileW(oldIni.c_str());

    // config.ini holds the slot and language of the last write, which after a
    // switch without apply are not the page's: re-read only the descriptors,
    // or the reset that follows would write this slot's data under another name.
    const BYTE currentSlot = m_Settings.Profile, language = m_Settings.Language;
    ReadConfig(m_Settings);
    m_Settings.Profile = currentSlot;
    m_Settings.Language = language;
}

LRESULT CPageInfoDlg::OnProfileSelected(WPARAM, LPARAM lParam) {
    if (lParam >= 0 && lParam < PROFILE_SLOT_COUNT && lParam != m_Settings.Profile) SwitchProfile((int)lParam);
    return 1;
}

LRESULT CPageInfoDlg::OnDeviceToggleChanged(WPARAM, LPARAM) { return 0; }

LRESULT CPageInfoDlg::OnLightingUpload(WPARAM, LPARAM) {
    WriteConfig(m_Settings);
    WriteProfileFile(m_Settings.CurrentData, m_Settings.ProfileInfo[m_Settings.Profile].ProfileName, nullptr);
    PostToLinkward(WM_LIGHTING_UPLOAD, m_Settings.Profile, 0);
    m_SavedSettings.CurrentData.Lighting = m_Settings.CurrentData.Lighting;
    return 1;
}

LRESULT CPageInfoDlg::OnKeyAssigned(WPARAM wParam, LPARAM) {
    if (wParam == KEYFUNC_SINGLE_KEY && m_nSelectedKey >= 0) UpdateKeyLook(m_nSelectedKey);
    return 1;
}

LRESULT CPageInfoDlg::OnPageEnable(WPARAM wParam, LPARAM) {
    EnableRecordingLockedButtons(wParam != 0);
    return 1;
}

void CPageInfoDlg::FollowMacroRename(const std::wstring& oldName, const std::wstring& newName) {
    CarryMacroRename(oldName, newName, m_Settings, {&m_Settings.CurrentData, &m_SavedSettings.CurrentData});
}
