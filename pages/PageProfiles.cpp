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
#include "SaveFailure.h"
#include "StringFormat.h"

namespace {

// Lighting values as the record holds them.
const BYTE kHighestEffect = 20, kHighestDirection = 2, kHighestBrightness = 4;

}  // namespace

void CPageInfoDlg::TellSaveFailure(const std::wstring& path, DWORD error) {
    UserAction telling(*this);
    ShowSaveFailure(m_hWnd, path, error);
}

BOOL CPageInfoDlg::SaveCurrentProfile() {
    const wchar_t* name = m_Settings.ProfileInfo[m_Settings.Profile].ProfileName;
    if (!WriteConfig(m_Settings)) {
        const DWORD error = GetLastError();
        TellSaveFailure(ConfigFilePath(), error);
        return FALSE;
    }
    if (!WriteProfileFile(m_Settings.CurrentData, name, nullptr)) {
        const DWORD error = GetLastError();
        TellSaveFailure(ProfileFilePath(name), error);
        return FALSE;
    }
    return TRUE;
}

BOOL CPageInfoDlg::ApplySettings(int resetFlag) {
    // Linkward uploads what config.ini names and the file holds: unless both
    // were written there is nothing to send, and the edits still count as unsaved.
    if (!SaveCurrentProfile()) return FALSE;
    m_SavedSettings.CurrentData = m_Settings.CurrentData;
    PostToLinkward(WM_UPLOAD_PROGRESS_SHOW, 0, 0);
    PostToLinkward(WM_PROFILE_UPLOAD, 1, resetFlag);
    return TRUE;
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

CPageInfoDlg::UserAction::UserAction(CPageInfoDlg& page) : m_page(page) { ++m_page.m_nUserActions; }

CPageInfoDlg::UserAction::~UserAction() {
    if (--m_page.m_nUserActions == 0 && m_page.m_nKeyboardSlot >= 0 && m_page.IsWindow())
        m_page.PostMessage(WM_USER_ACTION_ENDED);
}

bool CPageInfoDlg::IsUserBusy() const {
    return m_nUserActions > 0 || g_bSubDialogOpen || (m_dlgLighting.GetSafeHwnd() && m_dlgLighting.IsWindowVisible());
}

LRESULT CPageInfoDlg::OnProfileSelected(WPARAM, LPARAM lParam) {
    if (lParam < 0 || lParam >= PROFILE_SLOT_COUNT) return 1;
    // What the user opened or is answering acts on the profile it was opened
    // for: the keyboard's choice waits until it ends.
    if (IsUserBusy()) {
        m_nKeyboardSlot = (int)lParam;
        return 1;
    }
    m_nKeyboardSlot = -1;
    if (lParam != m_Settings.Profile) SwitchProfile((int)lParam);
    return 1;
}

LRESULT CPageInfoDlg::OnUserActionEnded(WPARAM, LPARAM) {
    FollowKeyboardProfile();
    return 1;
}

void CPageInfoDlg::FollowKeyboardProfile() {
    if (m_nKeyboardSlot < 0 || IsUserBusy()) return;
    const int slot = m_nKeyboardSlot;
    m_nKeyboardSlot = -1;
    if (slot == m_Settings.Profile) return;
    UserAction following(*this);
    // The user may have confirmed edits while the choice waited: they are
    // asked about, as before a profile button's switch.
    if (!AskSaveChanges()) return;
    SwitchProfile(slot);
    // An apply or lighting apply meanwhile made Linkward take the page's slot again.
    PostToLinkward(WM_PROFILE_SELECTED, slot, 0);
}

void CPageInfoDlg::TakeKeyboardLighting(WPARAM slot, BYTE tagLIGHT_SETTING::*field, LPARAM value, BYTE highest) {
    // A slot the page does not show reads the saved value when it is loaded.
    if ((int)slot != m_Settings.Profile || value < 0 || value > highest) return;
    m_Settings.CurrentData.Lighting.*field = (BYTE)value;
    m_SavedSettings.CurrentData.Lighting.*field = (BYTE)value;
    // A lighting dialog not yet begun loads the record when it is made.
    if (m_bSubDialogStarted[SUB_LIGHTING]) ReloadLightingDialog();
}

LRESULT CPageInfoDlg::OnLightEffectChanged(WPARAM slot, LPARAM effect) {
    TakeKeyboardLighting(slot, &tagLIGHT_SETTING::byLightEffect, effect, kHighestEffect);
    return 1;
}

LRESULT CPageInfoDlg::OnLightDirectionChanged(WPARAM slot, LPARAM direction) {
    TakeKeyboardLighting(slot, &tagLIGHT_SETTING::byLightEffectDirect, direction, kHighestDirection);
    return 1;
}

LRESULT CPageInfoDlg::OnLightBrightnessChanged(WPARAM slot, LPARAM brightness) {
    TakeKeyboardLighting(slot, &tagLIGHT_SETTING::byLightBright, brightness, kHighestBrightness);
    return 1;
}

LRESULT CPageInfoDlg::OnDeviceToggleChanged(WPARAM, LPARAM) { return 0; }

LRESULT CPageInfoDlg::OnLightingUpload(WPARAM, LPARAM) {
    // As Apply: nothing is sent and nothing counts as saved unless both files hold it.
    UserAction applying(*this);
    if (!SaveCurrentProfile()) return 1;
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

BOOL CPageInfoDlg::FollowMacroRename(const std::wstring& oldName, const std::wstring& newName) {
    std::wstring failed;
    if (CarryMacroRename(oldName, newName, m_Settings, {&m_Settings.CurrentData, &m_SavedSettings.CurrentData},
                         &failed))
        return TRUE;
    const DWORD error = GetLastError();
    TellSaveFailure(failed, error);
    return FALSE;
}
