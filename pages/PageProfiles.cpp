// The page's profile handling: apply, switching slots, renaming, and the
// notices from Linkward and the sub-dialogs.
#include "PageInfoDlg.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyFunctions.h"
#include "LibraryState.h"
#include "LinkwardWindow.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "PlayedMacro.h"
#include "SaveFailure.h"
#include "StoreRead.h"
#include "StringFormat.h"

namespace {

// Lighting values as the record holds them.
const BYTE kHighestEffect = 20, kHighestDirection = 2, kHighestBrightness = 4;

}  // namespace

std::wstring CPageInfoDlg::ShownName(int slot) const {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) return std::wstring();
    return ProfileShown(slot, m_Settings.ProfileInfo[slot].ProfileName);
}

void CPageInfoDlg::TellSaveFailure(const std::wstring& path, DWORD error, int slot) {
    UserAction telling(*this);
    ShowSaveFailure(m_hWnd, path, error, ShownName(slot));
}

void CPageInfoDlg::TellReadFailure(const std::wstring& path, DWORD error, int slot) {
    UserAction telling(*this);
    ShowReadFailure(m_hWnd, path, error, ShownName(slot));
}

void CPageInfoDlg::TellUnread() {
    m_bReadFailureTold = true;
    const int slot = m_Settings.Profile;
    if (m_bConfigUnread) TellReadFailure(ConfigFilePath(), m_dwConfigError);
    else TellReadFailure(ProfileFilePath(m_Settings.ProfileInfo[slot].ProfileName), m_dwReadError, slot);
}

LRESULT CPageInfoDlg::OnProfileReadFailed(WPARAM, LPARAM) {
    if ((m_bConfigUnread || m_bProfileUnread) && !m_bReadFailureTold) TellUnread();
    return 1;
}

BOOL CPageInfoDlg::EnsureConfigRead(bool tellFailure, RecordsLook look) {
    if (!m_bConfigUnread) return TRUE;
    std::unique_ptr<tagSETTING_INFO> read(new tagSETTING_INFO);
    InitSettings(*read);
    std::optional<CStoreReadsTriedOnce> once;
    if (look == LOOK_ONCE) once.emplace();
    const BOOL readable = ReadConfigFile(*read);
    once.reset();
    if (!readable) {
        m_dwConfigError = GetLastError();
        if (tellFailure) TellUnread();
        return FALSE;
    }
    ValidateSettings(*read);
    m_bConfigUnread = false;
    // What was shown came from no settings of the user's: config.ini's are
    // shown now. What the user changed on the profile shown is kept over its
    // file, read now under the name config.ini gives it, as for a profile
    // read late. The click that read it goes on when that profile is the
    // current one or the user changed it; a click on defaults left as they
    // were ends there, and the page shows the current profile.
    const BYTE shownSlot = m_Settings.Profile, shownLanguage = m_Settings.Language;
    std::unique_ptr<tagPROFILE_DATA> shown(new tagPROFILE_DATA(m_SavedSettings.CurrentData));
    std::unique_ptr<tagPROFILE_DATA> edited(new tagPROFILE_DATA(m_Settings.CurrentData));
    const bool userEdited = HasProfileEdits(*shown, *edited) || m_bImported;
    m_Settings = *read;
    m_Settings.Profile = shownSlot;
    m_Settings.CurrentData = *edited;
    m_SavedSettings = m_Settings;
    m_SavedSettings.CurrentData = *shown;
    m_bProfileUnread = true;
    if (m_Settings.Language != shownLanguage) {
        LoadLanguage();
        SetCaptions();
    }
    const BOOL profileRead = EnsureCurrentProfileRead(tellFailure);
    if (!profileRead && !tellFailure) {
        m_bReadFailureTold = false;
        PostMessage(WM_PROFILE_READ_FAILED);
    }
    const int current = m_work.ConfigReadLate(read->Profile);
    UpdateWorkTimer();
    return profileRead && (current == shownSlot || userEdited);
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

BOOL CPageInfoDlg::SaveCurrentProfile(PageRequestKind kind, bool reset, CPageWork::SaveTicket& ticket) {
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
        const bool keyEdits = m_bImported || IsProfileChanged(m_Settings.CurrentData, m_SavedSettings.CurrentData);
        const BOOL marked = m_work.MarkForSave(kind, slot, reset, keyEdits, ticket);
        // The keys and key colours are the page's alone; the lighting values
        // Linkward saves from the keyboard too, so only those the user
        // changed go over what the file holds now (after a reset or an
        // import, all of them).
        const bool whole = reset || m_bImported;
        std::unique_ptr<tagPROFILE_DATA> saved(new tagPROFILE_DATA);
        BOOL writeFailed = FALSE;
        StoreReadResult read = STORE_UNREADABLE;
        if (marked) {
            read = ChangeProfileFile(
                name, slot,
                [&](tagPROFILE_DATA& file, StoreReadResult) {
                    const tagLIGHT_SETTING held = file.Lighting;
                    file = m_Settings.CurrentData;
                    if (!whole) KeepLightingNotEdited(m_SavedSettings.CurrentData.Lighting, held, file.Lighting);
                    *saved = file;
                    return true;
                },
                &writeFailed);
        }
        error = GetLastError();
        if (marked && read != STORE_UNREADABLE && !writeFailed) {
            ShowSavedProfile(*saved);
            return TRUE;
        }
        if (marked) {
            failed = ProfileFilePath(name);
            m_work.SaveFailed(ticket);
        }
        if (heldLanguage != m_Settings.Language) WriteConfigLanguage(heldLanguage);
    }
    TellSaveFailure(failed, error, slot);
    return FALSE;
}

void CPageInfoDlg::KeepLightingNotEdited(const tagLIGHT_SETTING& shown, const tagLIGHT_SETTING& held,
                                         tagLIGHT_SETTING& edited) {
    for (const tagLIGHTING_FIELD& field : LIGHTING_FIELDS)
        if (GetLightingValue(edited, field) == GetLightingValue(shown, field))
            SetLightingValue(edited, field, GetLightingValue(held, field));
}

void CPageInfoDlg::ShowSavedProfile(tagPROFILE_DATA& saved) {
    // What the file holds now: the user's changes, and what the keyboard
    // changed meanwhile that the page had not heard of yet.
    ClampProfileData(saved, m_Settings.Profile);
    const bool keysMoved = IsProfileChanged(saved, m_Settings.CurrentData) != FALSE;
    const bool lightingMoved = memcmp(&saved.Lighting, &m_Settings.CurrentData.Lighting, sizeof saved.Lighting) != 0;
    m_Settings.CurrentData = saved;
    m_SavedSettings.CurrentData = saved;
    if (lightingMoved && m_bSubDialogStarted[SUB_LIGHTING]) ReloadLightingDialog();
    if (keysMoved) RefreshKeyStates();
}

std::wstring CPageInfoDlg::FileAtFault(int slot, const NotSentNews& news) const {
    std::wstring file;
    switch (news.outcome) {
    case OUTCOME_CONFIG_UNREADABLE: file = ConfigFilePath(); break;
    case OUTCOME_PROFILE_UNREADABLE: file = ProfileFilePath(m_Settings.ProfileInfo[slot].ProfileName); break;
    case OUTCOME_MACRO_UNREADABLE: MacroFilePath(file, MacroPlayedBy(slot, news.keySlot).c_str()); break;
    default: break;
    }
    return file;
}

void CPageInfoDlg::TellNotSent(int slot, const NotSentNews& news) {
    UserAction telling(*this);
    ShowNotSent(m_hWnd, ShownName(slot), news.outcome, FileAtFault(slot, news), news.reached, news.asked);
}

bool CPageInfoDlg::CouldGetPast(int slot, const NotSentNews& news) {
    switch (news.outcome) {
    case OUTCOME_CONFIG_UNREADABLE: {
        CIniDocument config;
        return ReadConfigDocument(config) != STORE_UNREADABLE;
    }
    case OUTCOME_PROFILE_UNREADABLE: {
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
        return ReadProfileFileRetrying(m_Settings.ProfileInfo[slot].ProfileName, nullptr, *data) != STORE_UNREADABLE;
    }
    case OUTCOME_MACRO_UNREADABLE: {
        std::unique_ptr<tagMACRO_INFO> read(new tagMACRO_INFO{});
        return ReadMacroFileRetrying(*read, MacroPlayedBy(slot, news.keySlot).c_str()) != STORE_UNREADABLE;
    }
    default: return true;
    }
}

void CPageInfoDlg::TellUnrecorded(DWORD error) { TellSaveFailure(ConfigFilePath(), error); }

void CPageInfoDlg::CloseFrame() {
    if (CWnd* frame = GetParent()) frame->PostMessage(WM_CLOSE);
}

void CPageInfoDlg::WantTicks(bool want) {
    m_bWorkTicks = want;
    UpdateWorkTimer();
}

void CPageInfoDlg::UpdateWorkTimer() {
    const bool want = m_bWorkTicks || m_bConfigUnread;
    if (want == m_bWorkTimerSet || !IsWindow()) return;
    if (want) m_bWorkTimerSet = SetTimer(kWorkTimer, kWorkTickMs) != 0;
    else {
        KillTimer(kWorkTimer);
        m_bWorkTimerSet = false;
    }
}

std::wstring CPageInfoDlg::MacroPlayedBy(int slot, int keySlot) const {
    // As Linkward found it: the key's record in the slot's file.
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    ResetProfileData(slot, *data);
    if (slot == m_Settings.Profile) *data = m_SavedSettings.CurrentData;
    else ReadProfileFileRetrying(m_Settings.ProfileInfo[slot].ProfileName, nullptr, *data);
    if (keySlot < 0 || keySlot >= PROFILE_KEY_COUNT) return std::wstring();
    std::vector<std::wstring> macros;
    ListMacroFiles(macros, L"Macros\\", L".macro");
    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO{});
    std::wstring name;
    ReadPlayedMacro(macros, data->ButtonSet[keySlot], name, *macro);
    return name;
}

LRESULT CPageInfoDlg::OnRequestAnswered(WPARAM number, LPARAM how) {
    m_work.OnAnswer(number, how);
    return 1;
}

LRESULT CPageInfoDlg::OnLinkwardStarted(WPARAM, LPARAM slot) {
    m_work.OnLinkwardStarted((int)slot);
    return 1;
}

LRESULT CPageInfoDlg::OnSlotUnrecorded(WPARAM error, LPARAM) {
    TellSaveFailure(ConfigFilePath(), (DWORD)error);
    return 1;
}

LRESULT CPageInfoDlg::OnKeyboardChangeNotKept(WPARAM slot, LPARAM error) {
    const bool noKnownSlot = slot == KEYBOARD_CHANGE_SLOT_UNKNOWN;
    if (slot >= PROFILE_SLOT_COUNT && !noKnownSlot) return 1;
    UserAction telling(*this);
    if (noKnownSlot) ShowKeyboardChangeOfNoKnownProfileNotKept(m_hWnd, ConfigFilePath(), (DWORD)error);
    else
        ShowKeyboardChangeNotKept(m_hWnd, ShownName((int)slot),
                                  ProfileFilePath(m_Settings.ProfileInfo[slot].ProfileName), (DWORD)error);
    return 1;
}

BOOL CPageInfoDlg::ApplySettings(int resetFlag) {
    // Linkward uploads what the file holds: unless it was written, and
    // marked as not yet sent, there is nothing to send, and the edits still
    // count as unsaved. A profile that could not be read is never saved over.
    if (!EnsureCurrentProfileRead()) return FALSE;
    CPageWork::SaveTicket ticket;
    if (!SaveCurrentProfile(REQUEST_UPLOAD, resetFlag != 0, ticket)) return FALSE;
    ForgetImport();
    m_work.Send(ticket);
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
    // One that is there but cannot be read is not taken for none: the rename
    // would lose it.
    BOOL copyFailed = FALSE;
    const StoreReadResult oldList = iniMoves ? CopyProfileIni(oldName.c_str(), newName, &copyFailed) : STORE_MISSING;
    if (oldList == STORE_UNREADABLE || copyFailed) {
        const DWORD error = GetLastError();
        TellSaveFailure(oldList == STORE_UNREADABLE ? oldIni : newIni, error, slot);
        return FALSE;
    }
    const bool iniMoved = oldList == STORE_READ;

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
        if (iniMoved) RemoveProfileIni(newName);
        TellSaveFailure(ConfigFilePath(), error, slot);
        return FALSE;
    }
    CopyTextField(m_SavedSettings.ProfileInfo[slot].ProfileName, newName);
    CopyTextField(m_Settings.ProfileInfo[slot].ProfileName, newName);
    if (iniMoved) RemoveProfileIni(oldName.c_str());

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
    const int named = m_page.m_work.LinkwardSlot();
    if (--m_page.m_nUserActions == 0 && m_bFollowWhenEnded && named >= 0 && named != m_page.m_Settings.Profile &&
        m_page.IsWindow())
        m_page.PostMessage(WM_USER_ACTION_ENDED);
}

bool CPageInfoDlg::IsUserBusy() const {
    return m_nUserActions > 0 || g_bSubDialogOpen || (m_dlgLighting.GetSafeHwnd() && m_dlgLighting.IsWindowVisible());
}

LRESULT CPageInfoDlg::OnProfileSelected(WPARAM wParam, LPARAM lParam) {
    // What the user opened or is answering acts on the profile it was opened
    // for: Linkward's word is followed once it ends.
    m_work.OnNotice(wParam, lParam);
    return 1;
}

LRESULT CPageInfoDlg::OnUserActionEnded(WPARAM, LPARAM) {
    m_work.Follow();
    return 1;
}

bool CPageInfoDlg::LeaveShownProfile() {
    // A yes saves the edits into the profile Linkward left and asks Linkward
    // to send them, which it does only if that profile is current again.
    UserAction asking(*this, false);
    return AskSaveChanges(false) != FALSE;
}

void CPageInfoDlg::TakeKeyboardLighting(WPARAM slotParam, BYTE tagLIGHT_SETTING::*field, LPARAM value, BYTE highest) {
    // A slot the page does not show reads the saved value when it is loaded.
    const int slot = (int)(slotParam & 0xFF);
    if (slot != m_Settings.Profile || value < 0 || value > highest) return;
    // The file tells which is newer: the keyboard's value, or one the page
    // saved since Linkward saved it.
    BYTE taken = (BYTE)value;
    std::unique_ptr<tagPROFILE_DATA> file(new tagPROFILE_DATA(m_SavedSettings.CurrentData));
    if (!m_bProfileUnread &&
        ReadProfileFileRetrying(m_Settings.ProfileInfo[slot].ProfileName, nullptr, *file) == STORE_READ) {
        ClampProfileData(*file, slot);
        taken = file->Lighting.*field;
    }
    m_Settings.CurrentData.Lighting.*field = taken;
    m_SavedSettings.CurrentData.Lighting.*field = taken;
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
    // hold it. The file gets the key edits too; the lighting upload does not
    // send them, and they stay marked as not sent.
    UserAction applying(*this);
    if (!EnsureCurrentProfileRead()) return 1;
    CPageWork::SaveTicket ticket;
    if (!SaveCurrentProfile(REQUEST_LIGHTING, false, ticket)) return 1;
    ForgetImport();
    m_work.Send(ticket);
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
