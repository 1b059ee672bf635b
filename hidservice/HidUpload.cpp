// The upload sequences: what an Apply or a lighting APPLY of the settings page
// sends to the keyboard, in order, with the fixed waits of the protocol.
#include <memory>
#include <string>
#include <vector>

#include "HidWnd.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "ConfigFile.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "Messages.h"
#include "ProgressDlg.h"
#include "NotKept.h"
#include "PlayedMacro.h"

namespace {

const wchar_t kLoadingWatcherTitle[] = L"DLGLoading";
const wchar_t kLoadingBarTitle[] = L"TolmaWyvrelProgressbar";

void TellLoadingWatcher() {
    if (HWND watcher = ::FindWindowW(nullptr, kLoadingWatcherTitle)) ::PostMessageW(watcher, WM_PROFILE_UPLOAD, 0, 0);
}

}  // namespace

void CHidWnd::ShowLoadingBar() {
    CloseLoadingBar();
    m_pProgress = new CProgressDlg;
    if (!m_pProgress->CreateBar(this)) {
        delete m_pProgress;
        m_pProgress = nullptr;
        return;
    }
    RECT bar{};
    m_pProgress->GetWindowRect(&bar);
    int width = bar.right - bar.left, height = bar.bottom - bar.top;
    m_pProgress->SetWindowPos(HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    m_pProgress->SetWindowText(kLoadingBarTitle);
    SetProgress(0);
    m_pProgress->ShowWindow(SW_SHOWNOACTIVATE);
    m_pProgress->PaintNow();
    // The upload holds the thread for seconds: the bar is painted during its waits.
    m_driver.SetPaintedWhileWaiting(m_pProgress->GetSafeHwnd());
}

void CHidWnd::SetProgress(int position) {
    // The upload holds the thread: the bar is painted here, not by the message loop.
    if (m_pProgress) m_pProgress->SetPosition(position);
}

void CHidWnd::CloseLoadingBar() {
    if (!m_pProgress) return;
    m_driver.SetPaintedWhileWaiting(nullptr);
    if (m_pProgress->m_hWnd) {
        m_pProgress->ShowWindow(SW_HIDE);
        m_pProgress->DestroyWindow();
    }
    delete m_pProgress;
    m_pProgress = nullptr;
}

void CHidWnd::EndUpload() {
    TellLoadingWatcher();
    CloseLoadingBar();
}

LRESULT CHidWnd::OnUploadProgressShow(WPARAM, LPARAM) {
    ShowLoadingBar();
    return 1;
}

LRESULT CHidWnd::OnProfileUpload(WPARAM wParam, LPARAM lParam) {
    const PageRequest request = TakeAnnouncement(REQUEST_UPLOAD, -1);
    // A request as documented is for the slot chosen last before it.
    const int slot = request.slot >= 0 && request.slot < PROFILE_SLOT_COUNT ? request.slot : m_settings.Profile;
    const UploadResult result = UploadProfile(slot, (wParam & 0xFF) != 0, (lParam & 0xFF) != 0);
    EndUpload();
    ClearSentMarks(slot, request, result.sent);
    Answer(request, result.outcome, result.keySlot, result.sent);
    return 1;
}

CHidWnd::UploadResult CHidWnd::UploadProfile(int slot, bool lighting, bool reset) {
    UploadResult result;
    result.outcome = PrepareUpload(slot);
    if (result.outcome != OUTCOME_DONE) return result;
    SetProgress(20);
    const tagPROFILE_DATA& data = m_settings.CurrentData;
    m_driver.BeginUpload(slot);
    if (reset) {
        m_driver.SendReset();
        SetProgress(40);
    }
    // A part that reached the keyboard whole before the upload stopped (the
    // keyboard chose another profile, or could not be reached) is on it.
    result.sent.reset = reset && m_driver.UploadWholeSoFar();
    int unreadMacroKey = -1;
    if (slot != 0) {
        unreadMacroKey = UploadKeyMapAndMacros(data);
        m_driver.Wait(200);
        SetProgress(50);
    }
    // Sent whole but for a macro the keyboard keeps its old one of.
    result.sent.keys = m_driver.UploadWholeSoFar() && unreadMacroKey < 0;
    SetProgress(60);
    lighting = lighting || reset;
    if (lighting) UploadLighting(data, (BYTE)slot, 70);
    SetProgress(90);
    SetProgress(100);
    result.outcome = EndDriverUpload();
    if (result.outcome != OUTCOME_DONE) return result;
    result.sent.lighting = lighting;
    if (unreadMacroKey >= 0) {
        result.outcome = OUTCOME_MACRO_UNREADABLE;
        result.keySlot = unreadMacroKey;
    }
    return result;
}

LRESULT CHidWnd::OnLightingUpload(WPARAM slotParam, LPARAM) {
    const int slot = (int)(slotParam & 0xFF);
    const PageRequest request = TakeAnnouncement(REQUEST_LIGHTING, slot);
    // A slot outside the four names no profile: nothing to upload.
    if (slot >= PROFILE_SLOT_COUNT) return 1;
    ShowLoadingBar();
    SetProgress(20);
    const UploadResult result = UploadSlotLighting(slot);
    SetProgress(100);
    EndUpload();
    ClearSentMarks(slot, request, result.sent);
    Answer(request, result.outcome, 0, result.sent);
    return 1;
}

CHidWnd::UploadResult CHidWnd::UploadSlotLighting(int slot) {
    UploadResult result;
    result.outcome = PrepareUpload(slot);
    if (result.outcome != OUTCOME_DONE) return result;
    m_driver.BeginUpload(slot);
    UploadLighting(m_settings.CurrentData, (BYTE)slot, 50);
    result.outcome = EndDriverUpload();
    // The lighting is on the keyboard; key changes saved with it are not.
    result.sent.lighting = result.outcome == OUTCOME_DONE;
    return result;
}

RequestOutcome CHidWnd::EndDriverUpload() {
    switch (m_driver.EndUpload()) {
    case CUSBDriver::UPLOAD_WHOLE: return OUTCOME_DONE;
    case CUSBDriver::UPLOAD_STOPPED: return OUTCOME_OTHER_PROFILE;
    default: return OUTCOME_UNPLUGGED;
    }
}

void CHidWnd::ClearSentMarks(int slot, const PageRequest& request, const SentParts& sent) {
    // Only the page's marks name requests: one as documented marked nothing.
    if (!request.Present() || !(sent.lighting || sent.keys || sent.reset)) return;
    if (ClearNotSent(slot, (int)request.number, sent)) return;
    ReportNotKept(L"could not clear what was sent from", ConfigFilePath());
    m_uncleared.push_back({slot, (int)request.number, sent});
    ArmRetry();
}

RequestOutcome CHidWnd::PrepareUpload(int slot) {
    // The names and the profile as they are now, or nothing: a profile that
    // could not be read is never sent as the empty record.
    if (!m_bSettingsRead || !ReadSettings(false)) return OUTCOME_CONFIG_UNREADABLE;
    // Made for a profile the keyboard has left: its work stays offered as
    // not yet sent.
    if (slot != m_settings.Profile) return OUTCOME_OTHER_PROFILE;
    if (!LoadCurrentProfile()) return OUTCOME_PROFILE_UNREADABLE;
    return OUTCOME_DONE;
}

void CHidWnd::TakePendingLighting(tagLIGHT_SETTING& lighting) const {
    const CPendingReports& pending = m_driver.PendingReports();
    BYTE value = 0;
    if (pending.Pending(CPendingReports::EFFECT, value) && value <= 9) lighting.byLightEffect = value;
    if (pending.Pending(CPendingReports::BRIGHTNESS, value) && value <= 4) lighting.byLightBright = value;
}

void CHidWnd::UploadLighting(const tagPROFILE_DATA& data, BYTE slot, int progressBeforeLighting) {
    // A value the keyboard reported while this upload ran is newer than the
    // file's: it is not undone. Its event, handled next, saves it.
    tagLIGHT_SETTING lighting = data.Lighting;
    TakePendingLighting(lighting);
    const BYTE effect = lighting.byLightEffect;
    if (m_driver.IsOpen()) m_driver.SendCmd03();
    SetProgress(progressBeforeLighting);
    m_driver.SendLighting(lighting);
    m_driver.Wait(100);
    SetProgress(80);
    if (effect == 16) {
        m_driver.SendSingleColor(lighting.byLightColor, slot);
        m_driver.Wait(200);
    } else if (effect == 19) {
        m_driver.UploadKeyColors(data, slot);
    }
}

int CHidWnd::UploadKeyMapAndMacros(const tagPROFILE_DATA& data) {
    SetProgress(20);
    int unreadMacroKey = -1;
    std::vector<std::wstring> macros;
    ListMacroFiles(macros, L"Macros\\", L".macro");
    tagMACRO_INFO* macro = new tagMACRO_INFO;
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        const tagKEY_SETTING& key = data.ButtonSet[slot];
        if (key.byBtnFun != KEYFUNC_MACRO) continue;
        ZeroMemory(macro, sizeof *macro);
        std::wstring name;
        const StoreReadResult read = ReadPlayedMacro(macros, key, name, *macro);
        if (name.empty()) continue;  // no macro file to send for this key
        // A macro file that is there but cannot be read sends nothing: the
        // keyboard keeps the macro it has for the key, and the key map is not
        // sent whole. A missing one sends the empty macro.
        if (read == STORE_UNREADABLE) {
            if (unreadMacroKey < 0) unreadMacroKey = slot;
            continue;
        }
        m_driver.SendMacro(BuildMacroBlock(*macro), (BYTE)KeyMatrixIndex(slot));
        m_driver.Wait(100);
    }
    delete macro;
    SetProgress(40);
    KeyMapTable map = BuildKeyMap(data);
    SetProgress(50);
    m_driver.SendKeyMap(map);
    SetProgress(70);
    return unreadMacroKey;
}
