// The page's profile handling: apply, switching slots, renaming, and the
// notices from Linkward and the sub-dialogs.
#include "PageInfoDlg.h"

#include <memory>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyFunctions.h"
#include "LibraryState.h"
#include "LinkwardWindow.h"
#include "MacroFiles.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "RequestOrder.h"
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

void CPageInfoDlg::TellReadFailure(const std::wstring& path, DWORD error) {
    UserAction telling(*this);
    ShowReadFailure(m_hWnd, path, error);
}

void CPageInfoDlg::TellUnread() {
    m_bReadFailureTold = true;
    if (m_bConfigUnread) TellReadFailure(ConfigFilePath(), m_dwConfigError);
    else TellReadFailure(ProfileFilePath(m_Settings.ProfileInfo[m_Settings.Profile].ProfileName), m_dwReadError);
}

LRESULT CPageInfoDlg::OnProfileReadFailed(WPARAM, LPARAM) {
    if ((m_bConfigUnread || m_bProfileUnread) && !m_bReadFailureTold) TellUnread();
    return 1;
}

BOOL CPageInfoDlg::EnsureConfigRead(bool tellFailure) {
    if (!m_bConfigUnread) return TRUE;
    std::unique_ptr<tagSETTING_INFO> read(new tagSETTING_INFO);
    InitSettings(*read);
    if (!ReadConfigFile(*read)) {
        m_dwConfigError = GetLastError();
        if (tellFailure) TellUnread();
        return FALSE;
    }
    ValidateSettings(*read);
    m_bConfigUnread = false;
    // What was shown came from no settings of the user's: config.ini's are
    // shown now, with the profile it names, and what the user began on the
    // others ends there.
    const BYTE shownSlot = m_Settings.Profile, shownLanguage = m_Settings.Language;
    m_Settings = *read;
    m_Settings.Profile = shownSlot;
    if (m_Settings.Language != shownLanguage) {
        LoadLanguage();
        SetCaptions();
    }
    SwitchProfile(read->Profile);
    return FALSE;
}

BOOL CPageInfoDlg::EnsureCurrentProfileRead(bool tellFailure) {
    if (!EnsureConfigRead(tellFailure)) return FALSE;
    if (!m_bProfileUnread) return TRUE;
    const int slot = m_Settings.Profile;
    std::unique_ptr<tagPROFILE_DATA> file(new tagPROFILE_DATA);
    ResetProfileData(slot, *file);
    if (ReadProfileFileRetrying(m_Settings.ProfileInfo[slot].ProfileName, nullptr, *file) == STORE_UNREADABLE) {
        m_dwReadError = GetLastError();
        if (tellFailure) TellUnread();
        return FALSE;
    }
    ClampProfileData(*file, slot);
    // The saved copy is what was shown while the file could not be read.
    std::unique_ptr<tagPROFILE_DATA> edited(new tagPROFILE_DATA(*file));
    CarryProfileEdits(m_SavedSettings.CurrentData, m_Settings.CurrentData, *edited, m_pUnreadImport.get());
    m_pUnreadImport.reset();
    m_SavedSettings.CurrentData = *file;
    m_Settings.CurrentData = *edited;
    m_bProfileUnread = false;
    RefreshKeyStates();
    return TRUE;
}

void CPageInfoDlg::ForgetImport() {
    m_bImported = false;
    m_pUnreadImport.reset();
}

bool CPageInfoDlg::KeyboardHasLeft() const { return m_nKeyboardSlot >= 0 && m_nKeyboardSlot != m_Settings.Profile; }

CPageInfoDlg::SaveOutcome CPageInfoDlg::SaveCurrentProfile(const NotSentWork& work, NotSentWork& before) {
    const int slot = m_Settings.Profile;
    const wchar_t* name = m_Settings.ProfileInfo[slot].ProfileName;
    // The language goes with the save when config.ini holds another; the
    // start-up choice is not the page's to write. The mark goes first, so
    // that no save is ever on file unmarked; a save that fails puts back
    // what config.ini held.
    int heldLanguage = -1;
    const BOOL choices = ChangeConfig([&](CIniDocument& config) {
        heldLanguage = config.GetInt(L"Setting", L"Language", 0);
        config.SetInt(L"Setting", L"Language", m_Settings.Language);
    });
    DWORD error = GetLastError();
    std::wstring failed = ConfigFilePath();
    if (choices) {
        if (!MarkNotSent(slot, work, &before)) {
            error = GetLastError();
        } else if (!WriteProfileFile(m_Settings.CurrentData, name, nullptr)) {
            error = GetLastError();
            failed = ProfileFilePath(name);
            WriteNotSent(slot, before);
        } else {
            return KeyboardHasLeft() ? SAVED_FOR_LEFT_PROFILE : SAVED_FOR_CURRENT_SLOT;
        }
        if (heldLanguage != m_Settings.Language) WriteConfigLanguage(heldLanguage);
    }
    TellSaveFailure(failed, error);
    return SAVE_FAILED;
}

PageRequestTag CPageInfoDlg::NextRequest() {
    m_lastRequest = NextOrderNumber(m_lastRequest);
    PageRequestTag tag;
    tag.request = m_lastRequest;
    tag.heard = m_lastHeard;
    return tag;
}

void CPageInfoDlg::NoteHeard(WORD notice) {
    // A notice as documented carries no number.
    if (notice) m_lastHeard = notice;
}

BOOL CPageInfoDlg::SendWork(int slot, const PageRequestTag& request, bool keys, bool reset) {
    bool posted;
    if (keys) {
        ProfileUploadRequest upload;
        upload.lighting = 1;
        upload.reset = reset ? 1 : 0;
        upload.tag = request;
        upload.slot = slot;
        WPARAM wParam;
        LPARAM lParam;
        PackProfileUpload(upload, wParam, lParam);
        posted = PostToLinkward(WM_UPLOAD_PROGRESS_SHOW, 0, 0) && PostToLinkward(WM_PROFILE_UPLOAD, wParam, lParam);
    } else {
        posted = PostToLinkward(WM_LIGHTING_UPLOAD, slot, PackRequestTag(request)) != FALSE;
    }
    if (!posted) {
        // Saved and marked: it is offered again, and the user knows why.
        UserAction telling(*this);
        ShowNotSent(m_hWnd);
        return FALSE;
    }
    m_pendingUpload[slot] = request.request;
    return TRUE;
}

BOOL CPageInfoDlg::SendSavedWork(int slot, const NotSentWork& work) {
    // The mark takes the new request's number: Linkward clears it once it
    // has sent that request whole.
    const PageRequestTag request = NextRequest();
    NotSentWork renumbered = work;
    renumbered.mark = request.request;
    if (!MarkNotSent(slot, renumbered)) {
        const DWORD error = GetLastError();
        TellSaveFailure(ConfigFilePath(), error);
        return FALSE;
    }
    // Without Linkward it stays marked, and the user is told: nothing is lost.
    SendWork(slot, request, work.keys, work.reset);
    return TRUE;
}

bool CPageInfoDlg::IsUploadPending(int slot) const {
    // A Linkward that ended meanwhile answers nothing more.
    return m_pendingUpload[slot] != 0 && IsLinkwardRunning();
}

LRESULT CPageInfoDlg::OnUploadEnded(WPARAM request, LPARAM) {
    // Sent whole or not, config.ini's mark says what is still to send.
    for (WORD& pending : m_pendingUpload)
        if (pending && pending == (WORD)request) pending = 0;
    return 1;
}

LRESULT CPageInfoDlg::OnSlotUnrecorded(WPARAM error, LPARAM) {
    TellSaveFailure(ConfigFilePath(), (DWORD)error);
    return 1;
}

BOOL CPageInfoDlg::ApplySettings(int resetFlag) {
    // Linkward uploads what the file holds: unless it was written, and
    // marked as not yet sent, there is nothing to send, and the edits still
    // count as unsaved. A profile that could not be read is never saved over.
    if (!EnsureCurrentProfileRead()) return FALSE;
    const int slot = m_Settings.Profile;
    const PageRequestTag request = NextRequest();
    NotSentWork work, before;
    work.mark = request.request;
    work.keys = true;
    work.reset = resetFlag != 0;
    const SaveOutcome saved = SaveCurrentProfile(work, before);
    if (saved == SAVE_FAILED) return FALSE;
    m_SavedSettings.CurrentData = m_Settings.CurrentData;
    ForgetImport();
    // Every report of an upload is for the profile the keyboard is on: work
    // for another is offered when that profile is shown again.
    if (saved == SAVED_FOR_LEFT_PROFILE) return TRUE;
    // A reset saved earlier and not sent yet still goes first.
    SendWork(slot, request, true, work.reset || before.reset);
    return TRUE;
}

void CPageInfoDlg::SwitchProfile(int slot) {
    if (slot != m_Settings.Profile) EnableKeyButtons(slot != 0);
    m_Settings.Profile = (BYTE)slot;
    tagPROFILE_DATA& data = m_Settings.CurrentData;
    ResetProfileData(slot, data);
    // A slot without a file shows its reset record; one that cannot be read
    // shows it too, but is told and never saved over until it has been read.
    m_bProfileUnread =
        ReadProfileFileRetrying(m_Settings.ProfileInfo[slot].ProfileName, nullptr, data) == STORE_UNREADABLE;
    m_bReadFailureTold = false;
    if (m_bProfileUnread) {
        m_dwReadError = GetLastError();
        PostMessage(WM_PROFILE_READ_FAILED);
    }
    ClampProfileData(data, slot);

    InvalidateRect(&m_rcProfileIcon);
    CheckProfileButton(slot);
    DisableLaunch();
    RefreshKeyStates();
    ForgetImport();
    m_SavedSettings = m_Settings;
}

BOOL CPageInfoDlg::RenameProfile(const wchar_t* newName) {
    const int slot = m_Settings.Profile;
    std::wstring oldName = m_Settings.ProfileInfo[slot].ProfileName;
    if (oldName == newName) return TRUE;

    // The program list of the old name goes with it; a profile without one has none to take.
    std::wstring oldIni = ProfileIniPath(oldName.c_str());
    std::wstring newIni = ProfileIniPath(newName);
    const bool iniMoves = !oldIni.empty() && !newIni.empty() && !SameFileName(oldIni, newIni);
    if (iniMoves && !CopyFileW(oldIni.c_str(), newIni.c_str(), FALSE) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        const DWORD error = GetLastError();
        TellSaveFailure(newIni, error);
        return FALSE;
    }

    // The section the slot's Mode_ key names is the one every read takes.
    int descriptor = ReadModeProfile(slot);
    if (descriptor == -1) descriptor = slot;
    tagPROFILE_ICONINFO renamed = {};
    CopyTextField(renamed.ProfileName, newName);
    if (!WriteProfileInfo(descriptor, renamed)) {
        const DWORD error = GetLastError();
        // A part of it may have been written: the old name, as the page read
        // it, is put back.
        WriteProfileInfo(descriptor, m_Settings.ProfileInfo[slot]);
        if (iniMoves) DeleteFileW(newIni.c_str());
        TellSaveFailure(ConfigFilePath(), error);
        return FALSE;
    }
    CopyTextField(m_SavedSettings.ProfileInfo[slot].ProfileName, newName);
    CopyTextField(m_Settings.ProfileInfo[slot].ProfileName, newName);
    if (iniMoves) DeleteFileW(oldIni.c_str());

    // config.ini may name a slot the keyboard chose since, and a language the
    // page's record gave up: only the descriptors are taken, or the reset that
    // follows would write this slot's data under another name. A config.ini
    // that cannot be read now leaves them as the page has them.
    const BYTE currentSlot = m_Settings.Profile, language = m_Settings.Language;
    ReadConfigFile(m_Settings);
    m_Settings.Profile = currentSlot;
    m_Settings.Language = language;
    return TRUE;
}

CPageInfoDlg::UserAction::UserAction(CPageInfoDlg& page, bool followWhenEnded)
    : m_page(page), m_bFollowWhenEnded(followWhenEnded) {
    ++m_page.m_nUserActions;
}

CPageInfoDlg::UserAction::~UserAction() {
    if (--m_page.m_nUserActions == 0 && m_bFollowWhenEnded && m_page.m_nKeyboardSlot >= 0 && m_page.IsWindow())
        m_page.PostMessage(WM_USER_ACTION_ENDED);
}

bool CPageInfoDlg::IsUserBusy() const {
    return m_nUserActions > 0 || g_bSubDialogOpen || (m_dlgLighting.GetSafeHwnd() && m_dlgLighting.IsWindowVisible());
}

LRESULT CPageInfoDlg::OnProfileSelected(WPARAM notice, LPARAM lParam) {
    NoteHeard((WORD)notice);
    if (lParam < 0 || lParam >= PROFILE_SLOT_COUNT) return 1;
    // What the user opened or is answering acts on the profile it was opened
    // for: the keyboard's choice waits until it ends.
    m_nKeyboardSlot = (int)lParam;
    FollowKeyboardProfile();
    return 1;
}

LRESULT CPageInfoDlg::OnUserActionEnded(WPARAM, LPARAM) {
    FollowKeyboardProfile();
    return 1;
}

void CPageInfoDlg::FollowKeyboardProfile() {
    if (m_nKeyboardSlot < 0 || IsUserBusy()) return;
    if (m_nKeyboardSlot != m_Settings.Profile) {
        // Edits of the profile the keyboard left are asked about, as before a
        // profile button's switch; a yes saves them into that profile's file.
        // When that save fails the choice stays remembered: the page follows
        // once the user has saved or given up the edits. Work already saved
        // waits for that profile's next showing: sent now it would reach the
        // keyboard's new profile.
        UserAction asking(*this, false);
        if (!AskSaveChanges(false)) return;
    }
    // The keyboard may have chosen again while the question was open.
    // Linkward has the choice already, and config.ini records it.
    const int slot = m_nKeyboardSlot;
    m_nKeyboardSlot = -1;
    if (slot >= 0 && slot != m_Settings.Profile) SwitchProfile(slot);
}

void CPageInfoDlg::TakeKeyboardLighting(WPARAM notice, BYTE tagLIGHT_SETTING::*field, LPARAM value, BYTE highest) {
    NoteHeard(ValueNoticeNumber(notice));
    // A slot the page does not show reads the saved value when it is loaded.
    const int slot = ValueNoticeSlot(notice);
    if (slot != m_Settings.Profile || value < 0 || value > highest) return;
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
    // As Apply: nothing is sent and nothing counts as saved unless the files
    // hold it, and nothing is sent for a profile the keyboard has left.
    UserAction applying(*this);
    if (!EnsureCurrentProfileRead()) return 1;
    const int slot = m_Settings.Profile;
    const PageRequestTag request = NextRequest();
    NotSentWork work, before;
    work.mark = request.request;
    // The file gets the key edits too; the lighting upload does not send them.
    work.keys = m_bImported || IsProfileChanged(m_Settings.CurrentData, m_SavedSettings.CurrentData);
    const SaveOutcome saved = SaveCurrentProfile(work, before);
    if (saved == SAVE_FAILED) return 1;
    ForgetImport();
    if (saved == SAVED_FOR_CURRENT_SLOT) SendWork(slot, request, false, false);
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
