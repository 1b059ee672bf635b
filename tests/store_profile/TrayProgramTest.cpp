// The tray-program starter: it starts nookbar.exe from its own module's folder
// (here the test program's, where a double of the tray program is built) unless
// the tray window already exists.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "DataFolder.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

const wchar_t kTrayTitle[] = L"Orvek RT-P52 Keyboard_Nookbar";

std::vector<DWORD> NookbarProcesses() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"nookbar.exe") == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

// Ends a tray program started by a test: asks its window to close, and ends
// the process by its id if it does not.
class StartedTray {
public:
    ~StartedTray() {
        for (DWORD id : m_ids) {
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
            if (!process) continue;
            if (HWND wnd = FindWindowW(nullptr, kTrayTitle)) PostMessageW(wnd, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
            CloseHandle(process);
        }
    }
    void Adopt(const std::vector<DWORD>& ids) { m_ids = ids; }

private:
    std::vector<DWORD> m_ids;
};

LRESULT CALLBACK PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST(TrayProgram, StartsNookbarFromItsOwnFolder) {
    ASSERT_TRUE(FileExists(OwnFolder() + L"nookbar.exe"));
    ASSERT_EQ(FindWindowW(nullptr, kTrayTitle), nullptr);
    ASSERT_TRUE(NookbarProcesses().empty());

    StartedTray started;
    StartTrayProgram();
    std::vector<DWORD> ids = NookbarProcesses();
    started.Adopt(ids);
    EXPECT_EQ(ids.size(), 1u) << "started at once by the open verb";
    EXPECT_TRUE(WaitFor([] { return FindWindowW(nullptr, kTrayTitle) != nullptr; }, testsupport::kProgramStartMs));

    // With its window up, a second call starts nothing more.
    StartTrayProgram();
    EXPECT_EQ(NookbarProcesses().size(), 1u);
}

TEST(TrayProgram, AnyWindowWithTheTrayTitleStopsTheStart) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NotTheTrayProgram";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, kTrayTitle, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(wnd, nullptr);

    StartedTray started;
    StartTrayProgram();
    std::vector<DWORD> ids = NookbarProcesses();
    started.Adopt(ids);
    EXPECT_TRUE(ids.empty());
    DestroyWindow(wnd);
}

}  // namespace
