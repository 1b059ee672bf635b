// Profile by foreground program, and programs launched by keys.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "StringFormat.h"

using namespace linkward;
using testsupport::OwnFolder;

namespace {

const UINT kProfileSelected = 0x658;

void ListProgram(int slot, int entry, const std::wstring& path) {
    std::wstring ini = testsupport::DataFolder() + FormatText(L"Profiles\\Profile %d.ini", slot);
    WritePrivateProfileStringW(L"GROUP", FormatText(L"LinkExe%d", entry).c_str(), path.c_str(), ini.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, ini.c_str());
}

HWND ForegroundWindowOfOurs() {
    HWND wnd = CreateWindowExW(0, L"STATIC", L"linkward test foreground", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                               200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(wnd);
    return wnd;
}

std::wstring OwnExeName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s = path;
    return s.substr(s.find_last_of(L'\\') + 1);
}

bool SwitchedTo(int slot) { return ConfigInt(L"Profile") == slot; }

}  // namespace

TEST(LinkwardForeground, ListedForegroundProgramSelectsItsProfile) {
    FakeWindows windows;
    LinkwardSession session(L"lw-foreground");
    ASSERT_TRUE(session.Start());
    // Listed in slots 2 and 3 (the first wins), under another folder and in capitals.
    std::wstring exe = OwnExeName();
    for (auto& c : exe) c = towupper(c);
    ListProgram(2, 3, L"C:\\Games\\" + exe);
    ListProgram(3, 0, L"D:\\" + exe);
    ASSERT_TRUE(session.Post(0x651));  // reload the linked-program lists
    HWND front = ForegroundWindowOfOurs();
    ASSERT_EQ(GetForegroundWindow(), front);

    size_t from = session.WirebayLog().size();
    ASSERT_TRUE(session.Attach({2}));  // the two-second timer runs while a keyboard is attached
    ASSERT_TRUE(session.WaitFor([] { return SwitchedTo(2); }, 15000));
    ASSERT_TRUE(session.WaitFor([&] { return !windows.Messages(L"page", kProfileSelected).empty(); }, 2000));
    EXPECT_EQ(windows.Messages(L"page", kProfileSelected)[0].lParam, 2);
    // Command 03 goes ahead of the switch.
    std::vector<WirebayLine> reports = session.Reports(from);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(HexText(reports.back().bytes), "0A 03 01 00 00 00 00 00");
    DestroyWindow(front);
    EXPECT_TRUE(session.Close());
}

TEST(LinkwardForeground, ExemptProgramInFrontSwitchesNothing) {
    // A copy of the launch probe named QUENTA.EXE keeps a window in front.
    std::wstring folder = testsupport::ScratchFolder(L"lw-quenta");
    std::wstring quenta = folder + L"QUENTA.EXE";
    ASSERT_TRUE(CopyFileW((OwnFolder() + L"launch_probe.exe").c_str(), quenta.c_str(), FALSE));
    LinkwardSession session(L"lw-exempt");
    ASSERT_TRUE(session.Start());
    ListProgram(2, 0, quenta);
    ListProgram(3, 0, L"C:\\" + OwnExeName());
    ASSERT_TRUE(session.Post(0x651));
    testsupport::ChildProcess front;
    ASSERT_TRUE(front.Start(quenta, L"window", {{L"LAUNCH_PROBE_LOG", folder + L"probe.log"}}));
    ASSERT_TRUE(session.WaitFor(
        [&] {
            DWORD pid = 0;
            GetWindowThreadProcessId(GetForegroundWindow(), &pid);
            return pid == front.Id();
        },
        10000));
    ASSERT_TRUE(session.Attach({2}));
    // At least one timer period with the exempt program in front.
    Sleep(2500);
    EXPECT_TRUE(SwitchedTo(0)) << "no switch while quenta.exe is in front";
    // Our own window in front: slot 3 follows, which shows the timer ran.
    HWND ours = ForegroundWindowOfOurs();
    ASSERT_TRUE(session.WaitFor(
        [&] {
            if (GetForegroundWindow() != ours) SetForegroundWindow(ours);
            return GetForegroundWindow() == ours;
        },
        5000));
    // The two-second timer, after the attach's upload, which a busy machine slows.
    EXPECT_TRUE(session.WaitFor([] { return SwitchedTo(3); }, 15000));
    DestroyWindow(ours);
    EXPECT_TRUE(session.Close());
}

namespace {

// A shell link at `link` pointing to `target` (which need not exist).
bool MakeShortcut(const std::wstring& link, const std::wstring& target) {
    IShellLinkW* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&shell)))
        return false;
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(shell->SetPath(target.c_str())) &&
              SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void**)&file)) &&
              SUCCEEDED(file->Save(link.c_str(), TRUE));
    if (file) file->Release();
    shell->Release();
    return ok;
}

std::vector<std::string> ProbeLines(const std::wstring& log) {
    std::vector<BYTE> bytes = testsupport::ReadFileBytes(log);
    std::vector<std::string> lines;
    std::string line;
    for (BYTE b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else line += (char)b;
    }
    return lines;
}

std::string Narrow(const std::wstring& text) {
    char buffer[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

}  // namespace

TEST(LinkwardLaunch, KeysLaunchTheirProgramsAtMostOncePer500Ms) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring folder = testsupport::ScratchFolder(L"lw-launch");
    std::wstring log = folder + L"probe.log";
    std::wstring plain = folder + L"plain.exe";
    std::wstring direct = folder + L"direct.exe";
    std::wstring fixed = folder + L"Program Files\\App\\app.exe";
    ASSERT_TRUE(CopyFileW((OwnFolder() + L"launch_probe.exe").c_str(), plain.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(plain.c_str(), direct.c_str(), FALSE));
    CreateDirectoryW((folder + L"Program Files").c_str(), nullptr);
    CreateDirectoryW((folder + L"Program Files\\App").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(plain.c_str(), fixed.c_str(), FALSE));
    // A shortcut naming the 32-bit program folder, where the program is not.
    std::wstring link = folder + L"app.lnk";
    ASSERT_TRUE(MakeShortcut(link, folder + L"Program Files (x86)\\App\\app.exe"));

    LinkwardSession session(L"lw-launch-run");
    session.ExtraEnvironment().push_back({L"LAUNCH_PROBE_LOG", log});
    ASSERT_TRUE(session.Start());
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(0, *data, TRUE);
    auto assign = [&](int slot, int function, const std::wstring& path) {
        data->ButtonSet[slot].bySelFunc = KEYCLASS_LAUNCH_PROGRAM;
        data->ButtonSet[slot].byBtnFun = function;
        wcsncpy(data->ButtonSet[slot].launch, path.c_str(), 519);
    };
    assign(0, KEYFUNC_LAUNCH_PROGRAM, plain);  // Esc, matrix index 1
    assign(1, KEYFUNC_LAUNCH_DIRECT, direct);  // F1, matrix index 3
    assign(2, KEYFUNC_LAUNCH_PROGRAM, link);   // F2, matrix index 4
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 0", nullptr));
    ASSERT_TRUE(session.Attach({2}));  // reloads the current profile

    // A key report: state 1 pressed, 0 released; value the key's device code.
    auto report = [&](int slot, int state, BYTE value) {
        char line[64];
        snprintf(line, sizeof line, "input 2 08 %02X %02X %02X 00 00 00 00", KeyMatrixIndex(slot), state, value);
        return session.Control(line);
    };
    auto press = [&](int slot) { return report(slot, 1, 0xFE); };
    auto launched = [&](const std::wstring& path) {
        int count = 0;
        for (const std::string& line : ProbeLines(log))
            if (_stricmp(line.c_str(), Narrow(path).c_str()) == 0) ++count;
        return count;
    };

    // Two presses at once launch once; the launch-direct key is not limited.
    ASSERT_TRUE(press(0));
    ASSERT_TRUE(press(0));
    ASSERT_TRUE(press(1));
    ASSERT_TRUE(press(1));
    ASSERT_TRUE(session.WaitFor([&] { return launched(plain) >= 1 && launched(direct) >= 2; }, 10000));
    Sleep(600);  // past the 500 ms limit
    ASSERT_TRUE(press(0));
    ASSERT_TRUE(session.WaitFor([&] { return launched(plain) >= 2; }, 10000));
    EXPECT_EQ(launched(plain), 2);

    // Neither a release nor a press carrying a code the keyboard carries out
    // itself (mute) launches the unlimited launch-direct key's program.
    Sleep(600);
    ASSERT_EQ(launched(direct), 2);
    ASSERT_TRUE(report(1, 0, 0xFE));
    ASSERT_TRUE(report(1, 1, 0xA9));
    // The shortcut's missing target loses " (x86)".
    ASSERT_TRUE(press(2));
    EXPECT_TRUE(session.WaitFor([&] { return launched(fixed) >= 1; }, 10000));
    // Any wrong launch was started before this one; give it the launch limit's time to show.
    EXPECT_FALSE(session.WaitFor([&] { return launched(direct) > 2; }, 500));
    EXPECT_TRUE(session.Close());
    CoUninitialize();
}
