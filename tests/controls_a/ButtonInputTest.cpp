// Skinned button input: clicks, toggles, right presses, keys, auto-repeat and hover capture.
#include <gtest/gtest.h>

#include "BitmapBtn.h"
#include "ButtonFixture.h"
#include "ControlsTestUtil.h"
#include "Messages.h"

using namespace ctltest;

namespace {

using InputTest = ButtonInHost;

TEST_F(InputTest, ClickNotifiesByModeAndEveryPressIsPosted) {
    struct ClickCase {
        BOOL toggle;
        std::vector<WPARAM> commands;
        BOOL checkedAfter;
    };
    const ClickCase cases[] = {
        {FALSE, {0}, FALSE},                 // the ordinary click, id 0 and BN_CLICKED
        {TRUE, {BTN_NOTIFY_TOGGLE}, TRUE},   // only the toggle notice
        {TRUE, {BTN_NOTIFY_TOGGLE}, FALSE},  // and back
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.toggle ? "toggle" : "push");
        host.Clear();
        button.m_bToggle = c.toggle;
        Click();
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(button.m_bChecked, c.checkedAfter);
        ASSERT_EQ(host.Of(WM_BTN_PRESSED).size(), 1u);
        EXPECT_EQ(host.Of(WM_BTN_PRESSED)[0].wParam, 0u);
        EXPECT_EQ(host.Of(WM_BTN_PRESSED)[0].lParam, 0);
        // Moving away gives up the press's capture before the next round.
        button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-30, -30));
    }
}

TEST_F(InputTest, RightPressSendsTheControlIdWithRClick) {
    for (int id : {0, 7}) {
        host.Clear();
        button.SetDlgCtrlID(id);
        button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, kInside);
        EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(id, BTN_NOTIFY_RCLICK)});
    }
    EXPECT_EQ(MAKEWPARAM(0, BTN_NOTIFY_RCLICK), 0x00FF0000u);
}

TEST_F(InputTest, KeysNeverClick) {
    button.SetFocus();
    for (WPARAM key : {VK_SPACE, VK_RETURN}) {
        button.SendMessage(WM_KEYDOWN, key, 0);
        button.SendMessage(WM_CHAR, key == VK_SPACE ? L' ' : L'\r', 0);
        button.SendMessage(WM_KEYUP, key, 0xC0000001);
    }
    Pump();
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
}

TEST_F(InputTest, AutoRepeatPostsWhileHeld) {
    button.m_bAutoRepeat = 1;
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, kInside);
    std::vector<DWORD> times;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (size_t k = times.size(); k < host.Of(WM_COMMAND).size(); ++k) times.push_back(GetTickCount());
            return times.size() >= 3;
        },
        3000));
    for (WPARAM command : Commands()) EXPECT_EQ(command, BTN_NOTIFY_REPEAT);
    EXPECT_GE(times[2] - times[0], 150u);  // about one tick per 100 ms
    button.SendMessage(WM_LBUTTONUP, 0, kInside);
    EXPECT_FALSE(KillTimer(button, BTN_REPEAT_TIMER));  // the release stopped it

    // Without auto-repeat a press starts no timer at all.
    button.m_bAutoRepeat = 0;
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, kInside);
    EXPECT_FALSE(KillTimer(button, BTN_REPEAT_TIMER));
    button.SendMessage(WM_LBUTTONUP, 0, kInside);
}

}  // namespace
