// The slider under the real pointer (one test at a time: the pointer and the
// active window belong to the whole display).
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "Messages.h"
#include "PngHSliderBar.h"
#include "RealInput.h"

using namespace ctltest;

namespace {

// Range 0..4 over 200 pixels, no thumb images.
struct SliderInputTest : ::testing::Test {
    HostWindow host;
    CPngHSliderBar slider;
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(slider.Create(RECT{30, 40, 230, 60}, 77, &host));
        slider.SetRange(0, 4);
        ASSERT_TRUE(host.Activate());
        Pump();
    }
    void TearDown() override { testsupport::ParkPointer(); }
    void MoveTo(int x) { testsupport::RealInput().MoveTo(slider, x, 10).Send(); }
};

TEST_F(SliderInputTest, LosingTheCaptureEndsTheDrag) {
    MoveTo(5);
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == slider.m_hWnd; })) << "the hover takes the capture";
    testsupport::RealInput().LeftDown().Send();
    ASSERT_TRUE(PumpUntil([&] { return slider.m_bDragging != FALSE; }));
    MoveTo(150);
    ASSERT_TRUE(PumpUntil([&] { return !host.Of(WM_SLIDER_POS).empty(); })) << "dragging reports";

    // Another window takes the capture mid-drag; the button goes up there.
    ASSERT_TRUE(testsupport::LeftUpWhileCapturedBy(host.m_hWnd));
    Pump();
    host.Clear();

    // A plain move over the slider hovers again but reports nothing.
    MoveTo(60);
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == slider.m_hWnd; }));
    Pump();
    EXPECT_FALSE(slider.m_bDragging);
    EXPECT_TRUE(host.Of(WM_SLIDER_POS).empty());
}

}  // namespace
