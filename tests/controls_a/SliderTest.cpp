// The image slider: values under the mouse, drag reports, painting and range changes.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "Messages.h"
#include "PngHSliderBar.h"

using namespace ctltest;

namespace {

// Each image gets its own solid colour, so one pixel read from the painted slider shows which
// image drew it.
const COLORREF kBar = RGB(10, 20, 30), kFill = RGB(40, 50, 60);
const COLORREF kThumb = RGB(200, 0, 0), kThumbDisabled = RGB(0, 200, 0), kThumbHover = RGB(0, 0, 200);
const UINT kId = 77;

// Range 0..4 over 200 pixels starting at owner x 30, thumb 10 wide: span 190, step 47.5.
struct SliderTest : ::testing::Test {
    HostWindow host;
    CBitmap bar, fill, thumb, thumbDisabled, thumbHover;
    CPngHSliderBar slider;
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        MakeSolid(bar, 300, 100, kBar);
        MakeSolid(fill, 300, 100, kFill);
        MakeSolid(thumb, 10, 8, kThumb);
        MakeSolid(thumbDisabled, 10, 8, kThumbDisabled);
        MakeSolid(thumbHover, 10, 8, kThumbHover);
        ASSERT_TRUE(slider.Create(RECT{30, 40, 230, 60}, kId, &host));
        // Read before SetRange: after Create the maximum is 10, and SetRange below replaces it.
        EXPECT_EQ(slider.m_nMax, 10);
        // The bar and fill images are cut at the slider's own rectangle in owner coordinates, the
        // same rectangle it was created with.
        slider.SetBarImages(&bar, &fill, 30, 40, 230, 60);
        slider.SetRange(0, 4);
        Pump();
        // Messages from creation and set-up are dropped, so Reports sees only what each test
        // causes.
        host.Clear();
    }
    // Pumps first so posted notices arrive, checks that every WM_SLIDER_POS carries the control id
    // in lParam, collects the values from wParam and clears the record so the next call starts
    // empty.
    std::vector<WPARAM> Reports() {
        Pump();
        std::vector<WPARAM> values;
        for (const HostWindow::Record& r : host.Of(WM_SLIDER_POS)) {
            EXPECT_EQ(r.lParam, (LPARAM)kId);
            values.push_back(r.wParam);
        }
        host.Clear();
        return values;
    }
};

TEST_F(SliderTest, ReleaseReportsTheValueUnderTheMouse) {
    slider.SetThumbImages(&thumb, nullptr, nullptr);
    struct ValueCase {
        int x;
        WPARAM value;
    };
    // The value is (x minus half a thumb) divided by the step of 47.5, rounded to the nearest
    // value and clamped to the range; for example x 119 gives e 114, 114 / 47.5 = 2.4, which
    // rounds to 2.
    const ValueCase cases[] = {
        {119, 2},           // e 114, v 2.4
        {129, 3},           // e 124, v 2.61
        {9, 0},             // e below half a thumb: the minimum
        {10, 0},  {34, 1},  // e 29, v 0.61
        {195, 4},           // e 190 = span
        {196, 4},           // beyond the span: the maximum
        {-50, 0},
    };
    for (const ValueCase& c : cases) {
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, 5));
        EXPECT_EQ(Reports(), std::vector<WPARAM>{c.value}) << c.x;
    }
    // Another minimum moves every value.
    slider.SetRange(2, 6);
    // Range 2..6 still has four steps, so the step stays 47.5: x 119 is offset 2.4, which rounds
    // to 2 and adds to the minimum to give 4.
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(119, 5));
    EXPECT_EQ(Reports(), std::vector<WPARAM>{4});
}

TEST_F(SliderTest, DragReportsOnlyNewValuesAndTheReleaseAlways) {
    slider.SetThumbImages(&thumb, nullptr, nullptr);
    // With the position already 2, a move that lands on value 2 must report nothing.
    slider.m_nPos = 2;
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(119, 5));
    EXPECT_EQ(GetCapture(), slider.m_hWnd);
    // The first move lands on the current value, so no notice is expected.
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(119, 5));
    EXPECT_TRUE(Reports().empty());
    // x 129 rounds to 3, which differs from m_nPos 2 and is reported.
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(129, 5));
    EXPECT_EQ(Reports(), std::vector<WPARAM>{3});
    slider.m_nPos = 3;  // the owner takes it
    // x 130 still maps to 3, which now equals m_nPos, so the move is silent; the comparison is
    // against m_nPos, not against the last report.
    slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 5));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(slider.m_bThumbHovered);  // forced on while dragging
    // The release reports its value even though it equals the position, then ends the drag and
    // releases the capture.
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 5));
    EXPECT_EQ(Reports(), std::vector<WPARAM>{3});
    EXPECT_FALSE(slider.m_bDragging);
    EXPECT_NE(GetCapture(), slider.m_hWnd);
}

TEST_F(SliderTest, PaintsBarFillAndTheThumbOfTheState) {
    // The thumb's left edge is pos × step = 2 × 47.5 = 95; the fill runs to the thumb's middle, 95
    // + 5 = 100.
    slider.m_nPos = 2;  // thumb at 95..104, fill 100 wide
    auto shown = [&] {
        slider.Invalidate();
        slider.UpdateWindow();
        return ReadWindow(slider);
    };
    struct ThumbCase {
        const char* name;
        bool withDisabled;
        BOOL enabled;
        BOOL hovered;
        COLORREF thumb;
    };
    const ThumbCase cases[] = {
        {"normal", true, TRUE, FALSE, kThumb},
        {"hovered", true, TRUE, TRUE, kThumbHover},
        {"disabled", true, FALSE, TRUE, kThumbDisabled},
        {"disabled without its image", false, FALSE, FALSE, kThumb},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new slider, because here the thumb images are given before Create.
        CPngHSliderBar fresh;
        fresh.SetThumbImages(&thumb, c.withDisabled ? &thumbDisabled : nullptr, &thumbHover);
        ASSERT_TRUE(fresh.Create(RECT{30, 70, 230, 90}, kId, &host));
        fresh.SetBarImages(&bar, &fill, 0, 0, 200, 20);
        fresh.SetRange(0, 4);
        fresh.m_nPos = 2;
        // In the disabled case hovered is TRUE, and the disabled image is still expected to win;
        // with no disabled image the normal thumb is drawn.
        fresh.EnableWindow(c.enabled);
        fresh.m_bThumbHovered = c.hovered;
        fresh.Invalidate();
        fresh.UpdateWindow();
        Pixels pixels = ReadWindow(fresh);
        EXPECT_EQ(pixels.At(95, 0), c.thumb);  // thumbs given: at the top
        EXPECT_EQ(pixels.At(104, 7), c.thumb);
        // The fill ends at column 99 and the bar starts at 100, the thumb's middle.
        EXPECT_EQ(pixels.At(99, 15), kFill);
        EXPECT_EQ(pixels.At(100, 15), kBar);
        EXPECT_EQ(pixels.At(105, 3), kBar);
    }
    // Position 0: only half a thumb of fill.
    slider.SetThumbImages(&thumb, nullptr, nullptr);
    // At position 0 the thumb starts at x 0, so the fill covers only the columns 0..4 under the
    // thumb's left half.
    slider.m_nPos = 0;
    Pixels pixels = shown();
    EXPECT_EQ(pixels.At(4, 15), kFill);
    EXPECT_EQ(pixels.At(5, 15), kBar);
    EXPECT_EQ(pixels.At(0, 0), kThumb);
}

TEST_F(SliderTest, RangeChangeClampsThePositionAndRepaintsOnlyWhenItChanged) {
    struct RangeCase {
        int pos, minimum, maximum, expected;
        bool repaint;
    };
    const RangeCase cases[] = {
        {9, 0, 3, 3, true},
        {2, 0, 3, 2, false},
        {-1, 0, 3, 0, false},
        {1, 2, 5, 2, true},
    };
    for (const RangeCase& c : cases) {
        slider.m_nPos = c.pos;
        // Clears any pending update, so GetUpdateRect afterwards shows only an invalidation made
        // by SetRange.
        slider.ValidateRect(nullptr);
        slider.SetRange(c.minimum, c.maximum);
        // For example, 9 in 0..3 is clamped to 3, and 1 in 2..5 is raised to 2.
        EXPECT_EQ(slider.m_nPos, c.expected);
        EXPECT_EQ(GetUpdateRect(slider, nullptr, FALSE) != FALSE, c.repaint);
    }
}

TEST_F(SliderTest, EnableFollowsTheWindow) {
    slider.EnableWindow(FALSE);
    // m_bEnabled follows the window's enabled state in both directions.
    EXPECT_FALSE(slider.m_bEnabled);
    slider.EnableWindow(TRUE);
    EXPECT_TRUE(slider.m_bEnabled);
}

TEST_F(SliderTest, EmptyRangeGivesItsOnlyValue) {
    slider.SetThumbImages(&thumb, nullptr, nullptr);
    // With a minimum equal to the maximum there are no steps to divide the span into.
    slider.SetRange(3, 3);
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(119, 5));
    EXPECT_EQ(Reports(), std::vector<WPARAM>{3});
    // The thumb stays at the left edge, and any release reports the single value 3.
    EXPECT_EQ(slider.ThumbX(), 0);
}

}  // namespace
