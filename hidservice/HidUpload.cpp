// The upload sequences: what an Apply or a lighting APPLY of the settings page
// sends to the keyboard, in order, with the fixed waits of the protocol.
#include <vector>
#include <string>

#include "HidWnd.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "MacroFile.h"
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

LRESULT CHidWnd::OnProfileUpload(WPARAM lightingFlag, LPARAM resetFlag) {
    // A profile that could not be read is never sent as the empty record.
    if (!LoadSettingsForUpload()) {
        EndUpload();
        return 1;
    }
    SetProgress(20);
    const BYTE slot = m_settings.Profile;
    const tagPROFILE_DATA& data = m_settings.CurrentData;
    if (resetFlag) {
        m_driver.SendReset();
        SetProgress(40);
    }
    if (slot != 0) {
        UploadKeyMapAndMacros(data);
        m_driver.Wait(200);
        SetProgress(50);
    }
    SetProgress(60);
    if (lightingFlag || resetFlag) {
        UploadLighting(data, slot, 70);
        // The keyboard now has the file's lighting: what it reported and could
        // not be saved is no longer its state.
        m_unsavedLighting[slot].clear();
    }
    SetProgress(90);
    SetProgress(100);
    EndUpload();
    return 1;
}

LRESULT CHidWnd::OnLightingUpload(WPARAM slotParam, LPARAM) {
    const BYTE slot = (BYTE)(slotParam & 0xFF);
    // A slot outside the four names no profile: nothing to upload.
    if (slot >= PROFILE_SLOT_COUNT) return 1;
    ShowLoadingBar();
    SetProgress(20);
    // The page names the slot it shows; the keyboard may have left it since.
    if (slot == m_settings.Profile && LoadSettingsForUpload()) {
        UploadLighting(m_settings.CurrentData, slot, 50);
        m_unsavedLighting[slot].clear();
    }
    SetProgress(100);
    EndUpload();
    return 1;
}

void CHidWnd::UploadLighting(const tagPROFILE_DATA& data, BYTE slot, int progressBeforeLighting) {
    const BYTE effect = data.Lighting.byLightEffect;
    if (m_driver.IsOpen()) m_driver.SendCmd03();
    SetProgress(progressBeforeLighting);
    m_driver.SendLighting(data.Lighting);
    m_driver.Wait(100);
    SetProgress(80);
    if (effect == 16) {
        m_driver.SendSingleColor(data.Lighting.byLightColor, slot);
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
        // keyboard keeps the macro it has for the key. A missing one sends
        // the empty macro.
        if (ReadMacroFileRetrying(*macro, name.c_str()) == STORE_UNREADABLE) continue;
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
