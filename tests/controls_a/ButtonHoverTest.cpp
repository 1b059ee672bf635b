// Hover tracking needs the host to be the active window, so these run alone.
#include <gtest/gtest.h>

#include "BitmapBtn.h"
#include "ButtonFixture.h"
#include "ControlsTestUtil.h"
#include "Messages.h"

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
    // Another window of the thread takes the capture: the hover capture is given up.
    host.SetCapture();
    EXPECT_NE(GetCapture(), button.m_hWnd);
}

TEST_F(HoverTest, PressAfterHoverStillClicks) {
    button.SendMessage(WM_MOUSEMOVE, 0, kInside);
    ASSERT_EQ(GetCapture(), button.m_hWnd);
    host.Clear();
    Click();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{0});
}

}  // namespace
