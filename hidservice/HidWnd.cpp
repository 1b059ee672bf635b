#include "HidWnd.h"

#include <memory>

#include "NotKept.h"
#include "Messages.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"
#include "ProgressDlg.h"
#include "StoreXml.h"
#include "StringFormat.h"
#include "WindowLookup.h"
#include "XmlDoc.h"

namespace {

// The retry timer ticks often; each try comes only once its gap has passed.
const UINT kRetryTickMs = 250;
const DWORD kFirstRetryGapMs = 250;
const DWORD kLongestRetryGapMs = 4000;
// How long the keyboard's lighting values are kept for a file that cannot take them.
const ULONGLONG kLightingKeptForMs = 30000;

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
    ON_MESSAGE(WM_PAGE_REQUEST, &CHidWnd::OnPageRequest)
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
    // A page relies on this Linkward's answers once it sees it answers.
    SetPropW(m_hWnd, LINKWARD_ANSWERS_PROPERTY, (HANDLE)1);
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
    int recordedSlot = 0;
    if (!ReadSettings(!m_bSlotKnown, &recordedSlot)) {
        m_lightingOfUnknownSlot.error = GetLastError();
        ArmRetry();
        return;
    }
    m_bSettingsRead = true;
    if (m_bSlotKnown) RecordCurrentSlot();
    m_bSlotKnown = true;
    // What the keyboard changed before any slot was chosen was made on the
    // slot config.ini records.
    UnsavedLighting& unsaved = m_unsavedLighting[recordedSlot];
    for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field) {
        if (!m_lightingOfUnknownSlot.pending[field]) continue;
        unsaved.pending[field] = true;
        unsaved.value[field] = m_lightingOfUnknownSlot.value[field];
    }
    m_lightingOfUnknownSlot = UnsavedLighting();
    // A page that made requests of an earlier Linkward waits for answers that
    // will never come: config.ini's marks now say what is not sent.
    PostToSettingsPage(WM_LINKWARD_STARTED, 0, m_settings.Profile);
    AnswerOpenings();
    LoadCurrentProfile();
    if (AnythingPending()) ArmRetry();
    // A data folder too deep for its files gets none of them: a first run
    // there could never be completed.
    if (DataFolderRefused()) {
        ReportNotKept(L"no first run in the data folder", GetDataFolder(), ERROR_FILENAME_EXCED_RANGE);
        return;
    }
    // A marker a save hides for a moment is there.
    std::wstring marker = ProfileIniPath(CurrentProfileName().c_str());
    if (!marker.empty() && IsStoreFileMissing(marker)) RunFirstRunStep();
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
    RemovePropW(m_hWnd, LINKWARD_ANSWERS_PROPERTY);
    KillTimer(TIMER_AUTO_SWITCH_PROFILE);
    KillTimer(TIMER_RETRY_SAVES);
    return Default();
}

void CHidWnd::RunFirstRunStep() {
    EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Profiles\\");
    // Defaults go only where a slot has no profile file yet: a profile the user
    // made must survive a lost marker file, also while a save hides it.
    bool made = true;
    tagPROFILE_DATA* defaults = new tagPROFILE_DATA;
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        const wchar_t* name = m_settings.ProfileInfo[slot].ProfileName;
        std::wstring file = ProfileFilePath(name);
        if (file.empty()) continue;
        ZeroMemory(defaults, sizeof *defaults);
        SetProfileDefaults(slot, *defaults, TRUE);
        if (!WriteProfileFileIfMissing(*defaults, name)) {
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
        if (path.empty() || MarkProfileSetUp(name)) continue;
        ReportNotKept(L"first run could not write", path);
        made = false;
    }
}

BOOL CHidWnd::ReadSettings(bool takeSlot, int* recordedSlot) {
    std::unique_ptr<tagSETTING_INFO> read(new tagSETTING_INFO);
    InitSettings(*read);
    std::wstring config = ConfigFilePath();
    // Asked under the lock, after a save a crash cut off is finished: the
    // defaults never go over a config.ini that is there.
    WriteConfigDefaultsIfMissing(*read);
    // A config.ini another program holds gives no settings: Linkward keeps
    // those it had, and nothing is sent from defaults.
    if (!ReadConfigFile(*read)) {
        const DWORD error = GetLastError();
        ReportNotKept(L"could not read", config, error);
        SetLastError(error);
        return FALSE;
    }
    ValidateSettings(*read);
    if (recordedSlot) *recordedSlot = read->Profile;
    // The current slot is the last one chosen; config.ini only records it.
    const BYTE slot = takeSlot ? read->Profile : m_settings.Profile;
    m_settings.Plug = read->Plug;
    m_settings.Profile = slot;
    m_settings.Language = read->Language;
    m_settings.UI_Autorun = read->UI_Autorun;
    for (int n = 0; n < PROFILE_SLOT_COUNT; ++n) m_settings.ProfileInfo[n] = read->ProfileInfo[n];
    for (int n = 0; n < PROFILE_SLOT_COUNT; ++n) ReadLinkExeList(m_linkExe[n], m_settings.ProfileInfo[n].ProfileName);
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
    AnswerOpenings();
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

void CHidWnd::TellChoice() {
    // A page that was not there to hear of it reads the slot from config.ini.
    // Every choice is taken while the message that made it is handled (the
    // keyboard's report, the foreground program's timer): its time is the
    // choice's, however long the queue kept it.
    PostToSettingsPage(WM_PROFILE_SELECTED, NoticeOfChoiceMadeAt(GetMessageTime()), m_settings.Profile);
}

LRESULT CHidWnd::OnPageRequest(WPARAM number, LPARAM what) {
    m_announced = UnpackAnnouncement(number, what);
    if (m_announced.kind != REQUEST_OPENED) return 1;
    // The page asks which slot is current when it opens: nothing follows.
    // Before config.ini could be read Linkward knows none: it answers once
    // it does.
    const PageRequest opened = TakeAnnouncement(REQUEST_OPENED, -1);
    if (m_bSlotKnown) Answer(opened, OUTCOME_DONE);
    else m_unansweredOpenings.push_back(opened);
    return 1;
}

void CHidWnd::AnswerOpenings() {
    for (const PageRequest& opened : m_unansweredOpenings) Answer(opened, OUTCOME_DONE);
    m_unansweredOpenings.clear();
}

PageRequest CHidWnd::TakeAnnouncement(PageRequestKind kind, int slot) {
    // Whatever it announced, the page's next request ends the announcement.
    PageRequest announced = m_announced;
    m_announced = PageRequest();
    if (announced.kind != kind || (slot >= 0 && announced.slot != slot)) return PageRequest();
    return announced;
}

void CHidWnd::Answer(const PageRequest& request, RequestOutcome outcome, int keySlot, const SentParts& reached) {
    if (!request.Present()) return;
    RequestAnswer answer;
    answer.number = request.number;
    answer.outcome = outcome;
    answer.currentSlot = m_settings.Profile;
    answer.keySlot = keySlot;
    answer.reached = reached;
    WPARAM wParam;
    LPARAM lParam;
    PackAnswer(answer, wParam, lParam);
    PostToSettingsPage(WM_REQUEST_ANSWERED, wParam, lParam);
}

void CHidWnd::ArmRetry() {
    if (!m_hWnd) return;
    if (m_lightingSince == 0 && (m_lightingOfUnknownSlot.Any() || AnyUnsavedLighting()))
        m_lightingSince = GetTickCount64();
    if (m_bRetryArmed) return;
    m_retryGapMs = kFirstRetryGapMs;
    m_retryDue = GetTickCount64() + m_retryGapMs;
    m_bRetryArmed = SetTimer(TIMER_RETRY_SAVES, kRetryTickMs) != 0;
}

bool CHidWnd::AnyUnsavedLighting() const {
    for (const UnsavedLighting& slot : m_unsavedLighting)
        if (slot.Any()) return true;
    return false;
}

bool CHidWnd::AnythingPending() const {
    return !m_bSettingsRead || m_bSlotUnrecorded || !m_uncleared.empty() || AnyUnsavedLighting() ||
           m_lightingOfUnknownSlot.Any();
}

void CHidWnd::RetryPending() {
    const ULONGLONG now = GetTickCount64();
    if (now < m_retryDue) return;
    // The timer is the retry: a file that still cannot be read keeps the
    // window from answering for one try, not for a read's pauses.
    CStoreReadsTriedOnce once;
    if (!m_bSettingsRead) StartWithSettings();
    if (m_bSettingsRead) {
        if (m_bSlotUnrecorded) RecordCurrentSlot();
        std::vector<SentMarks> uncleared;
        uncleared.swap(m_uncleared);
        for (const SentMarks& marks : uncleared)
            if (!ClearNotSent(marks.slot, marks.request, marks.sent)) m_uncleared.push_back(marks);
        for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) SaveKeyboardLighting(slot);
    }
    GiveUpOldLighting(now);
    if (!AnythingPending()) {
        KillTimer(TIMER_RETRY_SAVES);
        m_bRetryArmed = false;
        return;
    }
    // What failed again is tried less often: a file that stays unwritable
    // costs Linkward a few reads a minute.
    m_retryGapMs = m_retryGapMs * 2 > kLongestRetryGapMs ? kLongestRetryGapMs : m_retryGapMs * 2;
    m_retryDue = GetTickCount64() + m_retryGapMs;
}

void CHidWnd::GiveUpOldLighting(ULONGLONG now) {
    if (!AnyUnsavedLighting() && !m_lightingOfUnknownSlot.Any()) {
        m_lightingSince = 0;
        return;
    }
    if (m_lightingSince == 0 || now - m_lightingSince < kLightingKeptForMs) return;
    // The keyboard keeps what it reported; only its copy in the file is lost.
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        if (!m_unsavedLighting[slot].Any()) continue;
        const DWORD error = m_unsavedLighting[slot].error;
        m_unsavedLighting[slot] = UnsavedLighting();
        ReportNotKept(L"gave up keeping the keyboard's lighting in", ProfileFilePath(ProfileName(slot).c_str()), error);
        PostToSettingsPage(WM_KEYBOARD_CHANGE_NOT_KEPT, slot, error);
    }
    // Once config.ini is read no change is of an unknown slot: this one's
    // slot was never known.
    if (m_lightingOfUnknownSlot.Any()) {
        const DWORD error = m_lightingOfUnknownSlot.error;
        ReportNotKept(L"gave up keeping the keyboard's lighting: no slot known from", ConfigFilePath(), error);
        PostToSettingsPage(WM_KEYBOARD_CHANGE_NOT_KEPT, KEYBOARD_CHANGE_SLOT_UNKNOWN, error);
    }
    m_lightingOfUnknownSlot = UnsavedLighting();
    m_lightingSince = 0;
}

LRESULT CHidWnd::OnProfileSelected(WPARAM slotParam, LPARAM) {
    const BYTE slot = (BYTE)(slotParam & 0xFF);
    const PageRequest request = TakeAnnouncement(REQUEST_CHOICE, slot);
    // A slot outside the four is no slot at all.
    if (slot >= PROFILE_SLOT_COUNT) return 1;
    // The page's choice comes after everything before it in the queue: it is
    // the current slot now.
    m_settings.Profile = slot;
    m_bSlotKnown = true;
    RecordCurrentSlot();
    Answer(request, OUTCOME_DONE);
    AnswerOpenings();
    return 1;
}

LRESULT CHidWnd::OnSettingsReload(WPARAM, LPARAM) {
    LoadAllSettings();
    return 1;
}
