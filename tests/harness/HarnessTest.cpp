// Checks of the test harness itself: a display, cross-process names, per-test
// data folders and UTF-16 INI files under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "StringFormat.h"
#include "TestSupport.h"

using namespace testsupport;

namespace {

// Returns what Wait gives back for the helper, or -100 when the helper cannot be started. The
// helper's exit code is 1 when it finds the name and 0 when it does not.
long RunHelper(const std::wstring& arguments) {
    ChildProcess helper;
    if (!helper.Start(OwnFolder() + L"harness_helper.exe", arguments)) return -100;
    return helper.Wait(testsupport::kProgramStartMs);
}

LRESULT CALLBACK PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND CreateTitledWindow(const wchar_t* title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HarnessTestWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

}  // namespace

// The helper runs before, during and after the window's life, expecting 0, 1, 0. The title, with
// an accented and a CJK character, must therefore survive the command line and the lookup in
// another process.
TEST(Harness, WindowIsFoundByTitleFromAnotherProcess) {
    const wchar_t* title = L"Harness window \x00E9\x65E5";
    ASSERT_EQ(RunHelper(L"findwindow \"Harness window \x00E9\x65E5\""), 0);
    HWND wnd = CreateTitledWindow(title);
    ASSERT_NE(wnd, nullptr) << "no display?";
    EXPECT_EQ(FindWindowW(nullptr, title), wnd);
    EXPECT_EQ(RunHelper(L"findwindow \"Harness window \x00E9\x65E5\""), 1);
    DestroyWindow(wnd);
    EXPECT_EQ(FindWindowW(nullptr, title), nullptr);
    EXPECT_EQ(RunHelper(L"findwindow \"Harness window \x00E9\x65E5\""), 0);
}

// The helper's CreateMutexW reports ERROR_ALREADY_EXISTS only while this handle keeps the named
// mutex alive, giving 0, 1, 0.
TEST(Harness, NamedMutexIsSeenBySecondProcess) {
    const wchar_t* name = L"Orvek harness test mutex";
    EXPECT_EQ(RunHelper(L"mutex \"Orvek harness test mutex\""), 0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(RunHelper(L"mutex \"Orvek harness test mutex\""), 1);
    CloseHandle(mutex);
    EXPECT_EQ(RunHelper(L"mutex \"Orvek harness test mutex\""), 0);
}

// Two tests that each expect an empty data folder and then fill it: whichever
// runs second fails if the harness shares data folders between tests.
class EmptyDataFolder : public ::testing::Test {
protected:
    void ExpectEmptyThenFill() {
        std::wstring folder = DataFolder();
        EXPECT_FALSE(FileExists(folder)) << "data folder left over from another test";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder + L"config.ini", {0xFF, 0xFE}));
    }
};
TEST_F(EmptyDataFolder, First) { ExpectEmptyThenFill(); }
TEST_F(EmptyDataFolder, Second) { ExpectEmptyThenFill(); }

TEST(Harness, Utf16IniRoundTrip) {
    std::wstring path = ScratchFolder(L"ini") + L"round.ini";
    ASSERT_TRUE(WriteFileBytes(path, {0xFF, 0xFE}));  // an empty UTF-16LE file
    const std::wstring value = L"Gr\x00F6\x00DF"
                               L"e \x65E5\x672C \x0416";
    ASSERT_TRUE(WritePrivateProfileStringW(L"Setting", L"Name", value.c_str(), path.c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());  // flush

    wchar_t back[64] = {};
    GetPrivateProfileStringW(L"Setting", L"Name", L"", back, 64, path.c_str());
    EXPECT_EQ(std::wstring(back), value);

    auto bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    // Skips the two mark bytes and reads the rest as UTF-16 units, half as many as the bytes.
    std::wstring text((const wchar_t*)(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(L"Name=" + value), std::wstring::npos) << "stored as UTF-16";
}

// The project formats text through one function whose %s takes a wide string.
struct FormatCase {
    const wchar_t* expected;
    std::wstring actual;
};
TEST(Harness, OneFormattingPath) {
    const FormatCase cases[] = {
        {L"[wide]", FormatText(L"[%s]", L"wide")},
        {L"[wide]", FormatText(L"[%ls]", L"wide")},
        {L"Profile 3", FormatText(L"Profile %d", 3)},
        {L"0a-FF", FormatText(L"%02x-%02X", 10, 255)},
        {L"-7 x \x65E5", FormatText(L"%d %c %s", -7, L'x', L"\x65E5")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
    // A 5000-character argument shows the result is not cut to a fixed-size buffer.
    std::wstring longText(5000, L'a');
    EXPECT_EQ(FormatText(L"%s!", longText.c_str()), longText + L"!");
}
