// Keyboard attached or removed: the firmware query, the notices to the frame,
// the tray program and the foreign windows, and the recorded plug state.
#include "ConfigFile.h"
#include "HidWnd.h"
#include "Messages.h"
#include "StringFormat.h"
#include "WindowLookup.h"

namespace {

const wchar_t kRegistryKey[] = L"SOFTWARE\\Orvek RT-P52 Keyboard";
const wchar_t* const kForeignWindows[] = {L"Launch_Program", L"PardelMacro", L"PARDEL_SingleKey_Dlg", L"ManageProfile"};

// The key belongs to the installation: it is opened, never created.
HKEY OpenInstallationKey() {
    HKEY key = nullptr;
    // A key that is missing or cannot be opened for reading and writing gives null, and both
    // writers then skip their value.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

void WriteFwVersionToRegistry(const wchar_t* text) {
    HKEY key = OpenInstallationKey();
    if (!key) return;
    // The byte count includes the terminating null: the one-space placeholder is two wide
    // characters, four bytes.
    RegSetValueExW(key, L"FWVersion", 0, REG_SZ, (const BYTE*)text, (DWORD)((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void WriteDevicePlugToRegistry(int state) {
    HKEY key = OpenInstallationKey();
    if (!key) return;
    DWORD value = (DWORD)state;
    RegSetValueExW(key, L"DevicePlug", 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(key);
}

}  // namespace

// The result says only whether the frame window was found; the foreign windows are asked to close
// either way.
BOOL CHidWnd::NotifyFramePlug(int state) {
    HWND frame = ::FindWindowW(nullptr, FRAME_WINDOW_TITLE);
    if (frame) ::PostMessageW(frame, WM_DEVICE_PLUG_CHANGED, state, 0);
    for (const wchar_t* title : kForeignWindows)
        if (HWND foreign = ::FindWindowW(nullptr, title)) ::PostMessageW(foreign, WM_CLOSE, 0, 0);
    return frame != nullptr;
}

LRESULT CHidWnd::OnDevicePlugChanged(WPARAM, LPARAM stateParam) {
    const int state = stateParam ? 1 : 0;
    std::wstring version;
    if (state) {
        BYTE major = 0, minor = 0;
        m_driver.ReadFirmwareVersion(&major, &minor);
        // The two numbers are joined with nothing between, so 1 and 2 give "12"; values the read
        // leaves unset stay 0 and give "00".
        version = FormatText(L"%d%d", major, minor);
        if (m_driver.IsOpen() || m_driver.OpenDevice()) {
            RefreshFromDisk();
            // Forced, so the current profile is loaded again even though the slot is unchanged.
            SelectProfile(m_settings.Profile, TRUE);
        }
        NotifyFramePlug(1);
        // Foreground switching runs only while the keyboard is attached and is stopped on removal.
        SetTimer(TIMER_AUTO_SWITCH_PROFILE, 2000);
    } else {
        KillTimer(TIMER_AUTO_SWITCH_PROFILE);
        NotifyFramePlug(0);
    }
    if (HWND tray = ::FindWindowW(nullptr, TRAY_WINDOW_TITLE)) ::PostMessageW(tray, WM_DEVICE_PLUG_CHANGED, state, 0);
    // On removal no version was read; a single space is written so neither the device state nor
    // the registry gets an empty string.
    if (version.empty()) version = L" ";
    WriteDeviceState(version.c_str(), state);
    WriteFwVersionToRegistry(version.c_str());
    WriteDevicePlugToRegistry(state);
    return 1;
}
