// The skinned scroll bar: geometry, its looks from the skin cells, the
// notifications of presses, repeats and drags.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ScrollBarFixture.h"
#include "SkinScrollBar.h"

using namespace controltest;
using scrolltest::BarFixture;

namespace {

// Inputs are the cell size, bar length, range, page and position. Outputs are the arrow length,
// the track between the arrows, and the thumb's start and length.
struct LayoutCase {
    const char* name;
    int cell, length, minimum, maximum, page, position;
    int arrow, track, thumbStart, thumbLength;
};

class SkinScrollLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SkinScrollLayout, PartsAlongTheBar) {
    const LayoutCase& c = GetParam();
    tagSKINSCROLL_LAYOUT layout = ComputeSkinScrollLayout(c.cell, c.length, c.minimum, c.maximum, c.page, c.position);
    EXPECT_EQ(layout.nArrow, c.arrow);
    EXPECT_EQ(layout.nTrack, c.track);
    EXPECT_EQ(layout.nThumbStart, c.thumbStart);
    EXPECT_EQ(layout.nThumbLength, c.thumbLength);
}

// With cell 13 and length 100, each arrow is 13 and the track is 100-26=74. The thumb starts at
// 13+pos*(track-thumb)/(items-page): at pos 90 that is 13+90*62/90=75, and at pos 25 with page 50
// it is 13+25*37/50=31. A track under 12 gets no thumb. A bar shorter than two cells splits its
// length, 21/2=10 per arrow. When the page covers every item, the thumb fills the track.
INSTANTIATE_TEST_SUITE_P(Cases, SkinScrollLayout,
                         ::testing::Values(
                             // 10 x 74 / 100 = 7, raised to the 12-pixel minimum.
                             LayoutCase{"SmallPageRaisedToMinimum", 13, 100, 0, 99, 10, 0, 13, 74, 13, 12},
                             LayoutCase{"LastPosition", 13, 100, 0, 99, 10, 90, 13, 74, 75, 12},
                             LayoutCase{"HalfPage", 13, 100, 0, 99, 50, 25, 13, 74, 31, 37},
                             LayoutCase{"TrackOfElevenHasNoThumb", 13, 37, 0, 99, 10, 0, 13, 11, 13, 0},
                             LayoutCase{"TrackOfTwelveHasThumb", 13, 38, 0, 99, 10, 0, 13, 12, 13, 12},
                             LayoutCase{"NoTrackSplitsBetweenArrows", 13, 21, 0, 99, 10, 0, 10, 0, 10, 0},
                             LayoutCase{"EmptyRangeCentresNothing", 13, 100, 0, 9, 10, 0, 13, 74, 50, 0},
                             // Ranges an owner may set that would divide by zero or overflow the track.
                             LayoutCase{"MaximumBelowMinimum", 13, 100, 5, 3, 2, 0, 13, 74, 13, 0},
                             LayoutCase{"PageLargerThanItems", 13, 100, 0, 5, 10, 0, 13, 74, 13, 74}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// `columnBase` is the first skin column of the orientation: 0 for vertical, 4 for horizontal.
struct LookCase {
    DWORD orientation;
    int columnBase;
    UINT message;
};

class SkinScrollLooks : public BarFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SkinScrollLooks, PartsComeFromTheirCellsAndOneCellWide) {
    const LookCase& c = GetParam();
    Create(c.orientation);
    CRect client;
    bar.GetClientRect(&client);
    // Across the bar the client is exactly one cell, 13 pixels, whatever thickness the create
    // rectangle gave.
    EXPECT_EQ(c.orientation == SBS_VERT ? client.Width() : client.Height(), 13);
    EXPECT_EQ(At(6), CellColour(c.columnBase + 0, 0));
    EXPECT_EQ(At(94), CellColour(c.columnBase + 1, 0));
    // Thumb 13..25: its cell's first six pixels, then its last six.
    EXPECT_EQ(At(13), ThumbHeadColour(0));
    EXPECT_EQ(At(18), ThumbHeadColour(0));
    EXPECT_EQ(At(19), ThumbTailColour(0));
    EXPECT_EQ(At(24), ThumbTailColour(0));
    EXPECT_EQ(At(25), CellColour(c.columnBase + 3, 0));
    EXPECT_EQ(At(60), CellColour(c.columnBase + 3, 0));
    // A longer thumb (13..50) tiles the cell's middle between the ends.
    SCROLLINFO half{sizeof(half), SIF_PAGE, 0, 0, 50, 0};
    bar.SetScrollInfo(&half, TRUE);
    EXPECT_EQ(At(18), ThumbHeadColour(0));
    // Column base+2 is the thumb's middle, tiled between its head and tail.
    for (int along : {19, 30, 43}) EXPECT_EQ(At(along), CellColour(c.columnBase + 2, 0)) << along;
    EXPECT_EQ(At(44), ThumbTailColour(0));
    EXPECT_EQ(At(49), ThumbTailColour(0));
    EXPECT_EQ(At(50), CellColour(c.columnBase + 3, 0));

    // The notification goes with the bar's orientation; a pressed arrow shows row 2.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Along(95));
    EXPECT_EQ(At(94), CellColour(c.columnBase + 1, 2));
    ASSERT_FALSE(parent.received.empty());
    EXPECT_EQ(parent.received[0].message, c.message);
    // The notification's lParam carries the bar's own window.
    EXPECT_EQ((HWND)parent.received[0].lParam, bar.m_hWnd);
    bar.SendMessage(WM_LBUTTONUP, 0, Along(95));
    EXPECT_EQ(At(94), CellColour(c.columnBase + 1, 0));
}

INSTANTIATE_TEST_SUITE_P(Orientations, SkinScrollLooks,
                         ::testing::Values(LookCase{SBS_VERT, 0, WM_VSCROLL}, LookCase{SBS_HORZ, 4, WM_HSCROLL}));

// At position 0 the thumb spans 13..24 and the second arrow 87..99. Points outside 0..99 hit
// nothing.
TEST_F(BarFixture, HitTestFollowsTheThumb) {
    Create(SBS_VERT);
    struct {
        int along, part;
    } cases[] = {{-1, SKINSCROLL_NONE},        {0, SKINSCROLL_FIRST_ARROW},   {12, SKINSCROLL_FIRST_ARROW},
                 {13, SKINSCROLL_THUMB},       {24, SKINSCROLL_THUMB},        {25, SKINSCROLL_TRACK_AFTER},
                 {86, SKINSCROLL_TRACK_AFTER}, {87, SKINSCROLL_SECOND_ARROW}, {99, SKINSCROLL_SECOND_ARROW},
                 {100, SKINSCROLL_NONE}};
    for (auto& c : cases) EXPECT_EQ(bar.HitTest(c.along), c.part) << c.along;
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 45};
    bar.SetScrollInfo(&info, TRUE);
    // 13 + 45 x 62 / 90 = 44.
    EXPECT_EQ(bar.HitTest(43), SKINSCROLL_TRACK_BEFORE);
    EXPECT_EQ(bar.HitTest(44), SKINSCROLL_THUMB);
    // The thumb keeps its 12-pixel minimum length, 44..55, across the full 13-pixel width.
    EXPECT_EQ(bar.GetPartRect(SKINSCROLL_THUMB), CRect(0, 44, 13, 56));
    EXPECT_EQ(At(44), ThumbHeadColour(0));
}

TEST_F(BarFixture, ScrollInfoIsStoredUnclampedAndAnswered) {
    Create(SBS_VERT);
    // The position 77 lies past the range 3..40 and the page is larger than the items. The bar
    // hands both back as set, and nTrackPos is -1 with no drag running.
    SCROLLINFO set{sizeof(set), SIF_RANGE | SIF_PAGE | SIF_POS, 3, 40, 50, 77};
    bar.SetScrollInfo(&set, TRUE);
    SCROLLINFO got{sizeof(got), SIF_ALL};
    ASSERT_TRUE(bar.GetScrollInfo(&got));
    EXPECT_EQ(got.nMin, 3);
    EXPECT_EQ(got.nMax, 40);
    EXPECT_EQ(got.nPage, 50u);
    EXPECT_EQ(got.nPos, 77);
    EXPECT_EQ(got.nTrackPos, -1);
}

TEST_F(BarFixture, DragSendsTrackOnlyOnChangeAndPositionOnce) {
    Create(SBS_VERT);
    // 15 lies inside the thumb (13..24), which starts a drag.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Along(15));
    EXPECT_TRUE(parent.received.empty()) << "a press on the thumb sends nothing";
    EXPECT_TRUE(bar.IsDragging());
    // Moves to where the pointer already is send nothing. 16 gives 1*90/62=1 and 17 gives
    // 2*90/62=2. 200 is held at the top position, 90.
    for (int along : {15, 16, 16, 17, 17, 200}) bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Along(along));
    EXPECT_EQ(At(13 + 90 * 62 / 90), ThumbHeadColour(1)) << "the dragged thumb shows row 1";
    bar.SendMessage(WM_LBUTTONUP, 0, Along(200));
    std::vector<std::pair<int, int>> sent;
    for (const Received& r : parent.received) sent.push_back({LOWORD(r.wParam), (short)HIWORD(r.wParam)});
    // One pixel of travel is 90 / 62 positions; the far move is held at the range.
    std::vector<std::pair<int, int>> expected = {
        {SB_THUMBTRACK, 1}, {SB_THUMBTRACK, 2}, {SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(bar.IsDragging());
    // The bar reaches 90 only through the fixture's handling of SB_THUMBPOSITION; track notices
    // are ignored there.
    EXPECT_EQ(Position(), 90);
    EXPECT_EQ(At(75), ThumbHeadColour(0));
    EXPECT_EQ(At(20), CellColour(3, 0)) << "the old thumb place shows the track";
}

// A double click on the arrow and one on the track must both be ignored, with no notice and no
// position change.
TEST_F(BarFixture, DoubleClickDoesNothing) {
    Create(SBS_VERT);
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Along(95));
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Along(50));
    PumpPending();
    EXPECT_TRUE(parent.received.empty());
    EXPECT_EQ(Position(), 0);
}

// Row 1 is the hover look. Moving onto the thumb clears the arrow's hover, and WM_MOUSELEAVE
// clears the last one.
TEST_F(BarFixture, HoverShowsRowOneOnArrowsAndThumbOnly) {
    Create(SBS_VERT);
    bar.SendMessage(WM_MOUSEMOVE, 0, Along(5));
    EXPECT_EQ(At(5), CellColour(0, 1));
    bar.SendMessage(WM_MOUSEMOVE, 0, Along(15));
    EXPECT_EQ(At(5), CellColour(0, 0));
    EXPECT_EQ(At(14), ThumbHeadColour(1));
    bar.SendMessage(WM_MOUSEMOVE, 0, Along(50));
    EXPECT_EQ(At(14), ThumbHeadColour(0));
    EXPECT_EQ(At(50), CellColour(3, 0)) << "the track has no hover look";
    bar.SendMessage(WM_MOUSEMOVE, 0, Along(95));
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(At(95), CellColour(1, 0));
}

// No SetBitmap here. A press and release on the arrow must leave the bar's pixels as they were
// before.
TEST_F(BarFixture, WithoutSkinNothingIsDrawn) {
    ASSERT_TRUE(
        bar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(10, 10, 23, 110), &parent, 101));
    PaintNow(parent);
    COLORREF before = PixelAt(bar, 6, 50);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 95));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 95));
    PaintNow(bar);
    EXPECT_EQ(PixelAt(bar, 6, 50), before);
}

}  // namespace
