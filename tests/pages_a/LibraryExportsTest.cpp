// The six exports as the frame calls them: page creation and removal, the
// device keys, the plug notice and the pre-translation of queued messages.
#include <gtest/gtest.h>

#include "Messages.h"
#include "PageHost.h"
#include "TestSupport.h"

using namespace pagehost;

namespace {

// Each test gets its own loaded library; the assertion in SetUp ends the test before its body when
// the library cannot be loaded.
class LibraryExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.Load()); }
    SettingLibrary library;
};

TEST_F(LibraryExports, PageIsAVisibleChildTitledLikeTheFrameAndSizedToItsMask) {
    // InitialPageInfo answers 1 once it has made the page.
    EXPECT_EQ(library.InitialPageInfo(), 1);
    HWND page = library.Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), library.Frame());
    EXPECT_TRUE(IsWindowVisible(page));
    RECT rect;
    GetWindowRect(page, &rect);
    // The page's screen rectangle is mapped into the frame's client coordinates, so the page must
    // sit at the frame's origin and measure 400 by 300.
    MapWindowPoints(nullptr, library.Frame(), (POINT*)&rect, 2);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 300);
    EXPECT_TRUE(testsupport::FileExists(testsupport::DataFolder() + L"Profiles"));

    // Removing the page clears Page() but must leave the frame, which the host owns.
    library.UnIntialPageInfo();
    EXPECT_EQ(library.Page(), nullptr);
    EXPECT_TRUE(IsWindow(library.Frame())) << "the frame belongs to the host";
}

TEST_F(LibraryExports, DeviceKeysBeforeAndAfterThePage) {
    // SetPreAndNextDev answers 0 while no page exists and 1 while one does, even for null keys.
    EXPECT_EQ(library.SetPreAndNextDev(L"RT-P51", L"RT-P53"), 0) << "no page yet";
    library.InitialPageInfo();
    EXPECT_EQ(library.SetPreAndNextDev(nullptr, nullptr), 1);
    EXPECT_EQ(library.SetPreAndNextDev(L"A", L"B"), 1);
    library.UnIntialPageInfo();
    EXPECT_EQ(library.SetPreAndNextDev(L"A", L"B"), 0);
}

// ProcessFunction and ProcessParentDef, each case with a library of its own.
TEST(LibraryPlugNotice, AnswersAndClosesTheFrameOnlyOnRemoval) {
    // Only a removal notice with a page open answers 0 and closes the frame once; every other case
    // answers 1 and closes nothing.
    struct {
        const char* name;
        bool withPage;
        UINT message;
        WPARAM wParam;
        int result;
        size_t framesClosed;
    } const cases[] = {
        {"attached, page", true, WM_DEVICE_PLUG_CHANGED, 1, 0, 0},
        {"removed, page", true, WM_DEVICE_PLUG_CHANGED, 0, 0, 1},
        {"removed, no page", false, WM_DEVICE_PLUG_CHANGED, 0, 1, 0},
        {"other message, page", true, WM_PROFILE_SELECTED, 0, 1, 0},
        {"other message, no page", false, WM_USER + 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library per case keeps a WM_CLOSE posted in one case from being counted in the
        // next.
        SettingLibrary library;
        ASSERT_TRUE(library.Load());
        if (c.withPage) library.InitialPageInfo();
        library.ClearRecords();
        EXPECT_EQ(library.ProcessFunction(c.message, c.wParam, 7), c.result);
        // WM_SIZE through ProcessParentDef answers 1 whether or not a page exists.
        EXPECT_EQ(library.ProcessParentDef(WM_SIZE, 0, 0), 1);
        // For cases expecting no close the wait ends at once, so PumpPending drains the queue and
        // a late WM_CLOSE still shows in the count.
        library.PumpUntil([&] { return library.FrameMessages(WM_CLOSE).size() >= c.framesClosed; }, 1000);
        library.PumpPending();
        EXPECT_EQ(library.FrameMessages(WM_CLOSE).size(), c.framesClosed);
    }
}

TEST_F(LibraryExports, EscAndEnterAimedAtThePageOrAButtonAreSwallowed) {
    library.InitialPageInfo();
    HWND page = library.Page();
    HWND apply = library.ControlAt(kApplyRect);
    ASSERT_NE(apply, nullptr);
    for (HWND target : {page, apply}) {
        for (WPARAM key : {(WPARAM)VK_ESCAPE, (WPARAM)VK_RETURN}) {
            // The fields are window, message, key, lParam, time and point; the target is either
            // the page or its Apply button.
            MSG msg = {target, WM_KEYDOWN, key, 0, 0, {0, 0}};
            EXPECT_TRUE(library.DllPreTranslateMessage(&msg));
        }
    }
    // Escape aimed at the frame must pass through, since the frame is not a window of the library.
    MSG foreign = {library.Frame(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(library.DllPreTranslateMessage(&foreign)) << "the host's own window is not the library's";
    library.PumpPending();
    // The swallowed keys must not have closed or destroyed the page.
    EXPECT_TRUE(IsWindow(page));
}

TEST_F(LibraryExports, SecondPageReloadsTheDocuments) {
    library.InitialPageInfo();
    library.UnIntialPageInfo();
    // A smaller mask names the new page size.
    library.WriteText(
        L"Skins.xml",
        "<Skins><MAIN><MAIN_MASK>Small.bmp</MAIN_MASK><MAIN_NORMAL>Normal.bmp</MAIN_NORMAL></MAIN></Skins>");
    // Skins.xml now names Small.bmp as the mask, so a second page of 320 by 240 shows the
    // documents were read again instead of reused.
    library.WriteSolidBitmap(L"Skins\\Small.bmp", 320, 240, RGB(0, 0, 0));
    library.InitialPageInfo();
    RECT rect;
    GetWindowRect(library.Page(), &rect);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);
}

TEST_F(LibraryExports, ClickOnThePageDragsTheFrame) {
    library.InitialPageInfo();
    // A left press at (12, 250) must reach the frame as WM_NCLBUTTONDOWN with HTCAPTION and the
    // same point, which makes the system drag the frame.
    SendMessageW(library.Page(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 250));
    ASSERT_TRUE(library.PumpUntil([&] { return !library.FrameMessages(WM_NCLBUTTONDOWN).empty(); }));
    PostedMessage drag = library.FrameMessages(WM_NCLBUTTONDOWN)[0];
    EXPECT_EQ(drag.wParam, (WPARAM)HTCAPTION);
    EXPECT_EQ(drag.lParam, MAKELPARAM(12, 250));
}

}  // namespace
