// The host side of the settings library inside this process: where the file
// is found, which exports are bound, and when a library is unloaded.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "SettingsLibrary.h"

using namespace frametest;

// Per these expectations the file name is appended to the folder exactly as given. A folder
// without a trailing backslash therefore loses its last part: "C:\Devices\Kbd" gives
// "C:\Devices\Setting.dll". An empty folder gives the bare file name.
TEST(SettingsLibraryPath, TheFolderMustEndWithABackslash) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* file;
    };
    const Case cases[] = {
        {L"C:\\Devices\\Kbd\\", L"C:\\Devices\\Kbd\\Setting.dll"},
        {L"C:\\Devices\\Kbd", L"C:\\Devices\\Setting.dll"},
        {L"C:\\", L"C:\\Setting.dll"},
        {L"C:", L"C:Setting.dll"},
        {L"", L"Setting.dll"},
    };
    for (const Case& c : cases) EXPECT_EQ(SettingsLibraryPath(c.folder), c.file) << Narrow(c.folder);
}

namespace {

class LibraryHost : public ::testing::Test {
protected:
    // Each test points the fake library at its own fresh log file through the environment
    // variable. The frame is a popup created without WS_VISIBLE, so it is never shown; it is the
    // parent that receives the library's page.
    void SetUp() override {
        m_log = testsupport::ScratchFolder(L"host") + L"calls.log";
        SetEnvironmentVariableW(L"ORVEK_FAKE_SETTING_LOG", m_log.c_str());
        m_frame = CreateWindowExW(0, L"Static", L"host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    // Removing the variable keeps later tests from writing into this test's log.
    void TearDown() override {
        DestroyWindow(m_frame);
        SetEnvironmentVariableW(L"ORVEK_FAKE_SETTING_LOG", nullptr);
    }
    // Folder keeps the trailing backslash (find_last_of + 1), which SettingsLibraryPath needs to
    // find the file inside that folder rather than beside it.
    std::wstring Folder(FakeLibrary kind) {
        std::wstring path = FakeLibraryPath(kind);
        return path.substr(0, path.find_last_of(L'\\') + 1);
    }
    // Lines splits the log on '\n' and keeps each line after its first space. A last line without
    // '\n' is dropped. For a line with no space, npos + 1 wraps to 0 and the whole line is kept.
    std::vector<std::string> Lines() {
        std::vector<unsigned char> bytes = testsupport::ReadFileBytes(m_log);
        std::vector<std::string> lines;
        std::string text(bytes.begin(), bytes.end()), line;
        for (char ch : text) {
            if (ch != '\n') {
                line += ch;
                continue;
            }
            lines.push_back(line.substr(line.find(' ') + 1));  // without the process id
            line.clear();
        }
        return lines;
    }
    std::wstring m_log;
    HWND m_frame = nullptr;
};

}  // namespace

TEST_F(LibraryHost, EveryExportIsBoundAndCalledWithItsArguments) {
    CSettingsLibrary library;
    EXPECT_EQ(library.LoadSettingsLibrary(Folder(FakeLibrary::Full), m_frame), 1);
    EXPECT_EQ(library.InitialPageInfo(m_frame), 1);
    EXPECT_TRUE(FindWindowExW(m_frame, nullptr, nullptr, L"Orvek RT-P52 Keyboard"));
    EXPECT_EQ(library.SetPreAndNextDev(L"prev", L""), 1);
    EXPECT_EQ(library.ProcessFunction(0x5401, 1, 0, 7), 0);
    EXPECT_EQ(library.ProcessFunction(0x777, 2, 3, 7), 1);
    EXPECT_EQ(library.ProcessParentDef(WM_SIZE, 4, 5), 1);
    MSG key = {m_frame, WM_KEYDOWN, 'Q', 0};
    EXPECT_FALSE(library.DllPreTranslateMessage(&key));
    library.Release(m_frame);
    EXPECT_FALSE(FindWindowExW(m_frame, nullptr, nullptr, L"Orvek RT-P52 Keyboard"));

    // Calls are logged in order between attach and detach of the library file. WM_SIZE shows as
    // 0x5 and 'Q' as 0x51.
    std::vector<std::string> expected = {
        "attach " + Narrow(FakeLibraryPath(FakeLibrary::Full)),
        "InitialPageInfo " + std::to_string((UINT_PTR)m_frame),
        "SetPreAndNextDev [prev] []",
        "ProcessFunction 0x5401 0x1 0x0",
        "ProcessFunction 0x777 0x2 0x3",
        "ProcessParentDef 0x5 0x4 0x5",
        "DllPreTranslateMessage WM_KEYDOWN 0x51",
        "UnIntialPageInfo",
        "detach " + Narrow(FakeLibraryPath(FakeLibrary::Full)),
    };
    EXPECT_EQ(Lines(), expected);
    // Nothing bound after the release: every call is skipped.
    EXPECT_EQ(library.ProcessFunction(0x5401, 0, 0, 9), 9);
    EXPECT_EQ(Lines().size(), expected.size());
}

// Each kind is loaded and released twice by the same CSettingsLibrary. Full leaves the process
// every round, while ExitMarker stays mapped, yet its page is removed every time.
TEST_F(LibraryHost, OnlyALibraryWithoutTheMarkerIsUnloaded) {
    struct Case {
        FakeLibrary kind;
        bool staysLoaded;
    };
    for (const Case& c : {Case{FakeLibrary::Full, false}, Case{FakeLibrary::ExitMarker, true}}) {
        std::wstring path = FakeLibraryPath(c.kind);
        SCOPED_TRACE(Narrow(path));
        CSettingsLibrary library;
        for (int round = 0; round < 2; ++round) {
            library.LoadSettingsLibrary(Folder(c.kind), m_frame);
            // Without the module mapped, the later check of whether it stays loaded would prove
            // nothing, so the test stops here.
            ASSERT_TRUE(GetModuleHandleW(path.c_str()));
            library.InitialPageInfo(m_frame);
            library.Release(m_frame);
            EXPECT_EQ(GetModuleHandleW(path.c_str()) != nullptr, c.staysLoaded);
            // A library kept loaded builds its page again on the next load.
            EXPECT_FALSE(FindWindowExW(m_frame, nullptr, nullptr, L"Orvek RT-P52 Keyboard"));
        }
    }
}

TEST_F(LibraryHost, MissingFileOrExportsAreSkipped) {
    CSettingsLibrary library;
    // A folder without the file still returns 1, but binds nothing. Unbound calls then fall back
    // to the given default (0).
    EXPECT_EQ(library.LoadSettingsLibrary(testsupport::ScratchFolder(L"nolibrary"), m_frame), 1);
    EXPECT_FALSE(library.HasInitialPageInfo());
    EXPECT_EQ(library.ProcessFunction(0x5401, 0, 0, 0), 0);
    library.Release(m_frame);

    // OnlyInitial exports InitialPageInfo but not the other entry points, so those calls return 0
    // or false without logging.
    library.LoadSettingsLibrary(Folder(FakeLibrary::OnlyInitial), m_frame);
    EXPECT_TRUE(library.HasInitialPageInfo());
    EXPECT_FALSE(library.HasSetPreAndNextDev());
    library.InitialPageInfo(m_frame);
    EXPECT_TRUE(FindWindowExW(m_frame, nullptr, nullptr, L"Orvek RT-P52 Keyboard"));
    MSG key = {m_frame, WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_FALSE(library.DllPreTranslateMessage(&key));
    EXPECT_EQ(library.ProcessFunction(0x5401, 0, 0, 0), 0);
    EXPECT_EQ(library.SetPreAndNextDev(L"a", L"b"), 0);
    // Without UnIntialPageInfo the page is left behind: it goes before its code does.
    library.Release(m_frame);
    EXPECT_FALSE(FindWindowExW(m_frame, nullptr, nullptr, L"Orvek RT-P52 Keyboard"));
    std::vector<std::string> lines = Lines();
    // The log holds attach, InitialPageInfo and detach. The first load from the empty folder wrote
    // nothing, and UnIntialPageInfo is absent because it is not exported.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "InitialPageInfo " + std::to_string((UINT_PTR)m_frame));
    EXPECT_EQ(lines[2].substr(0, 7), "detach ");
}
