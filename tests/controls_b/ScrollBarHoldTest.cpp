// A held arrow of the skinned scroll bar: its repeats run on timers while
// the bar holds the capture. Wine sends a captured window a move from the
// real pointer whenever windows change under it, which stops the repeat as a
// pointer leaving would: these run one at a time, with the real pointer put
// where the press is.
#include <gtest/gtest.h>

#include "RealInput.h"
#include "ScrollBarFixture.h"

using namespace controltest;

namespace {

struct HeldBar : scrolltest::BarFixture {
    void PressAt(int along) {
        POINT point = {bar.IsVertical() ? 6 : along, bar.IsVertical() ? along : 6};
        bar.ClientToScreen(&point);
        SetCursorPos(point.x, point.y);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Along(along));
    }
    void TearDown() override {
        // Out of the way of the next test's windows.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        BarFixture::TearDown();
    }
};

TEST_F(HeldBar, HeldArrowRepeatsAfterHalfASecondAndPausesOffTheArrow) {
    Create(SBS_VERT);
    DWORD pressed = GetTickCount();
    PressAt(95);
    ASSERT_EQ(Codes(), std::vector<int>{SB_LINEDOWN}) << "sent at once";
    ASSERT_TRUE(PumpUntil([&] { return parent.received.size() >= 4; }, 3000));
    EXPECT_GE(parent.received[1].tick - pressed, 450u) << "first repeat after 500 ms";
    EXPECT_LT(parent.received[3].tick - parent.received[1].tick, 600u) << "then every 100 ms";
    for (int code : Codes()) EXPECT_EQ(code, SB_LINEDOWN);

    // Off the arrow: unpressed look and no more repeats while there.
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Along(50));
    EXPECT_EQ(At(94), CellColour(1, 0));
    size_t count = parent.received.size();
    PumpUntil([] { return false; }, 350);
    EXPECT_EQ(parent.received.size(), count);
    // Back on it: pressed again and repeating.
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Along(95));
    EXPECT_EQ(At(94), CellColour(1, 2));
    EXPECT_TRUE(PumpUntil([&] { return parent.received.size() > count; }, 1000));
    bar.SendMessage(WM_LBUTTONUP, 0, Along(95));
    count = parent.received.size();
    PumpUntil([] { return false; }, 250);
    EXPECT_EQ(parent.received.size(), count) << "release stops the repeat";
    EXPECT_EQ(Position(), (int)count);
}

TEST_F(HeldBar, FirstArrowStopsRepeatingAtTheMinimum) {
    Create(SBS_VERT);
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 2};
    bar.SetScrollInfo(&info, TRUE);
    PressAt(3);
    ASSERT_TRUE(PumpUntil([&] { return Position() == 0; }, 2000));
    PumpUntil([] { return false; }, 350);
    bar.SendMessage(WM_LBUTTONUP, 0, Along(3));
    EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_LINEUP})) << "nothing sent at the minimum";
}

// The real pointer and its left button on the bar.
struct RealBar : HeldBar {
    POINT OnBar(int along) const {
        return testsupport::OnScreen(bar, bar.IsVertical() ? 6 : along, bar.IsVertical() ? along : 6);
    }
    bool Sent(int code) const {
        std::vector<int> codes = Codes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

TEST_F(RealBar, LosingTheCaptureEndsTheThumbDrag) {
    Create(SBS_VERT);  // the thumb spans 13..25
    testsupport::RealInput().MoveTo(OnBar(18)).LeftDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return bar.IsDragging() != FALSE; }));
    testsupport::RealInput().MoveTo(OnBar(40)).Send();
    ASSERT_TRUE(PumpUntil([&] { return Sent(SB_THUMBTRACK); }));
    ASSERT_TRUE(testsupport::LeftUpWhileCapturedBy(parent.m_hWnd));
    EXPECT_FALSE(bar.IsDragging());
    parent.received.clear();

    // A plain move onto the second arrow only shows its hover look.
    testsupport::RealInput().MoveTo(OnBar(95)).Send();
    EXPECT_TRUE(PumpUntil([&] { return At(94) == CellColour(1, 1); }));
    EXPECT_FALSE(Sent(SB_THUMBTRACK));
}

TEST_F(RealBar, LosingTheCaptureStopsAHeldArrow) {
    Create(SBS_VERT);
    testsupport::RealInput().MoveTo(OnBar(95)).LeftDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return Codes() == std::vector<int>{SB_LINEDOWN}; }));
    ASSERT_TRUE(testsupport::LeftUpWhileCapturedBy(parent.m_hWnd));
    PumpUntil([] { return false; }, 600);  // past the first repeat
    EXPECT_EQ(Codes(), std::vector<int>{SB_LINEDOWN});
    EXPECT_NE(At(94), CellColour(1, 2)) << "no longer drawn pressed";
}

TEST_F(RealBar, EnablingOrDisablingKeepsTheSkin) {
    Create(SBS_VERT);
    for (BOOL enabled : {FALSE, TRUE}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        bar.EnableWindow(enabled);
        PumpPending();
        EXPECT_EQ(At(3), CellColour(0, 0));
        EXPECT_EQ(At(50), CellColour(3, 0));
        EXPECT_EQ(At(94), CellColour(1, 0));
    }
    // Still the skin's own hover look under the real pointer.
    testsupport::RealInput().MoveTo(OnBar(95)).Send();
    EXPECT_TRUE(PumpUntil([&] { return At(94) == CellColour(1, 1); }));
    EXPECT_EQ(At(50), CellColour(3, 0));
}

}  // namespace
