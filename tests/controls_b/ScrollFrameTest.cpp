// Skinned bars beside a list: shown and hidden with the list's own bar,
// following its position, forwarding their scrolling, relaying the list's
// notices to the dialog, and going away with the dialog exactly once.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ListBoxEx.h"
#include "Messages.h"
#include "SkinScrollWnd.h"

using namespace controltest;

namespace {

// Counts CCountedFrame destructions; SetUp resets it so each test sees only its own deletions.
int g_framesDeleted = 0;

class CCountedFrame : public CSkinScrollWnd {
public:
    ~CCountedFrame() override { ++g_framesDeleted; }
};

// WS_VSCROLL gives the list its own bar, whose showing and position the skinned bar follows.
const DWORD LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY;

struct FrameFixture : ::testing::Test {
    HBITMAP skin = MakeScrollSkin();
    // The dialog and frame are heap objects. TearDown deletes only the dialog, leaving the frame
    // to be deleted through the dialog's destruction or a detach, which g_framesDeleted checks.
    CRecordingParent* dialog = new CRecordingParent({WM_LIST_DBLCLK});
    CListBoxEx list;
    CCountedFrame* frame = new CCountedFrame;

    void SetUp() override {
        g_framesDeleted = 0;
        // The list's rectangle, 200 by 90 at 20,30, and its id 0x1012 are what the frame is
        // expected to take over.
        ASSERT_TRUE(list.Create(LIST_STYLE, CRect(20, 30, 220, 120), dialog, 0x1012));
        ASSERT_TRUE(AttachSkinScroll(list, skin, frame));
    }
    void TearDown() override {
        // Deleting the dialog first destroys its child windows, frame and list included, before
        // the skin bitmap goes.
        delete dialog;
        DeleteObject(skin);
    }
    void Fill(int count) {
        // Rows add up across calls: Fill(3) then Fill(17) leaves 20 rows.
        for (int i = 0; i < count; ++i) list.AddItem(L"row", 0);
        PaintNow(*dialog);
    }
    int BarPosition() {
        SCROLLINFO info{sizeof(info), SIF_POS};
        frame->GetVertBar().GetScrollInfo(&info, SIF_POS);
        return info.nPos;
    }
};

TEST_F(FrameFixture, WrapsTheListInTheFrameAtItsPlace) {
    EXPECT_EQ(frame->GetWindowText(), CString(L"SkinScrollBarFrame"));
    EXPECT_EQ(frame->GetParent(), dialog);
    EXPECT_EQ(frame->GetDlgCtrlID(), 0x1012);
    EXPECT_EQ(frame->GetLimit().GetWindowText(), CString(L"LIMIT"));
    // The list is reparented into the frame's LIMIT child, not into the frame itself.
    EXPECT_EQ(::GetParent(list), frame->GetLimit().m_hWnd);
    EXPECT_EQ(frame->GetBarWidth(), 13);
    CRect rect;
    frame->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(20, 30, 220, 120));
    EXPECT_FALSE(frame->GetVertBar().IsWindowVisible()) << "hidden until the list needs a bar";
}

TEST_F(FrameFixture, BarShowsAndHidesWithTheListsOwnBar) {
    Fill(3);
    EXPECT_FALSE(frame->GetVertBar().IsWindowVisible());
    Fill(17);
    // The bar appears only after pumping, so the check waits up to two seconds.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetVertBar().IsWindowVisible() != FALSE; }, 2000));
    CRect bar;
    frame->GetVertBar().GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    // The frame is 200 wide, so the 13-pixel bar starts at 200-13=187.
    EXPECT_EQ(bar, CRect(187, 0, 200, 90)) << "one cell wide at the frame's right edge";
    CRect limit;
    frame->GetLimit().GetWindowRect(&limit);
    frame->ScreenToClient(&limit);
    EXPECT_EQ(limit, CRect(0, 0, 187, 90)) << "the list's own bar is clipped away";
    // What shows at the right edge is the skin, not the system's bar.
    PaintNow(*dialog);
    EXPECT_EQ(PixelAt(frame->GetVertBar(), 6, 5), CellColour(0, 0));
    EXPECT_EQ(PixelAt(frame->GetVertBar(), 6, 60), CellColour(3, 0));

    // Emptying the list and refilling it with two rows makes its own bar go, so the skinned one
    // must hide too.
    list.ResetContent();
    Fill(2);
    EXPECT_TRUE(PumpUntil([&] { return !frame->GetVertBar().IsWindowVisible(); }, 2000));
}

TEST_F(FrameFixture, ThumbFollowsTheListAndTheBarScrollsIt) {
    Fill(20);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetVertBar().IsWindowVisible() != FALSE; }, 2000));
    EXPECT_TRUE(PumpUntil([&] { return BarPosition() == 0; }, 1000));
    list.SetTopIndex(10);
    EXPECT_TRUE(PumpUntil([&] { return BarPosition() == 10; }, 1500)) << "within the 500 ms follow-up";

    // The second arrow scrolls the list one row down and shows the new position.
    CSkinScrollBar& bar = frame->GetVertBar();
    // y=85 on a 90-pixel bar lies inside the second arrow, 77..89.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 85));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 85));
    EXPECT_EQ(list.GetTopIndex(), 11);
    EXPECT_EQ(BarPosition(), 11);
    // A drag moves the list to the released position (Wine's list box
    // follows tracking by its own bar's track position, so only the end is checked).
    CRect thumb = bar.GetPartRect(SKINSCROLL_THUMB);
    // The press is just inside the thumb and the drag goes to the bar's top, so the release
    // position is 0.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, thumb.top + 1));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 0));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 0));
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(BarPosition(), 0);
}

TEST_F(FrameFixture, ListDoubleClickReachesTheDialogAsPostedMessage) {
    Fill(4);
    // A click followed by a double click at 40,20.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 20));
    ASSERT_TRUE(PumpUntil([&] { return !dialog->Of(WM_LIST_DBLCLK).empty(); }, 2000));
    // Pumping once more after the first notice lets a duplicate show up before the count of
    // exactly one is checked.
    PumpPending();
    auto notices = dialog->Of(WM_LIST_DBLCLK);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].posted);
    // The lParam equals MAKELPARAM(40, 20), the double-click point (0x28, 0x14).
    EXPECT_EQ(notices[0].wParam, 1u);
    EXPECT_EQ(notices[0].lParam, 0x00140028);
}

TEST_F(FrameFixture, DestroyingTheDialogDeletesTheFrameOnce) {
    Fill(20);
    HWND frameWindow = frame->m_hWnd;
    // Destroying the dialog's window alone must destroy the frame and list windows and delete the
    // frame object exactly once.
    dialog->DestroyWindow();
    PumpPending();
    EXPECT_FALSE(IsWindow(frameWindow));
    EXPECT_FALSE(list.IsWindow());
    EXPECT_EQ(g_framesDeleted, 1);
}

TEST_F(FrameFixture, DetachGivesTheListBack) {
    Fill(20);
    PumpPending();
    // Detaching deletes the frame and puts the list back in the dialog at its first rectangle,
    // with user data still 0.
    EXPECT_TRUE(DetachSkinScroll(list));
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(::GetParent(list), dialog->m_hWnd);
    CRect rect;
    list.GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(20, 30, 220, 120));
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_USERDATA), 0);
    // Not wrapped any more: left alone.
    EXPECT_TRUE(DetachSkinScroll(list));
    EXPECT_EQ(g_framesDeleted, 1);
    EXPECT_EQ(::GetParent(list), dialog->m_hWnd);
}

// Each wrapped list reaches its own frame, whatever the lists keep as user data.
TEST_F(FrameFixture, TwoFramesNeverMix) {
    CListBoxEx other;
    ASSERT_TRUE(other.Create(LIST_STYLE, CRect(20, 150, 220, 250), dialog, 0x1013));
    CSkinScrollWnd* otherFrame = new CSkinScrollWnd;
    ASSERT_TRUE(AttachSkinScroll(other, skin, otherFrame));
    // None of the four windows' GWLP_USERDATA is used, so the frames must find their lists some
    // other way.
    for (HWND window : {list.m_hWnd, frame->GetLimit().m_hWnd, other.m_hWnd, otherFrame->GetLimit().m_hWnd})
        EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0) << "user data stays free";
    // A slot holding what would be the other frame does not lead the list there.
    SetWindowLongPtrW(list, GWLP_USERDATA, (LONG_PTR)otherFrame);
    list.ShowWindow(SW_HIDE);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(otherFrame->IsWindowVisible());
    list.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_HIDE);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_FALSE(otherFrame->IsWindowVisible());
}

TEST_F(FrameFixture, MovingTheListMovesTheFrame) {
    Fill(20);
    PumpPending();
    // Moving the list to 40,50 at 150 by 60 moves the frame to 40,50,190,110, keeps the list at
    // the frame's origin, and puts the bar at 150-13=137.
    list.MoveWindow(40, 50, 150, 60);
    PumpPending();
    CRect rect;
    frame->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(40, 50, 190, 110));
    CRect inner;
    list.GetWindowRect(&inner);
    frame->ScreenToClient(&inner);
    EXPECT_EQ(inner.TopLeft(), CPoint(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetVertBar().IsWindowVisible() != FALSE; }, 2000));
    CRect bar;
    frame->GetVertBar().GetWindowRect(&bar);
    frame->ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(137, 0, 150, 60));
}

}  // namespace

namespace {

TEST_F(FrameFixture, HidingAndShowingTheListTakesTheFrameAlong) {
    Fill(20);
    ASSERT_TRUE(frame->IsWindowVisible());
    // Hiding the list must hide its frame, and showing the list must show the frame again.
    list.ShowWindow(SW_HIDE);
    EXPECT_FALSE(frame->IsWindowVisible());
    list.ShowWindow(SW_SHOW);
    EXPECT_TRUE(frame->IsWindowVisible());
}

// A list with both bars: the skinned bars meet in the corner box of
// column 8, row 0, at the frame's bottom-right.
TEST_F(FrameFixture, BothBarsShowTheCornerBox) {
    CListBoxEx wide;
    // WS_HSCROLL plus an extent of 1000, well past the 200-pixel width, gives the list both its
    // own bars.
    ASSERT_TRUE(wide.Create(LIST_STYLE | WS_HSCROLL, CRect(20, 150, 220, 250), dialog, 0x1013));
    CSkinScrollWnd* wideFrame = new CSkinScrollWnd;
    ASSERT_TRUE(AttachSkinScroll(wide, skin, wideFrame));
    for (int i = 0; i < 20; ++i) wide.AddItem(L"row", 0);
    wide.SendMessage(LB_SETHORIZONTALEXTENT, 1000);
    PaintNow(*dialog);
    ASSERT_TRUE(PumpUntil(
        [&] { return wideFrame->GetVertBar().IsWindowVisible() && wideFrame->GetHorzBar().IsWindowVisible(); }, 2000));
    // GetCorner is 2 with both bars visible and 0 once only one remains.
    EXPECT_EQ(wideFrame->GetCorner(), 2);
    CRect horizontal;
    wideFrame->GetHorzBar().GetWindowRect(&horizontal);
    wideFrame->ScreenToClient(&horizontal);
    // The frame is 100 high, so the horizontal bar sits at 87..100 and stops at 187, where the
    // vertical bar begins.
    EXPECT_EQ(horizontal, CRect(0, 87, 187, 100)) << "one cell high along the bottom, short of the corner";
    PaintNow(*dialog);
    // 193,93 lies inside the corner box at 187..200 by 87..100.
    EXPECT_EQ(PixelAt(*wideFrame, 193, 93), CellColour(8, 0));

    // The horizontal extent gone: one bar, no corner.
    wide.SendMessage(LB_SETHORIZONTALEXTENT, 0);
    PaintNow(*dialog);
    EXPECT_TRUE(PumpUntil([&] { return !wideFrame->GetHorzBar().IsWindowVisible(); }, 2000));
    EXPECT_EQ(wideFrame->GetCorner(), 0);
}

}  // namespace
