#include "HidWnd.h"

#include <memory>

#include "IniFile.h"
#include "Messages.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"
#include "ProgressDlg.h"
#include "StringFormat.h"
#include "WindowLookup.h"
#include "XmlDoc.h"

namespace {

// Linkward has no window to tell the user in: what it could not keep goes
// to the debugger; the page tells the user when a save of its own fails.
void ReportNotKept(const wchar_t* what, const std::wstring& path, DWORD error = GetLastError()) {
    SetLastError(error);
    const std::wstring reason = CXmlDoc::LastErrorText();
    OutputDebugStringW(FormatText(L"Linkward: %s %s: %s\n", what, path.c_str(), reason.c_str()).c_str());
}

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CHidWnd::CHidWnd() {
    ZeroMemory(&m_settings, sizeof m_settings);
    ZeroMemory(m_linkExe, sizeof m_linkExe);
}

CHidWnd::~CHidWnd() {
    CloseLoadingBar();
    if (m_hWnd) DestroyWindow();
}

BOOL CHidWnd::CreateServiceWindow() { return CreateEx(0, nullptr, HID_WINDOW_TITLE, WS_POPUP, 1, 1, 1, 1, nullptr, 0); }

BEGIN_MESSAGE_MAP(CHidWnd, CWnd)
    ON_MESSAGE(WM_CREATE, &CHidWnd::OnCreate)
    ON_MESSAGE(WM_TIMER, &CHidWnd::OnTimer)
    ON_MESSAGE(WM_DEVICE_PLUG_CHANGED, &CHidWnd::OnDevicePlugChanged)
    ON_MESSAGE(WM_PROFILE_UPLOAD, &CHidWnd::OnProfileUpload)
    ON_MESSAGE(WM_UPLOAD_PROGRESS_SHOW, &CHidWnd::OnUploadProgressShow)
    ON_MESSAGE(WM_LIGHTING_UPLOAD, &CHidWnd::OnLightingUpload)
    ON_MESSAGE(WM_PROFILE_SELECTED, &CHidWnd::OnProfileSelected)
    ON_MESSAGE(WM_DEVICE_EVENT, &CHidWnd::OnDeviceEvent)
    ON_MESSAGE(WM_LAUNCH_PROGRAM, &CHidWnd::OnLaunchProgram)
    ON_MESSAGE(WM_SETTINGS_RELOAD, &CHidWnd::OnSettingsReload)
    ON_MESSAGE(WM_DESTROY, &CHidWnd::OnDestroy)
END_MESSAGE_MAP()

LRESULT CHidWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICE_REOPEN) m_driver.ReopenDevice();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CHidWnd::OnCreate(WPARAM, LPARAM) {
    if (Default() == -1) return -1;
    SetWindowText(HID_WINDOW_TITLE);
    m_driver.SetOwner(m_hWnd);
    if (m_driver.OpenDevice()) StartTrayProgram();
    InitSettings(m_settings);
    StartWithSettings();
    return 0;
}

void CHidWnd::StartWithSettings() {
    // Without config.ini's names nothing can be saved under the right name,
    // nor can the first run know which files are there: both wait until it
    // can be read. A slot chosen meanwhile is newer than the one it records.
    if (!ReadSettings(!m_bSlotKnown)) {
        ArmRetry();
        return;
    }
    m_bSettingsRead = true;
    if (m_bSlotKnown) {
        RecordCurrentSlot();
    } else {
        m_bSlotKnown = true;
        for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field) {
            if (m_lightingOfUnknownSlot[field].reported)
                m_keyboardLighting[m_settings.Profile][field] = m_lightingOfUnknownSlot[field];
            m_lightingOfUnknownSlot[field] = KeyboardValue();
        }
    }
    LoadCurrentProfile();
    if (AnythingPending()) ArmRetry();
    // A data folder too deep for its files gets none of them: a first run
    // there could never be completed.
    if (DataFolderRefused()) {
        ReportNotKept(L"no first run in the data folder", GetDataFolder(), ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    std::wstring marker = ProfileIniPath(CurrentProfileName().c_str());
    if (!marker.empty() && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) RunFirstRunStep();
}

LRESULT CHidWnd::OnTimer(WPARAM timerId, LPARAM) {
    if (timerId == TIMER_AUTO_SWITCH_PROFILE) {
        AutoSwitchProfile();
    } else if (timerId == TIMER_LAUNCH_LIMIT) {
        m_bLaunchLimit = FALSE;
        KillTimer(TIMER_LAUNCH_LIMIT);
    } else if (timerId == TIMER_RETRY_SAVES) {
        RetryPending();
    }
    return Default();
}

LRESULT CHidWnd::OnDestroy(WPARAM, LPARAM) {
    KillTimer(TIMER_AUTO_SWITCH_PROFILE);
    KillTimer(TIMER_RETRY_SAVES);
    return Default();
}

void CHidWnd::RunFirstRunStep() {
    EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Profiles\\");
    // Defaults go only where a slot has no profile file yet: a profile the user
    // made must survive a lost marker file.
    bool made = true;
    tagPROFILE_DATA* defaults = new tagPROFILE_DATA;
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        const wchar_t* name = m_settings.ProfileInfo[slot].ProfileName;
        std::wstring file = ProfileFilePath(name);
        if (file.empty() || GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        ZeroMemory(defaults, sizeof *defaults);
        SetProfileDefaults(slot, *defaults, TRUE);
        if (!WriteProfileFile(*defaults, name, nullptr)) {
            ReportNotKept(L"first run could not write", file);
            made = false;
        }
    }
    delete defaults;
    const std::wstring macros = EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Macros\\");
    if (!FolderExists(macros)) {
        ReportNotKept(L"first run could not make", macros);
        made = false;
    }
    // The markers say the step is done: none before every file is there, and
    // the current slot's, which the next start looks for, last.
    for (int n = 1; made && n <= PROFILE_SLOT_COUNT; ++n) {
        const int slot = (m_settings.Profile + n) % PROFILE_SLOT_COUNT;
        const wchar_t* name = m_settings.ProfileInfo[slot].ProfileName;
        std::wstring path = ProfileIniPath(name);
        if (path.empty() || CIniFile(path).WriteString(L"GROUP", L"CurrentProfileName", name)) continue;
        ReportNotKept(L"first run could not write", path);
        made = false;
    }
}

BOOL CHidWnd::ReadSettings(bool takeSlot) {
    std::unique_ptr<tagSETTING_INFO> read(new tagSETTING_INFO);
    InitSettings(*read);
    std::wstring config = ConfigFilePath();
    if (GetFileAttributesW(config.c_str()) == INVALID_FILE_ATTRIBUTES) WriteConfig(*read);
    // A config.ini another program holds gives no settings: Linkward keeps
    // those it had, and nothing is sent from defaults.
    if (!ReadConfigFile(*read)) {
        ReportNotKept(L"could not read", config);
        return FALSE;
    }
    ValidateSettings(*read);
    // The current slot is the last one chosen; config.ini only records it.
    const BYTE slot = takeSlot ? read->Profile : m_settings.Profile;
    m_settings.Plug = read->Plug;
    m_settings.Profile = slot;
    m_settings.Language = read->Language;
    m_settings.UI_Autorun = read->UI_Autorun;
    for (int n = 0; n < PROFILE_SLOT_COUNT; ++n) m_settings.ProfileInfo[n] = read->ProfileInfo[n];
    for (int n = 0; n < PROFILE_SLOT_COUNT; ++n)
        ReadLinkExeList(m_linkExe[n], m_settings.ProfileInfo[n].ProfileName, nullptr);
    return TRUE;
}

BOOL CHidWnd::LoadAllSettings() {
    if (!ReadSettings(true)) return FALSE;
    m_bSettingsRead = m_bSlotKnown = true;
    return LoadCurrentProfile();
}

BOOL CHidWnd::SelectProfile(int slot, BOOL forced) {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) return FALSE;
    if (slot != m_settings.Profile) TakeKeyboardChoice(slot);
    else if (!forced) return TRUE;
    return LoadCurrentProfile();
}

void CHidWnd::TakeKeyboardChoice(int slot) {
    m_settings.Profile = (BYTE)slot;
    m_bSlotKnown = true;
    RecordCurrentSlot();
    TellChoice();
}

void CHidWnd::RecordCurrentSlot() {
    // The other program reads the current slot from config.ini when it
    // starts; meanwhile every request is taken for the slot chosen here.
    if (WriteConfigProfile(m_settings.Profile)) {
        m_bSlotUnrecorded = false;
        m_bSlotFailureTold = false;
        return;
    }
    const DWORD error = GetLastError();
    ReportNotKept(L"could not record the current slot in", ConfigFilePath(), error);
    m_bSlotUnrecorded = true;
    if (!m_bSlotFailureTold) m_bSlotFailureTold = PostToSettingsPage(WM_SLOT_UNRECORDED, error, 0) != nullptr;
    ArmRetry();
}

StoreReadResult CHidWnd::LoadSlotProfile(int slot, tagPROFILE_DATA& data) const {
    ResetProfileData(slot, data);
    // A slot that has no file yet loads as the reset record, as the page loads it.
    const StoreReadResult read = ReadProfileFileRetrying(ProfileName(slot).c_str(), nullptr, data);
    ClampProfileData(data, 0);
    return read;
}

BOOL CHidWnd::LoadCurrentProfile() {
    // A file that cannot be read leaves the reset record, which nothing may
    // write or send.
    return LoadSlotProfile(m_settings.Profile, m_settings.CurrentData) != STORE_UNREADABLE;
}

BOOL CHidWnd::RefreshFromDisk() {
    // The page may have renamed a profile since the last reload; the slot
    // chosen last stays current. A config.ini that cannot be read leaves the
    // names Linkward knows.
    std::unique_ptr<tagSETTING_INFO> disk(new tagSETTING_INFO);
    InitSettings(*disk);
    if (!ReadConfigFile(*disk)) return FALSE;
    ValidateSettings(*disk);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) m_settings.ProfileInfo[slot] = disk->ProfileInfo[slot];
    return TRUE;
}

void CHidWnd::SwitchToSlot(int slot) {
    RefreshFromDisk();
    SelectProfile(slot, FALSE);
}

std::wstring CHidWnd::ProfileName(int slot) const {
    return m_settings.ProfileInfo[slot % PROFILE_SLOT_COUNT].ProfileName;
}

HWND CHidWnd::PostToSettingsPage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = FindSettingsPage();
    return page && ::PostMessageW(page, message, wParam, lParam) ? page : nullptr;
}

WORD CHidWnd::NextNotice() { return m_lastNotice = NextOrderNumber(m_lastNotice); }

void CHidWnd::TellChoice() {
    // A page that was not there to hear of it reads the slot from config.ini.
    const WORD notice = NextNotice();
    HWND page = PostToSettingsPage(WM_PROFILE_SELECTED, notice, m_settings.Profile);
    if (!page) return;
    m_lastChoiceNotice = notice;
    m_choiceToldPage = page;
}

bool CHidWnd::MadeBeforeLatestChoice(const PageRequestTag& tag) const {
    // A page that came after the notice read the choice from config.ini.
    return tag.Present() && m_lastChoiceNotice != 0 && m_choiceToldPage == FindSettingsPage() &&
           IsOrderedAfter(m_lastChoiceNotice, tag.heard);
}

void CHidWnd::TellUploadEnded(const PageRequestTag& tag, bool sent) {
    if (tag.Present()) PostToSettingsPage(WM_UPLOAD_ENDED, tag.request, sent ? 1 : 0);
}

void CHidWnd::ArmRetry() {
    if (m_bRetryArmed || !m_hWnd) return;
    m_bRetryArmed = SetTimer(TIMER_RETRY_SAVES, 250) != 0;
}

bool CHidWnd::AnythingPending() const {
    if (!m_bSettingsRead || m_bSlotUnrecorded) return true;
    for (const auto& slot : m_keyboardLighting)
        for (const KeyboardValue& value : slot)
            if (value.reported && !value.saved) return true;
    return false;
}

void CHidWnd::RetryPending() {
    if (!m_bSettingsRead) StartWithSettings();
    if (m_bSettingsRead) {
        if (m_bSlotUnrecorded) RecordCurrentSlot();
        for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) SaveKeyboardLighting(slot);
    }
    if (AnythingPending()) return;
    KillTimer(TIMER_RETRY_SAVES);
    m_bRetryArmed = false;
}

LRESULT CHidWnd::OnProfileSelected(WPARAM slotParam, LPARAM tagParam) {
    const BYTE slot = (BYTE)(slotParam & 0xFF);
    // A slot outside the four is no slot at all.
    if (slot >= PROFILE_SLOT_COUNT) return 1;
    // A choice the page made before it heard of the keyboard's came before
    // that one: the keyboard's stays, and the page follows it.
    if (MadeBeforeLatestChoice(UnpackRequestTag(tagParam))) return 1;
    m_settings.Profile = slot;
    m_bSlotKnown = true;
    RecordCurrentSlot();
    return 1;
}

LRESULT CHidWnd::OnSettingsReload(WPARAM, LPARAM) {
    LoadAllSettings();
    return 1;
}
