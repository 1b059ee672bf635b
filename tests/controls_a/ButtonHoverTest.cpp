// Hover tracking needs the host to be the active window, and the real
// pointer belongs to the whole display, so these run alone.
#include <gtest/gtest.h>

#include "BitmapBtn.h"
#include "ButtonFixture.h"
#include "ButtonVariants.h"
#include "ControlsTestUtil.h"
#include "Messages.h"
#include "RealInput.h"

using namespace ctltest;

namespace {

struct HoverTest : ButtonInHost {
    void SetUp() override {
        ButtonInHost::SetUp();
        ASSERT_TRUE(host.Activate());
    }
};

TEST_F(HoverTest, HoverCapturesAndLeavingReleases) {
    POINT screenInside = {20, 20};
    button.ClientToScreen(&screenInside);

    // A move with the left button down over a button not hovered does nothing.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, kInside);
    Pump();
    EXPECT_EQ(button.m_nHovered, 0);
    EXPECT_NE(GetCapture(), button.m_hWnd);
    EXPECT_TRUE(host.Of(WM_MOUSEMOVE).empty());

    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    Pump();
    EXPECT_EQ(button.m_nHovered, 1);
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_OVER);
    ASSERT_EQ(host.Of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(host.Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(screenInside.x, screenInside.y));

    // Off the button with the left button held: the look goes, the capture stays.
    const LPARAM outside = MAKELPARAM(-20, 10);
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, outside);
    EXPECT_EQ(button.m_nHovered, 0);
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_NORMAL);

    // Back to hovering, then off with the button up: the capture goes too.
    ReleaseCapture();
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    ASSERT_EQ(GetCapture(), button.m_hWnd);
    button.SendMessage(WM_MOUSEMOVE, 0, outside);
    EXPECT_EQ(button.m_nHovered, 0);
    EXPECT_NE(GetCapture(), button.m_hWnd);
    Pump();
    EXPECT_EQ(host.Of(WM_MOUSEMOVE).size(), 4u);  // every move but the first is forwarded
}

TEST_F(HoverTest, FocusLossForgetsTheHover) {
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    ASSERT_EQ(button.m_nHovered, 1);
    button.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(button.m_nHovered, 0);
    EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_NORMAL);
}

TEST_F(HoverTest, CaptureTakenAwayIsNotKept) {
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    ASSERT_EQ(GetCapture(), button.m_hWnd);
    ASSERT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_OVER);
    // Another window of the thread takes the capture: it keeps it, and the hover is gone.
    host.SetCapture();
    Pump();
    EXPECT_EQ(GetCapture(), host.m_hWnd);
    EXPECT_EQ(button.m_nHovered, 0);
    EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_NORMAL);
    ReleaseCapture();
}

TEST_F(HoverTest, PressAfterHoverStillClicks) {
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    ASSERT_EQ(GetCapture(), button.m_hWnd);
    host.Clear();
    Click();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{0});
}

// The real pointer and its left button on the button, from outside it.
struct RealPointerTest : HoverTest {
    POINT inside{}, outside{};
    void SetUp() override {
        HoverTest::SetUp();
        inside = testsupport::OnScreen(button, 20, 20);
        outside = testsupport::OnScreen(button, -30, 20);
    }
    void TearDown() override { testsupport::ParkPointer(); }
    bool Pushed() { return (button.GetState() & BST_PUSHED) != 0; }
    // Onto the target from outside, until it hovers.
    void Hover(CBitmapBtn& target) {
        ASSERT_TRUE(testsupport::MovePointer(outside));
        Pump();
        testsupport::RealInput().MoveTo(inside).Send();
        ASSERT_TRUE(PumpUntil([&] { return target.m_nHovered == 1 && GetCapture() == target.m_hWnd; }));
    }
};

TEST_F(RealPointerTest, PressDragAndReleaseActLikeAPushButton) {
    struct Case {
        const char* name;
        bool dragOff;
        bool back;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {"released over it", false, false, {0}},
        {"released off it", true, false, {}},
        {"dragged off and back", true, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(button);
        host.Clear();
        testsupport::RealInput().LeftDown().Send();
        ASSERT_TRUE(PumpUntil([&] { return Pushed(); }));
        EXPECT_EQ(GetCapture(), button.m_hWnd) << "the press keeps the capture";
        EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_DOWN);
        if (c.dragOff) {
            testsupport::RealInput().MoveTo(outside).Send();
            EXPECT_TRUE(PumpUntil([&] { return !Pushed(); })) << "the pushed look follows the pointer";
            EXPECT_EQ(GetCapture(), button.m_hWnd);
            EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_NORMAL);
        }
        if (c.back) {
            testsupport::RealInput().MoveTo(inside).Send();
            EXPECT_TRUE(PumpUntil([&] { return Pushed(); }));
            EXPECT_EQ(LookOf(PrintClient(button), kPlace), CBitmapBtn::LOOK_DOWN);
        }
        testsupport::RealInput().LeftUp().Send();
        // Released over the button it clicks (and hovers again); off it, the capture goes.
        EXPECT_TRUE(
            PumpUntil([&] { return c.commands.empty() ? GetCapture() != button.m_hWnd : !Commands().empty(); }));
        Pump();
        EXPECT_FALSE(Pushed());
        EXPECT_EQ(Commands(), c.commands);
    }
}

TEST_F(RealPointerTest, DoubleClickIsTwoPresses) {
    CBitmapListBtn row;  // a menu row
    ASSERT_TRUE(MakeButton(row, host, sources, RECT{50, 150, 170, 170}));
    struct Case {
        const char* name;
        CBitmapBtn* target;
        BOOL toggle;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {"push button", &button, FALSE, {0, 0}},
        {"toggle", &button, TRUE, {BTN_NOTIFY_TOGGLE, BTN_NOTIFY_TOGGLE}},
        {"menu row", &row, FALSE, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.target->m_bToggle = c.toggle;
        c.target->m_bChecked = FALSE;
        inside = testsupport::OnScreen(*c.target, 20, 10);
        outside = testsupport::OnScreen(*c.target, -30, 10);
        Hover(*c.target);
        host.Clear();
        testsupport::RealInput().Click().Click().Send();
        const HWND from = c.target->m_hWnd;
        EXPECT_TRUE(PumpUntil([&] {
            return host.Of(WM_BTN_PRESSED).size() >= 2 && Commands(from).size() >= c.commands.size();
        })) << "one press for each click";
        Pump();
        EXPECT_EQ(host.Of(WM_BTN_PRESSED).size(), 2u);
        EXPECT_EQ(Commands(from), c.commands);
        EXPECT_FALSE(c.target->m_bChecked) << "flipped twice";
        // A toggle consumes its releases, so only a push button is checked for a pushed state left behind.
        if (!c.toggle) {
            EXPECT_FALSE(c.target->GetState() & BST_PUSHED);
        }
    }
}

}  // namespace
