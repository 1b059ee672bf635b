// What the page's buttons do, and its three sub-dialogs.
#include "PageInfoDlg.h"

#include <memory>

#include "ConfigFile.h"
#include "LibraryState.h"
#include "Messages.h"
#include "PopupMenus.h"
#include "ProfileFile.h"
#include "SaveFailure.h"
#include "StringFormat.h"
#include "WarningDlg.h"

namespace {

// The lighting colour a reset gives each slot.
const COLORREF kSlotLightColor[PROFILE_SLOT_COUNT] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00};

const int WARN_SAVE_CHANGE = 1;
const int WARN_LAYER_RESET = 5;

bool AskYes(CWnd* parent, int type) {
    CWarningDlg question(parent, L"", L"", type);
    return question.DoModal() == IDOK;
}

}  // namespace

void CPageInfoDlg::CloseSettingsMenu() { CloseMenu(m_pSettingMenu); }

void CPageInfoDlg::CloseOpenMenus() {
    CloseEffectMenu();
    CloseSettingsMenu();
}

BOOL CPageInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    UserAction command(*this);
    // OK and APPLY save the colour typed into the lighting dialog.
    TakeTypedLightingColour();
    CloseEffectMenu();
    if (m_pSettingMenu) {
        // The click that closes the menu does nothing else.
        CloseSettingsMenu();
        return FALSE;
    }
    if (g_bSubDialogOpen) return FALSE;

    // Every skinned button has id 0: the window handle tells them apart, and
    // any notification (click, toggle, right press) triggers the action.
    const HWND control = (HWND)lParam;
    CWnd* frame = GetParent();
    auto is = [&](int command) { return control && control == m_btnCommand[command].m_hWnd; };

    if (is(CMD_SETTING)) {
        ShowSettingsMenu();
    } else if (is(CMD_MIN)) {
        if (frame) frame->ShowWindow(SW_MINIMIZE);
    } else if (is(CMD_CLOSE)) {
        // Edits whose save failed keep the page open; the user was told why.
        if (AskSaveChanges()) m_work.Close();
    } else if (is(CMD_OK)) {
        if (ApplySettings(0)) m_work.Close();
    } else if (is(CMD_CANCEL)) {
        if (frame) frame->PostMessage(WM_CLOSE);
    } else if (is(CMD_APPLY)) {
        ApplySettings(0);
    } else if (is(CMD_MACRO)) {
        OpenMacroDialog();
    } else if (is(CMD_BACKLIGHT)) {
        ToggleLighting();
    } else if (is(CMD_RESET)) {
        ResetProfile();
    } else if (is(CMD_IMPORT)) {
        ImportProfile();
    } else if (is(CMD_EXPORT)) {
        ExportProfile();
    } else if (control) {
        int slot = -1;
        if (SelectRadioButton(control, m_btnProfile, PROFILE_SLOT_COUNT, &slot) >= 0) OnProfileButton(slot);
    }
    // LAUNCH does nothing: every profile switch and reset disable it.

    for (int slot = 0; control && slot < PROFILE_KEY_COUNT; ++slot) {
        if (control == m_btnKey[slot].m_hWnd) {
            OpenKeyAssignment(slot);
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPageInfoDlg::OnProfileButton(int slot) {
    const CPageWork::ProfileClick click = m_work.ProfileClicked(GetMessageTime());
    if (!AskSaveChanges()) {
        // The edits could not be saved: they stay, on their own profile.
        CheckProfileButton(m_Settings.Profile);
        return;
    }
    // The user's choice is the current slot from now on, unless the keyboard
    // chose another after the click while the question was open.
    switch (m_work.Choose(slot, click)) {
    case CPageWork::CHOICE_MADE: SwitchProfile(slot); return;
    case CPageWork::CHOICE_OVERTAKEN: CheckProfileButton(m_Settings.Profile); return;
    case CPageWork::CHOICE_NOT_RECORDED: {
        const DWORD error = GetLastError();
        CheckProfileButton(m_Settings.Profile);
        TellSaveFailure(ConfigFilePath(), error);
        return;
    }
    }
}

void CPageInfoDlg::ToggleLighting() {
    CBitmapBtn& backlight = m_btnCommand[CMD_BACKLIGHT];
    if (backlight.m_bChecked) {
        backlight.SetChecked(FALSE);
        ShowLightingDialog(FALSE);
        ShowKeyButtons(TRUE);
        // Linkward's word, if it named another slot meanwhile, is followed now.
        EndSubDialog(m_hWnd);
        return;
    }
    backlight.SetChecked(TRUE);
    ShowLightingDialog(TRUE);
    // Edits that the lighting dialog's cancel left in place are dropped.
    m_Settings.CurrentData.Lighting = m_SavedSettings.CurrentData.Lighting;
    ReloadLightingDialog();
    ShowKeyButtons(FALSE);
}

void CPageInfoDlg::ResetProfile() {
    if (!AskYes(this, WARN_LAYER_RESET)) return;
    const int slot = m_Settings.Profile;
    // A name that cannot be recorded leaves the profile as it was.
    if (!RenameProfile(FormatText(L"Profile %d", slot).c_str())) return;
    SetProfileDefaults(slot, m_Settings.CurrentData, TRUE);
    m_Settings.CurrentData.Lighting.byLightColor = kSlotLightColor[slot];
    // The reset gives every value: what the file held no longer matters.
    m_bProfileUnread = false;
    DisableLaunch();
    ReloadLightingDialog();
    RefreshKeyStates();
    ApplySettings(1);
}

BOOL CPageInfoDlg::AskSaveChanges(bool offerNotSent) {
    const int slot = m_Settings.Profile;
    const wchar_t* name = m_Settings.ProfileInfo[slot].ProfileName;
    // While the file cannot be read the saved copy is what was shown, and
    // only what the user changed since counts; otherwise it is what the file
    // holds now (a read that fails leaves the copy as it was).
    std::unique_ptr<tagPROFILE_DATA> file(new tagPROFILE_DATA(m_SavedSettings.CurrentData));
    bool changed = true;
    if (wcscmp(name, m_SavedSettings.ProfileInfo[slot].ProfileName) == 0) {
        if (EnsureCurrentProfileRead(false)) {
            *file = m_SavedSettings.CurrentData;
            ReadProfileFileRetrying(name, nullptr, *file);
            ClampProfileData(*file, 0);
        }
        changed = IsProfileChanged(m_Settings.CurrentData, *file) || m_bImported;
    }
    if (changed) {
        if (AskYes(this, WARN_SAVE_CHANGE)) return ApplySettings(0);
        // No gives up the profile's unsaved edits, and nothing already
        // written: a language chosen meanwhile stays chosen.
        m_Settings.CurrentData = *file;
        m_SavedSettings.CurrentData = *file;
        ForgetImport();
        return TRUE;
    }
    if (!offerNotSent) return TRUE;
    // Saved earlier but not on the keyboard yet (and not on its way): offered
    // where sending it now could succeed, or kept for a later showing.
    return m_work.OfferUnsent(slot);
}

bool CPageInfoDlg::AskSendAgain(int slot) {
    UserAction asking(*this);
    return ::AskSendAgain(m_hWnd, ShownName(slot));
}

void CPageInfoDlg::DisableLaunch() { m_btnCommand[CMD_LAUNCH].EnableWindow(FALSE); }

void CPageInfoDlg::EnableRecordingLockedButtons(BOOL enable) {
    for (int command : {CMD_MIN, CMD_CLOSE, CMD_APPLY}) m_btnCommand[command].EnableWindow(enable);
}
