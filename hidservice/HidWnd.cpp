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
    // Without config.ini's names the first run cannot know which files are
    // there: it waits for the next start.
    if (!ReadSettings()) return 0;
    LoadCurrentProfile();
    // A data folder too deep for its files gets none of them: a first run
    // there could never be completed.
    if (DataFolderRefused()) {
        ReportNotKept(L"no first run in the data folder", GetDataFolder(), ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    std::wstring marker = ProfileIniPath(CurrentProfileName().c_str());
    if (!marker.empty() && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES) RunFirstRunStep();
    return 0;
}

LRESULT CHidWnd::OnTimer(WPARAM timerId, LPARAM) {
    if (timerId == TIMER_AUTO_SWITCH_PROFILE) {
        AutoSwitchProfile();
    } else if (timerId == TIMER_LAUNCH_LIMIT) {
        m_bLaunchLimit = FALSE;
        KillTimer(TIMER_LAUNCH_LIMIT);
    }
    return Default();
}

LRESULT CHidWnd::OnDestroy(WPARAM, LPARAM) {
    KillTimer(TIMER_AUTO_SWITCH_PROFILE);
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

BOOL CHidWnd::ReadSettings() {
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
    m_settings = *read;
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        ReadLinkExeList(m_linkExe[slot], m_settings.ProfileInfo[slot].ProfileName, nullptr);
    return TRUE;
}

BOOL CHidWnd::LoadAllSettings() { return ReadSettings() && LoadCurrentProfile(); }

BOOL CHidWnd::SelectProfile(int slot, BOOL forced) {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) return FALSE;
    if (slot != m_settings.Profile) {
        m_settings.Profile = (BYTE)slot;
        WriteConfigProfile(slot);
        PostToSettingsPage(WM_PROFILE_SELECTED, 0, slot);
    } else if (!forced) {
        return TRUE;
    }
    return LoadCurrentProfile();
}

BOOL CHidWnd::LoadCurrentProfile() {
    ResetProfileData(m_settings.Profile, m_settings.CurrentData);
    // A slot that has no file yet loads as the reset record, as the page loads it.
    // A file that cannot be read leaves the reset record, which nothing may
    // write or send.
    const StoreReadResult read = ReadProfileFileRetrying(CurrentProfileName().c_str(), nullptr, m_settings.CurrentData);
    ClampProfileData(m_settings.CurrentData, 0);
    return read != STORE_UNREADABLE;
}

BOOL CHidWnd::LoadSettingsForUpload() {
    const BYTE followed = m_settings.Profile;
    const BOOL loaded = LoadAllSettings();
    if (m_settings.Profile == followed) return loaded;
    // config.ini names a slot other than the one the keyboard or the page chose
    // last: the request was made for a profile the keyboard has left since.
    // Nothing of it is sent; the page follows the keyboard's choice.
    m_settings.Profile = followed;
    LoadCurrentProfile();
    return FALSE;
}

void CHidWnd::RefreshFromDisk() {
    // The page may have renamed a profile since the last reload; the slot
    // Linkward was told of stays current. A config.ini that cannot be read
    // leaves the names Linkward knows.
    std::unique_ptr<tagSETTING_INFO> disk(new tagSETTING_INFO);
    InitSettings(*disk);
    if (!ReadConfigFile(*disk)) return;
    ValidateSettings(*disk);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) m_settings.ProfileInfo[slot] = disk->ProfileInfo[slot];
}

void CHidWnd::SwitchToSlot(int slot) {
    RefreshFromDisk();
    SelectProfile(slot, FALSE);
}

std::wstring CHidWnd::CurrentProfileName() const {
    return m_settings.ProfileInfo[m_settings.Profile % PROFILE_SLOT_COUNT].ProfileName;
}

BOOL CHidWnd::PostToSettingsPage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = FindSettingsPage();
    return page && ::PostMessageW(page, message, wParam, lParam);
}

LRESULT CHidWnd::OnProfileSelected(WPARAM slot, LPARAM) {
    // Only recorded; a slot outside the four is no slot at all. The page
    // writes its choice into config.ini before it posts: when config.ini names
    // another slot, the keyboard chose that one after the page wrote, and the
    // page follows it when it hears of it.
    BYTE value = (BYTE)(slot & 0xFF);
    const int configured = ReadConfigProfile();
    if (value < PROFILE_SLOT_COUNT && (configured < 0 || configured == value)) m_settings.Profile = value;
    return 1;
}

LRESULT CHidWnd::OnSettingsReload(WPARAM, LPARAM) {
    LoadAllSettings();
    return 1;
}
