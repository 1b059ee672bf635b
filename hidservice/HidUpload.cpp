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
    const ProfileUploadRequest request = UnpackProfileUpload(wParam, lParam);
    const bool sent = UploadProfile(request);
    EndUpload();
    TellUploadEnded(request.tag, sent);
    return 1;
}

bool CHidWnd::UploadProfile(const ProfileUploadRequest& request) {
    // A request as documented is for the slot chosen last before it.
    const int slot = request.slot >= 0 ? request.slot : m_settings.Profile;
    if (!PrepareUpload(slot, request.tag)) return false;
    SetProgress(20);
    const tagPROFILE_DATA& data = m_settings.CurrentData;
    m_driver.BeginUpload(slot);
    if (request.reset) {
        m_driver.SendReset();
        SetProgress(40);
    }
    if (slot != 0) {
        UploadKeyMapAndMacros(data);
        m_driver.Wait(200);
        SetProgress(50);
    }
    SetProgress(60);
    const bool lighting = request.lighting || request.reset;
    if (lighting) UploadLighting(data, (BYTE)slot, 70);
    SetProgress(90);
    SetProgress(100);
    const bool sent = m_driver.EndUpload();
    // What the page saved up to this request is on the keyboard now.
    if (sent && lighting && request.tag.Present()) ClearNotSent(slot, request.tag.request, true);
    return sent;
}

LRESULT CHidWnd::OnLightingUpload(WPARAM slotParam, LPARAM tagParam) {
    const int slot = (int)(slotParam & 0xFF);
    // A slot outside the four names no profile: nothing to upload.
    if (slot >= PROFILE_SLOT_COUNT) return 1;
    const PageRequestTag tag = UnpackRequestTag(tagParam);
    ShowLoadingBar();
    SetProgress(20);
    const bool sent = UploadSlotLighting(slot, tag);
    SetProgress(100);
    EndUpload();
    TellUploadEnded(tag, sent);
    return 1;
}

bool CHidWnd::UploadSlotLighting(int slot, const PageRequestTag& tag) {
    if (!PrepareUpload(slot, tag)) return false;
    m_driver.BeginUpload(slot);
    UploadLighting(m_settings.CurrentData, (BYTE)slot, 50);
    const bool sent = m_driver.EndUpload();
    // The lighting is on the keyboard; key changes saved with it are not.
    if (sent && tag.Present()) ClearNotSent(slot, tag.request, false);
    return sent;
}

bool CHidWnd::PrepareUpload(int slot, const PageRequestTag& tag) {
    // The names and the profile as they are now, or nothing: a profile that
    // could not be read is never sent as the empty record.
    const bool read = m_bSettingsRead && ReadSettings(false);
    if (slot != m_settings.Profile) {
        // Made for a profile the keyboard has left: its work stays offered as
        // not yet sent, and keeps what the keyboard changed there meanwhile.
        // A page that should have known is told where the keyboard is.
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA);
        if (read && slot >= 0 && slot < PROFILE_SLOT_COUNT && LoadSlotProfile(slot, *data) != STORE_UNREADABLE)
            KeepKeyboardLightingInFile(slot, tag, *data);
        if (!MadeBeforeLatestChoice(tag)) TellChoice();
        return false;
    }
    if (!read || !LoadCurrentProfile()) return false;
    KeepKeyboardLightingInFile(slot, tag, m_settings.CurrentData);
    return true;
}

void CHidWnd::KeepKeyboardLightingInFile(int slot, const PageRequestTag& tag, tagPROFILE_DATA& data) {
    // The file may hold the page's older value of what the keyboard changed
    // since: the keyboard's goes back in, and is what the keyboard keeps.
    if (!KeepKeyboardLighting(slot, tag, data.Lighting)) return;
    if (WriteProfileFile(data, ProfileName(slot).c_str(), nullptr)) return;
    for (KeyboardValue& value : m_keyboardLighting[slot])
        if (value.reported) value.saved = false;
    ArmRetry();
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

void CHidWnd::UploadKeyMapAndMacros(const tagPROFILE_DATA& data) {
    SetProgress(20);
    std::vector<std::wstring> macros;
    ListMacroFiles(macros, L"Macros\\", L".macro");
    tagMACRO_INFO* macro = new tagMACRO_INFO;
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        const tagKEY_SETTING& key = data.ButtonSet[slot];
        if (key.byBtnFun != KEYFUNC_MACRO) continue;
        if (macros.empty()) continue;  // no macro file to send for this key
        // The file the key names, found as the file system and the page find
        // it; a key naming none plays the first listed.
        const int listed = FindMacroName(macros, key.MacroName);
        const std::wstring& name = macros[listed < 0 ? 0 : listed];
        ZeroMemory(macro, sizeof *macro);
        // A macro file that is there but cannot be read sends nothing: the
        // keyboard keeps the macro it has for the key, and the upload is not
        // whole. A missing one sends the empty macro.
        if (ReadMacroFileRetrying(*macro, name.c_str()) == STORE_UNREADABLE) {
            m_driver.NoteNotSent();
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
}
