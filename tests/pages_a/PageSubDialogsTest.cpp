// The page's sub-dialogs are made after the page shows: a dialog reached
// before that still opens, beside the page, and each is made only once.
#include <gtest/gtest.h>

#include <windows.h>

#include "PageHost.h"
#include "QueueWatch.h"

using namespace pagehost;

namespace {

const wchar_t kKeyAssignmentTitle[] = L"Orvek RT-P52 Keyboard_SingleKey_Dlg";
// The two sub-dialogs that are windows of their own (the lighting one is a child of the page).
const wchar_t* const kSubDialogTitles[] = {kKeyAssignmentTitle, L"Orvek RT-P52 Keyboard_Macro_Dlg"};
// Where the page puts the key assignment dialog, from its own corner.
const POINT kBesidePage = {270, 39};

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

TEST(PageSubDialogs, KeyClickedBeforeThePageFirstPaintsOpensItsDialogBesideThePage) {
    SettingLibrary library;
    StartInSlot(1);
    ASSERT_TRUE(library.Load());
    library.InitialPageInfo();  // nothing pumped yet: the page has not painted
    ASSERT_NE(library.Page(), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, kKeyAssignmentTitle), nullptr) << "made only after the page shows";
    // The page's only timer of its own makes the sub-dialogs once it is idle.
    const HWND shownPage = library.Page();
    testsupport::QueueWatch pageTimer(
        [shownPage](const MSG& msg) { return msg.message == WM_TIMER && msg.hwnd == shownPage; });
    ASSERT_TRUE(pageTimer.Installed());

    // Input comes before paints in the queue: the click reaches the page first.
    library.Click(KeyRect(10));
    HWND dialog = nullptr;
    ASSERT_TRUE(library.PumpUntil([&] {
        dialog = FindWindowW(nullptr, kKeyAssignmentTitle);
        return dialog && IsWindowVisible(dialog);
    }));
    RECT page, placed;
    GetWindowRect(library.Page(), &page);
    GetWindowRect(dialog, &placed);
    EXPECT_EQ(placed.left, page.left + kBesidePage.x);
    EXPECT_EQ(placed.top, page.top + kBesidePage.y);

    // Once the page is idle after its paint, nothing is made a second time.
    ASSERT_TRUE(library.PumpUntil([&] { return pageTimer.Seen() > 0; }));
    for (const wchar_t* title : kSubDialogTitles) EXPECT_EQ(WindowsTitled(title), 1) << title;
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST(PageSubDialogs, ShownPageMakesThemHiddenOnceIdle) {
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    ASSERT_TRUE(library.PumpUntil([] {
        for (const wchar_t* title : kSubDialogTitles)
            if (!FindWindowW(nullptr, title)) return false;
        return true;
    }));
    for (const wchar_t* title : kSubDialogTitles) {
        EXPECT_EQ(WindowsTitled(title), 1) << title;
        EXPECT_FALSE(IsWindowVisible(FindWindowW(nullptr, title))) << title;
    }
}

}  // namespace
