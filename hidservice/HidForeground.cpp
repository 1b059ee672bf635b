// Profile by foreground program (timer 4097) and the launch of a key's program.
#include <windows.h>
#include <shellapi.h>

#include "HidWnd.h"
#include "Messages.h"
#include "ShortcutTarget.h"

// The slot comes from the foreground program's name and the link list; a negative slot means no
// profile links it, and the current one is skipped so repeated ticks do nothing.
void CHidWnd::AutoSwitchProfile() {
    int slot = FindLinkedSlot(m_linkExe, ForegroundProgramName());
    if (slot < 0 || slot == m_settings.Profile) return;
    if (m_driver.IsOpen()) m_driver.SendCmd03();
    SwitchToSlot(slot);
}

LRESULT CHidWnd::OnLaunchProgram(WPARAM wParam, LPARAM lParam) {
    // Only what HandleKeyFunction posts is taken: wParam 0 and a key slot in lParam, with the
    // launch text read when this is handled.
    if (wParam != 0 || lParam < 0 || lParam >= PROFILE_KEY_COUNT) return 1;
    std::wstring stored = m_settings.CurrentData.ButtonSet[lParam].launch;
    if (stored.empty()) return 1;
    std::wstring path = LaunchPathFor(stored);
    ShellExecuteW(nullptr, L"open", path.c_str(), L"", nullptr, SW_SHOWNORMAL);
    Sleep(5);
    return 1;
}
