// Shellward as a whole program, run from a scratch folder of its own with
// fixture skins beside it and the logging stand-in as each device's Setting.dll.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "FrameTestSupport.h"

using namespace frametest;

namespace {

// The frame and the page that the fake library creates both carry this title.
const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard";
// The frame takes the mask's size, 240 x 150.
const int kMaskWidth = 240, kMaskHeight = 150;

// The top-left 20 x 20 corner of the frame's mask is white, so it is cut away.
bool MaskCorner(int x, int y) { return x < 20 && y < 20; }
// This mask has no white pixels, so no part of the warning image is cut away.
bool NoWhite(int, int) { return false; }

class FrameProgram : public ::testing::Test {
protected:
    void SetUp() override { ClearProductKeys(); }
    void TearDown() override {
        // A program still running is ended before the keys it uses are cleared.
        m_run.reset();  // ends a Shellward still running
        ClearProductKeys();
    }

    // A folder of its own for each run: the copy of Shellward.exe a run just
    // ended from may still be held while Wine tears the process down.
    std::wstring FreshFolder(const std::wstring& name) {
        // The counter gives every run in one test a folder of its own.
        return testsupport::ScratchFolder(name + L"-" + std::to_wstring(++m_folders));
    }
    // Shellward in `folder` with the frame skins; debug mode loads the library beside it.
    void Prepare(const std::wstring& folder, bool debug, const std::string& debugName = "") {
        CreateDirectoryW((folder + L"skins").c_str(), nullptr);
        // The 300 x 120 warning images set the warning window's size, which the no-device test
        // checks as 300.
        ASSERT_TRUE(WriteBmp(folder + L"skins\\frame_mask.bmp", kMaskWidth, kMaskHeight, MaskCorner));
        CreateDirectoryW((folder + L"FrameSkins").c_str(), nullptr);
        CreateDirectoryW((folder + L"FrameSkins\\Warn").c_str(), nullptr);
        for (const wchar_t* name : {L"warn_n.bmp", L"warn_o.bmp", L"warn_d.bmp"})
            ASSERT_TRUE(WriteBmp(folder + L"FrameSkins\\Warn\\" + name, 300, 120, NoWhite));
        ASSERT_TRUE(WriteUtf8(folder + L"FrameSkins.xml", FrameSkins(debug, debugName)));
        ASSERT_TRUE(WriteUtf8(folder + L"FrameButtons.xml", FRAME_BUTTONS));
        // The run is created but not started.
        m_run = std::make_unique<ShellwardRun>(folder);
    }
    // A device installed in its own folder under the program's, plugged or not.
    std::wstring Device(const std::wstring& key, int plug, FakeLibrary library = FakeLibrary::Full) {
        // Each device lives in dev_<key> under the program's folder. The returned Setting.dll path
        // is the one that attach and detach log lines name.
        std::wstring folder = m_run->Folder() + L"dev_" + key;
        EXPECT_TRUE(InstallFakeLibrary(library, folder));
        EXPECT_TRUE(AddDevice(key, folder));
        WritePlugState(key, plug);
        return folder + L"\\Setting.dll";
    }
    HWND StartAndWaitForFrame(const std::vector<std::pair<std::wstring, std::wstring>>& env = {}) {
        EXPECT_TRUE(m_run->Start(env));
        HWND frame = m_run->WaitForFrame();
        EXPECT_TRUE(frame);
        return frame;
    }
    void CloseAndExpectExit(HWND frame) {
        PostMessageW(frame, WM_CLOSE, 0, 0);
        EXPECT_EQ(m_run->WaitForExit(testsupport::kProgramStartMs), 0);
    }
    // These match the fake's log formats: attach and detach followed by the module path, and
    // InitialPageInfo followed by the frame handle in decimal.
    std::string Attached(const std::wstring& libraryPath) { return "attach " + Narrow(libraryPath); }
    std::string Detached(const std::wstring& libraryPath) { return "detach " + Narrow(libraryPath); }
    std::string PageCreated(HWND frame) { return "InitialPageInfo " + std::to_string((UINT_PTR)frame); }

    // The log without the many ProcessParentDef lines of ordinary window traffic.
    std::vector<std::string> CallsButParentDef() {
        std::vector<std::string> lines;
        for (const std::string& line : m_run->Lines())
            if (line.rfind("ProcessParentDef", 0) != 0) lines.push_back(line);
        return lines;
    }

    std::unique_ptr<ShellwardRun> m_run;
    int m_folders = 0;
};

}  // namespace

TEST_F(FrameProgram, DebugModeHostsTheLibraryFromALongProgramFolder) {
    // A 200-character program folder serves whole as the base folder.
    std::wstring folder = testsupport::ScratchFolder(L"debug");
    // The folder is padded with 'd' so that, with its trailing backslash, it is exactly 200
    // characters. For example, a 40-character scratch path gets 159 'd's and a backslash.
    folder += std::wstring(200 - folder.size() - 1, L'd') + L"\\";
    ASSERT_EQ(folder.size(), 200u);
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileW((folder + L"calls.log").c_str());  // a scratch folder is emptied only at its top
    Prepare(folder, true, "DBG");
    ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, folder));

    HWND frame = StartAndWaitForFrame();
    // The program logs on its own schedule, so the test waits for the last start-up line before
    // reading the whole log.
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] []"));
    // With the one debug library the page has no neighbours, so both SetPreAndNextDev names are
    // empty.
    std::vector<std::string> start = {Attached(folder + L"Setting.dll"), PageCreated(frame), "SetPreAndNextDev [] []"};
    EXPECT_EQ(CallsButParentDef(), start);

    // The page is a child of the frame with the frame's title.
    EXPECT_TRUE(FindWindowExW(frame, nullptr, nullptr, kTitle));
    // Shaped and sized by the mask: its white corner is not part of the window.
    RECT window;
    GetWindowRect(frame, &window);
    EXPECT_EQ(window.right - window.left, kMaskWidth);
    EXPECT_EQ(window.bottom - window.top, kMaskHeight);
    // Centred on the desktop.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The frame is centred with integer halving of the desktop's spare width and height.
    EXPECT_EQ(window.left, desktop.left + (desktop.right - desktop.left - kMaskWidth) / 2);
    EXPECT_EQ(window.top, desktop.top + (desktop.bottom - desktop.top - kMaskHeight) / 2);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(frame, region), ERROR);
    // (5, 5) lies in the cut white corner; (30, 5) is just right of it, and the far corner pixel
    // is inside.
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    EXPECT_TRUE(PtInRegion(region, 30, 5));
    EXPECT_TRUE(PtInRegion(region, kMaskWidth - 1, kMaskHeight - 1));
    DeleteObject(region);

    CloseAndExpectExit(frame);
    std::vector<std::string> lines = CallsButParentDef();
    ASSERT_GE(lines.size(), 2u);
    // On close, the page is released before the library is unloaded, and these are the last two
    // logged calls.
    EXPECT_EQ(lines[lines.size() - 2], "UnIntialPageInfo");
    EXPECT_EQ(lines.back(), Detached(folder + L"Setting.dll"));
}

TEST_F(FrameProgram, ASecondInstanceEndsAtOnce) {
    std::wstring folder = testsupport::ScratchFolder(L"twice");
    Prepare(folder, true, "DBG");
    ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, folder));
    HWND frame = StartAndWaitForFrame();

    ShellwardRun second(folder);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitForExit(testsupport::kProgramStartMs), 0);
    // An empty log shows the second instance never loaded the library.
    EXPECT_TRUE(second.Lines().empty());  // it never loaded the library
    EXPECT_TRUE(m_run->Running());
    CloseAndExpectExit(frame);
}

// The name is taken by an object this instance cannot open as its mutex: it
// ends as a second instance does, without a frame and without the library.
TEST_F(FrameProgram, AMutexThatCannotBeMadeEndsTheInstance) {
    std::wstring folder = testsupport::ScratchFolder(L"nomutex");
    Prepare(folder, true, "DBG");
    ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, folder));
    // An event already holding the name makes CreateMutexW fail and return null, as the next line
    // confirms before the program starts.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"Orvek RT-P52 Keyboard_Shellward");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(CreateMutexW(nullptr, FALSE, L"Orvek RT-P52 Keyboard_Shellward"), nullptr);
    ASSERT_TRUE(m_run->Start());
    EXPECT_EQ(m_run->WaitForExit(testsupport::kProgramStartMs), 0) << "it must end by itself";
    EXPECT_TRUE(m_run->Lines().empty()) << "it never loaded the library";
    EXPECT_EQ(FindWindowW(nullptr, kTitle), nullptr);
    CloseHandle(held);
}

TEST_F(FrameProgram, MessagesAreRoutedToTheLibraryByTheirRange) {
    Prepare(testsupport::ScratchFolder(L"routing"), true, "DBG");
    ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, m_run->Folder()));
    HWND frame = StartAndWaitForFrame();
    // Sync lets the program finish start-up before messages are posted.
    ASSERT_TRUE(m_run->Sync());

    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* logged;
    };
    // Messages below WM_USER go to ProcessParentDef and those above it to ProcessFunction,
    // including values past 16 bits. WM_USER itself goes to neither, as the next loop checks
    // across the whole log.
    const Case cases[] = {
        {WM_NULL, 0x1234, 0x5678, "ProcessParentDef 0x0 0x1234 0x5678"},
        {WM_USER - 1, 7, 8, "ProcessParentDef 0x3ff 0x7 0x8"},
        {WM_USER + 1, 9, 10, "ProcessFunction 0x401 0x9 0xa"},
        {0x10001, 11, 12, "ProcessFunction 0x10001 0xb 0xc"},
        {WM_USER, 13, 14, nullptr},  // neither export
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.message));
        PostMessageW(frame, c.message, c.wParam, c.lParam);
        ASSERT_TRUE(m_run->Sync());
        if (c.logged) EXPECT_TRUE(m_run->HasLine(c.logged));
    }
    for (const std::string& line : m_run->Lines()) EXPECT_EQ(line.find(" 0x400 "), std::string::npos) << line;
    CloseAndExpectExit(frame);
}

TEST_F(FrameProgram, EscAndEnterNeverEndTheFrame) {
    struct Case {
        UINT key;
        int consumedKey;
        bool pageGetsIt;
    };
    const Case cases[] = {
        {VK_ESCAPE, -1, false},
        {VK_RETURN, -1, false},
        {'A', -1, true},
        {'A', 'A', false},  // the library consumed it: not dispatched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.key) + " consumed " + std::to_string(c.consumedKey));
        // Every case starts and ends its own program, so each needs a fresh folder.
        Prepare(FreshFolder(L"keys"), true, "DBG");
        ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, m_run->Folder()));
        // The fake consumes the key named by this variable; -1 matches no key.
        HWND frame = StartAndWaitForFrame({{L"ORVEK_FAKE_CONSUME_KEY", std::to_wstring(c.consumedKey)}});
        HWND page = FindWindowExW(frame, nullptr, nullptr, kTitle);
        ASSERT_TRUE(page);
        PostMessageW(page, WM_KEYDOWN, c.key, 0);
        // The key is posted to both windows. Each must pass DllPreTranslateMessage, and the frame
        // must survive Escape and Enter sent to it directly.
        PostMessageW(frame, WM_KEYDOWN, c.key, 0);
        ASSERT_TRUE(m_run->Sync());
        EXPECT_TRUE(m_run->HasLine("DllPreTranslateMessage WM_KEYDOWN " + Hex(c.key)));
        EXPECT_EQ(m_run->HasLine("page WM_KEYDOWN " + Hex(c.key)), c.pageGetsIt);
        EXPECT_TRUE(m_run->Running());
        EXPECT_TRUE(IsWindow(frame));
        CloseAndExpectExit(frame);
    }
}

TEST_F(FrameProgram, PlugChangeTellsTheLibraryWhetherTheCurrentDeviceIsPlugged) {
    struct Case {
        const char* name;
        int devicePlug;  // -1: no DevicePlug value
        int libraryResult;
        WPARAM attached;
        bool closes;
    };
    // The frame closes only when the current device is not plugged and the library answers 1. A
    // missing DevicePlug counts as not plugged.
    const Case cases[] = {
        {"plugged: stays whatever the result", 1, 1, 0, false},
        {"not plugged and the library answers 1: closes", -1, 1, 0, true},
        {"DevicePlug 0 and answer 1: closes", 0, 1, 1, true},
        {"not plugged and the library answers 0: the page decides", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearProductKeys();
        Prepare(FreshFolder(L"plug"), false);
        Device(L"KBD", 1);
        // OTHER starts unplugged, so the start-up line shows no neighbours.
        std::wstring other = Device(L"OTHER", 0);
        if (c.devicePlug >= 0) SetDevicePlug(L"KBD", (DWORD)c.devicePlug);
        HWND frame = StartAndWaitForFrame({{L"ORVEK_FAKE_PLUG_RESULT", std::to_wstring(c.libraryResult)}});
        ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] []"));

        // The list is reread first: a device plugged meanwhile becomes the next one.
        WritePlugState(L"OTHER", 1);
        PostMessageW(frame, 0x5401, c.attached, 0x77);
        // wParam is passed through, but lParam 0x77 is replaced by KBD's plug state: 0x1 only when
        // DevicePlug is above 0.
        std::string expected = "ProcessFunction 0x5401 " + Hex(c.attached) + (c.devicePlug > 0 ? " 0x1" : " 0x0");
        ASSERT_TRUE(m_run->WaitForLine(expected));
        EXPECT_TRUE(m_run->HasLine("SetPreAndNextDev [] [OTHER]"));
        if (c.closes) {
            EXPECT_EQ(m_run->WaitForExit(testsupport::kProgramStartMs), 0);
        } else {
            ASSERT_TRUE(m_run->Sync());
            EXPECT_TRUE(m_run->Running());
            CloseAndExpectExit(frame);
        }
        // A plug change rereads the list but never switches to OTHER's library.
        EXPECT_FALSE(m_run->HasLine(Attached(other)));
    }
}

TEST_F(FrameProgram, StartsOnTheRememberedDeviceAndRecordsTheLastOne) {
    Prepare(testsupport::ScratchFolder(L"remember"), false);
    std::wstring a = Device(L"A", 1);
    std::wstring b = Device(L"B", 1);
    ASSERT_TRUE(CreateUserKey());
    SetExitDeviceName(L"B");
    HWND frame = StartAndWaitForFrame();
    // Starting on remembered B with A plugged before it gives previous A and no next, and only B's
    // library attaches.
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [A] []"));
    EXPECT_TRUE(m_run->HasLine(Attached(b)));
    EXPECT_FALSE(m_run->HasLine(Attached(a)));

    // Stepping to the previous device records it when the frame ends.
    PostMessageW(frame, 0x5400, 0, -1);
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] [B]"));
    CloseAndExpectExit(frame);
    EXPECT_EQ(ReadExitDeviceName(), L"A");
}

TEST_F(FrameProgram, DeviceStepReleasesTheOldLibraryUnlessItCarriesTheMarker) {
    struct Case {
        FakeLibrary first;
        bool unloaded;
    };
    for (const Case& c : {Case{FakeLibrary::Full, true}, Case{FakeLibrary::ExitMarker, false}}) {
        SCOPED_TRACE(c.unloaded ? "plain library" : "library with the marker");
        ClearProductKeys();
        Prepare(FreshFolder(L"step"), false);
        std::wstring a = Device(L"A", 1, c.first);
        std::wstring b = Device(L"B", 1);
        HWND frame = StartAndWaitForFrame();
        ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] [B]"));

        PostMessageW(frame, 0x5400, 0, 1);
        ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [A] []"));
        std::vector<std::string> lines = m_run->Lines();
        // `at` returns the line's index, or the log's size if absent, so a missing line fails the
        // ordering checks.
        auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
        // The old page is released before the new library attaches. Without the marker, the old
        // library is also unloaded before that attach.
        EXPECT_LT(at("UnIntialPageInfo"), at(Attached(b)));
        EXPECT_EQ(m_run->HasLine(Detached(a)), c.unloaded);
        if (c.unloaded) EXPECT_LT(at(Detached(a)), at(Attached(b)));
        // The step message itself is not the library's.
        // (Only the message field counts: a pointer position in lParam can read 0x5400… too.)
        for (const std::string& line : lines) {
            // The message field follows the first space after the function name. Checking only
            // that field keeps lParam values that print as 0x5400… from failing the test.
            const size_t field = line.find(' ');
            EXPECT_NE(line.compare(field + 1, 7, "0x5400 "), 0) << line;
        }
        EXPECT_TRUE(FindWindowExW(frame, nullptr, nullptr, kTitle));
        CloseAndExpectExit(frame);
    }
}

TEST_F(FrameProgram, AMissingOrBareLibraryLeavesTheFrameWorking) {
    struct Case {
        const char* name;
        bool install;
        bool pageShown;
    };
    for (const Case& c : {Case{"no Setting.dll", false, false}, Case{"only InitialPageInfo", true, true}}) {
        SCOPED_TRACE(c.name);
        ClearProductKeys();
        Prepare(FreshFolder(L"bare"), false);
        std::wstring folder = m_run->Folder() + L"dev_K";
        if (c.install) ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::OnlyInitial, folder));
        else {
            CreateDirectoryW(folder.c_str(), nullptr);
            // Subfolders outlive a run, so a Setting.dll left by an earlier run is removed.
            DeleteFileW((folder + L"\\Setting.dll").c_str());  // scratch subfolders outlive a run
        }
        ASSERT_TRUE(AddDevice(L"K", folder));
        WritePlugState(L"K", 1);
        HWND frame = StartAndWaitForFrame();
        EXPECT_EQ(FindWindowExW(frame, nullptr, nullptr, kTitle) != nullptr, c.pageShown);
        // Routed messages find nothing bound: the frame goes on.
        for (UINT message : {0x5401u, 0x401u, (UINT)WM_NULL}) PostMessageW(frame, message, 0, 0);
        PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0);
        // The blocking send returns only after the frame has handled the messages posted before
        // it, waiting up to 10 seconds.
        SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_BLOCK, 10000, nullptr);
        EXPECT_TRUE(m_run->Running());
        CloseAndExpectExit(frame);
    }
}

TEST_F(FrameProgram, NoDeviceToChooseShowsTheWarningOnceThenCloses) {
    enum class Answer { Button, Enter, Esc };
    struct Case {
        const char* name;
        Answer answer;
    };
    for (const Case& c :
         {Case{"its one button", Answer::Button}, Case{"Enter", Answer::Enter}, Case{"Esc", Answer::Esc}}) {
        SCOPED_TRACE(c.name);
        ClearProductKeys();
        Prepare(FreshFolder(L"nodevice"), false);
        // The only device is unplugged, so no device can be chosen at start-up.
        Device(L"A", 0);
        ASSERT_TRUE(m_run->Start());
        HWND warning = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (warning = m_run->FindOwnWindow(L"R55XWaning")) != nullptr; },
                                         testsupport::kProgramStartMs));
        RECT rect;
        GetWindowRect(warning, &rect);
        EXPECT_EQ(rect.right - rect.left, 300);  // sized to its picture
        HWND button = WarningButton(warning, L"BUTTON_OK_3");
        ASSERT_TRUE(button);
        EXPECT_FALSE(WarningButton(warning, L"BUTTON_CANCEL"));
        // A WM_COMMAND carrying the button's handle in lParam stands for a click. Enter and Escape
        // are posted as key presses.
        if (c.answer == Answer::Button) PostMessageW(warning, WM_COMMAND, 0, (LPARAM)button);
        else PostMessageW(warning, WM_KEYDOWN, c.answer == Answer::Enter ? VK_RETURN : VK_ESCAPE, 0);
        EXPECT_EQ(m_run->WaitForExit(testsupport::kProgramStartMs), 0);
        EXPECT_TRUE(m_run->Lines().empty());  // no library was loaded
    }
}

TEST_F(FrameProgram, AStepWithNoPluggedDeviceThatWayWarnsFromTheDeviceFolderThenCloses) {
    for (LPARAM direction : {(LPARAM)1, (LPARAM)-1}) {
        SCOPED_TRACE(direction < 0 ? "previous" : "next");
        ClearProductKeys();
        Prepare(testsupport::ScratchFolder(L"stepnone"), false);
        Device(L"A", 0);
        std::wstring b = Device(L"B", 1);
        // Only B is plugged, so a step in either direction finds no plugged device.
        Device(L"C", 0);
        // The current device's folder is the base folder now: its own warning pictures show.
        std::wstring warn = m_run->Folder() + L"dev_B\\FrameSkins\\Warn\\";
        // SHCreateDirectoryExW also creates the dev_B\FrameSkins folder above Warn.
        SHCreateDirectoryExW(nullptr, warn.c_str(), nullptr);
        for (const wchar_t* name : {L"warn_n.bmp", L"warn_o.bmp", L"warn_d.bmp"})
            ASSERT_TRUE(WriteBmp(warn + name, 260, 110, NoWhite));
        // The user key lets the frame record B as the exit device.
        ASSERT_TRUE(CreateUserKey());
        HWND frame = StartAndWaitForFrame();
        ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] []"));

        PostMessageW(frame, 0x5400, 0, direction);
        HWND warning = nullptr;
        ASSERT_TRUE(testsupport::WaitFor([&] { return (warning = m_run->FindOwnWindow(L"R55XWaning")) != nullptr; },
                                         testsupport::kProgramStartMs));
        RECT rect;
        GetWindowRect(warning, &rect);
        EXPECT_EQ(rect.right - rect.left, 260);
        // The library stays bound while the question is open.
        EXPECT_FALSE(m_run->HasLine("UnIntialPageInfo"));
        PostMessageW(warning, WM_COMMAND, 0, (LPARAM)WarningButton(warning, L"BUTTON_OK_3"));
        EXPECT_EQ(m_run->WaitForExit(testsupport::kProgramStartMs), 0);

        std::vector<std::string> lines = CallsButParentDef();
        ASSERT_GE(lines.size(), 2u);
        // After the warning, the page is released and B's library unloaded as the last calls. Only
        // one library was ever attached.
        EXPECT_EQ(lines[lines.size() - 2], "UnIntialPageInfo");
        EXPECT_EQ(lines.back(), Detached(b));
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("attach ", 0) == 0; }),
                  1);
        EXPECT_EQ(ReadExitDeviceName(), L"B");
    }
}

TEST_F(FrameProgram, TheDebugDeviceAlwaysHostsTheLibraryBesideShellward) {
    std::wstring folder = testsupport::ScratchFolder(L"debugstep");
    Prepare(folder, true, "D1");
    ASSERT_TRUE(InstallFakeLibrary(FakeLibrary::Full, folder));
    std::wstring own = folder + L"Setting.dll";
    // D1 is the debug name passed to Prepare. While D1 is current, the library beside the program
    // is loaded, not D1's own.
    std::wstring d1 = Device(L"D1", 0);  // unplugged: debug mode does not look
    std::wstring d2 = Device(L"D2", 1);
    HWND frame = StartAndWaitForFrame();
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] [D2]"));
    EXPECT_TRUE(m_run->HasLine(Attached(own)));

    // Plug D1 in, so that the frame can step back to it.
    WritePlugState(L"D1", 1);
    // After D1 is plugged, the plug message (wParam 1) makes the list reread, so the following
    // step can return to D1.
    PostMessageW(frame, 0x5401, 1, 0);
    ASSERT_TRUE(m_run->WaitForLine("ProcessFunction 0x5401 0x1 0x0"));
    PostMessageW(frame, 0x5400, 0, 1);
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [D1] []"));
    EXPECT_TRUE(m_run->HasLine(Attached(d2)));
    // Stepping back to D1 unloads D2's library and loads the one beside the program again.
    PostMessageW(frame, 0x5400, 0, -1);
    ASSERT_TRUE(m_run->Sync());

    std::vector<std::string> expected = {
        Attached(own),
        PageCreated(frame),
        "SetPreAndNextDev [] [D2]",
        "SetPreAndNextDev [] [D2]",
        "ProcessFunction 0x5401 0x1 0x0",
        "UnIntialPageInfo",
        Detached(own),
        Attached(d2),
        PageCreated(frame),
        "SetPreAndNextDev [D1] []",
        "UnIntialPageInfo",
        Detached(d2),
        Attached(own),
        PageCreated(frame),
        "SetPreAndNextDev [] [D2]",
    };
    std::vector<std::string> lines = CallsButParentDef();
    // Lines after the expected list are cut off, since the Sync adds more calls.
    lines.resize(std::min(lines.size(), expected.size()));  // the sync message follows
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(m_run->HasLine(Attached(d1)));
    CloseAndExpectExit(frame);
}

TEST_F(FrameProgram, WithoutItsSkinDocumentsTheFrameKeepsItsTemplateRectangle) {
    std::wstring folder = testsupport::ScratchFolder(L"noskins");
    Prepare(folder, false);
    // Without its skin and layout documents, the frame gets no mask.
    ASSERT_TRUE(DeleteFileW((folder + L"FrameSkins.xml").c_str()));
    ASSERT_TRUE(DeleteFileW((folder + L"FrameButtons.xml").c_str()));
    Device(L"K", 1);
    HWND frame = StartAndWaitForFrame();
    ASSERT_TRUE(m_run->WaitForLine("SetPreAndNextDev [] []"));
    RECT window;
    GetWindowRect(frame, &window);
    EXPECT_GT(window.right - window.left, 0);
    EXPECT_NE(window.right - window.left, kMaskWidth);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when the window has no region, so the frame is left unshaped.
    EXPECT_EQ(GetWindowRgn(frame, region), ERROR);  // not shaped
    DeleteObject(region);
    EXPECT_TRUE(FindWindowExW(frame, nullptr, nullptr, kTitle));
    CloseAndExpectExit(frame);
}
