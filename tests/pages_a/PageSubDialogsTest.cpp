// The page's sub-dialogs are made a little at a time after the page shows: a
// dialog reached before it is made still opens at once, beside the page, for
// what was clicked; each is made only once, and the ones made while another
// is open leave it open and active.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <set>

#include "DataFolder.h"
#include "KeyFunctions.h"
#include "PageHost.h"
#include "ProfileFile.h"
#include "QueueWatch.h"
#include "TestSupport.h"

using namespace pagehost;

namespace {

const wchar_t kKeyAssignmentTitle[] = L"Orvek RT-P52 Keyboard_SingleKey_Dlg";
const wchar_t kMacroTitle[] = L"Orvek RT-P52 Keyboard_Macro_Dlg";
// The two sub-dialogs that are windows of their own (the lighting one is a child of the page).
const wchar_t* const kSubDialogTitles[] = {kKeyAssignmentTitle, kMacroTitle};
// Where the page puts the key assignment dialog, from its own corner.
const POINT kBesidePage = {270, 39};
const char kAllMade[] = "sub-dialogs made";

int WindowsTitled(const wchar_t* title) {
    struct Count {
        const wchar_t* title;
        int found;
    } count = {title, 0};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            Count& c = *(Count*)data;
            wchar_t text[80] = L"";
            GetWindowTextW(window, text, 80);
            if (wcscmp(text, c.title) == 0) ++c.found;
            return TRUE;
        },
        (LPARAM)&count);
    return count.found;
}

void ExpectBesidePage(HWND dialog, HWND page) {
    RECT pageRect, placed;
    GetWindowRect(page, &pageRect);
    GetWindowRect(dialog, &placed);
    EXPECT_EQ(placed.left, pageRect.left + kBesidePage.x);
    EXPECT_EQ(placed.top, pageRect.top + kBesidePage.y);
}

// Which field the key assignment dialog shows tells the mode it opened in:
// the captured key in single-key mode, the launch field in launch mode.
bool ShowsLaunchMode(HWND dialog) {
    HWND captured = ChildAt(dialog, kCapturedKeyFieldRect), field = ChildAt(dialog, kFunctionFieldRect);
    return captured && field && !IsWindowVisible(captured) && IsWindowVisible(field);
}

HWND ShownKeyAssignment() {
    HWND dialog = FindWindowW(nullptr, kKeyAssignmentTitle);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return threads;
}

// Waits for the page's first timer: it has painted and its sub-dialogs are being made.
bool PumpUntilMakingStarts(SettingLibrary& library, HWND page) {
    testsupport::QueueWatch pageTimer([page](const MSG& msg) { return msg.message == WM_TIMER && msg.hwnd == page; });
    return pageTimer.Installed() && library.PumpUntil([&] { return pageTimer.Seen() > 0; });
}

TEST(PageSubDialogs, KeyClickedBeforeThePageFirstPaintsOpensItsDialogBesideThePage) {
    SettingLibrary library;
    StartInSlot(1);
    ASSERT_TRUE(library.Load());
    library.InitialPageInfo();  // nothing pumped yet: the page has not painted
    ASSERT_NE(library.Page(), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kKeyAssignmentTitle), nullptr) << "made only after the page shows";

    // Input comes before paints in the queue: the click reaches the page first.
    library.Click(KeyRect(10));
    HWND dialog = nullptr;
    ASSERT_TRUE(library.PumpUntil([&] { return (dialog = ShownKeyAssignment()) != nullptr; }));
    ExpectBesidePage(dialog, library.Page());

    // Once the others are made too, nothing is made a second time.
    ASSERT_TRUE(library.PumpUntilTraced(kAllMade));
    for (const wchar_t* title : kSubDialogTitles) EXPECT_EQ(WindowsTitled(title), 1) << title;
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST(PageSubDialogs, AKeyClickedWhileTheyAreBeingMadeOpensItsDialogOnceForThatKey) {
    // Key 10 launches a program: its dialog opens in launch mode, any other key's in single-key mode.
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    data.ButtonSet[10].bySelFunc = KEYCLASS_LAUNCH_PROGRAM;
    data.ButtonSet[10].byBtnFun = KEYFUNC_LAUNCH_PROGRAM;
    wcscpy(data.ButtonSet[10].launch, L"C:\\Tools\\tool.exe");
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));

    SettingLibrary library;
    StartInSlot(1);
    ASSERT_TRUE(library.Load());
    library.InitialPageInfo();
    const HWND page = library.Page();
    ASSERT_NE(page, nullptr);
    // The page's only timer of its own: its first comes once the page has
    // painted and is idle, and starts the making of the sub-dialogs.
    ASSERT_TRUE(PumpUntilMakingStarts(library, page));
    ASSERT_TRUE(IsWindowVisible(page));
    ASSERT_EQ(FindWindowW(nullptr, kKeyAssignmentTitle), nullptr) << "the lighting dialog comes first";

    library.Click(KeyRect(10));
    HWND dialog = nullptr;
    ASSERT_TRUE(library.PumpUntil([&] { return (dialog = ShownKeyAssignment()) != nullptr; }));
    EXPECT_TRUE(ShowsLaunchMode(dialog));
    ExpectBesidePage(dialog, page);
    EXPECT_EQ(FindWindowW(nullptr, kMacroTitle), nullptr) << "made when its turn comes";

    // The rest is made while the dialog is open: it stays open, active and
    // on key 10, and there is one of each.
    ASSERT_TRUE(library.PumpUntilTraced(kAllMade));
    for (const wchar_t* title : kSubDialogTitles) EXPECT_EQ(WindowsTitled(title), 1) << title;
    EXPECT_EQ(ShownKeyAssignment(), dialog);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_TRUE(ShowsLaunchMode(dialog));
    EXPECT_FALSE(IsWindowVisible(FindWindowW(nullptr, kMacroTitle)));
}

TEST(PageSubDialogs, APageGoneWhileTheyAreBeingMadeLeavesNothingBehind) {
    SettingLibrary library;
    StartInSlot(1);
    ASSERT_TRUE(library.Load());
    const std::set<DWORD> before = ThreadsOfThisProcess();
    library.InitialPageInfo();
    const HWND page = library.Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntilMakingStarts(library, page));
    // The first turn makes a few controls of the first dialog: the steps of
    // the others are still to run when the page goes.
    ASSERT_FALSE(library.Traced("key assignment dialog made"));
    ASSERT_FALSE(library.Traced(kAllMade));

    // The host removes the page (a keyboard removal) with most steps still to run.
    library.UnIntialPageInfo();
    EXPECT_FALSE(IsWindow(page));
    for (const wchar_t* title : kSubDialogTitles) EXPECT_EQ(WindowsTitled(title), 0) << title;
    for (DWORD thread : ThreadsOfThisProcess()) EXPECT_EQ(before.count(thread), 1u) << "a thread of the page runs on";
    // Nothing is left to come for a page that is gone.
    library.PumpPending();
    EXPECT_EQ(library.Page(), nullptr);
    EXPECT_FALSE(library.Traced(kAllMade)) << "a step ran after the page went";
}

TEST(PageSubDialogs, ShownPageMakesThemHiddenOnceIdle) {
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    ASSERT_TRUE(library.PumpUntilTraced(kAllMade));
    for (const wchar_t* title : kSubDialogTitles) {
        EXPECT_EQ(WindowsTitled(title), 1) << title;
        EXPECT_FALSE(IsWindowVisible(FindWindowW(nullptr, title))) << title;
    }
}

}  // namespace
