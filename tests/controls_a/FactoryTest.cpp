// Creating buttons and sliders from a layout document, and radio groups.
#include <gtest/gtest.h>

#include "ButtonFixture.h"
#include "ControlsTestUtil.h"
#include "SkinFactory.h"
#include "SkinLookup.h"

using namespace ctltest;

namespace {

// Each value reads kind, x, y, width, height, tooltip, toggle; PLAY at 100,40 sized 30 x 20 gives
// the rectangle 100,40,130,60 used below.
const wchar_t kLayout[] = L"<Buttons><MAIN>"
                          L"<PLAY>btn,100,40,30,20,Play tip,TRUE</PLAY>"
                          L"<STOP>btn,10,10,40,16,Stop tip,FALSE</STOP>"
                          L"</MAIN><LIGHT><BRIGHT>bar,20,150,200,20,,x</BRIGHT></LIGHT></Buttons>";
// GLOBAL/SIZE 19 is the font height used when none is given; the MAIN entries supply the captions.
const wchar_t kStrings[] =
    L"<Strings><GLOBAL><SIZE>19</SIZE></GLOBAL><MAIN><PLAY>Play</PLAY><STOP>Stop</STOP></MAIN></Strings>";

struct FactoryTest : ::testing::Test {
    HostWindow host;
    SkinSources sources;
    CXmlDoc layoutDoc;
    // The process's own language and layout documents, as the settings library names them.
    CXmlDoc processStrings, processButtons;
    tagSKIN_LAYOUT layout{};
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        LoadDoc(layoutDoc, kLayout);
        LoadDoc(processStrings, kStrings);
        // TearDown sets an empty host again, so these documents do not reach other tests.
        SetSkinButtonHost({FALSE, &processStrings, L"", &processButtons});
        layout = {
            &sources.looks[0], nullptr, &sources.looks[1], &sources.looks[2], &sources.looks[3], 0, &layoutDoc, 0, 0};
    }
    void TearDown() override { SetSkinButtonHost({}); }
    // The window's rectangle in the host's client coordinates, which is how the layout places it.
    RECT PlaceOf(const CWnd& wnd) const {
        RECT rect;
        wnd.GetWindowRect(&rect);
        host.ScreenToClient(&rect);
        return rect;
    }
};

TEST_F(FactoryTest, PlacesAndCutsByTheLayout) {
    // With offset 5,7 the button moves to 105,47; with the cut flag set its pixels come from 5,7,
    // the offset alone, and without it from 105,47.
    struct PlaceCase {
        BYTE cutAtOrigin;
        int dx, dy;
        RECT place;
        POINT cut;
    };
    const PlaceCase cases[] = {
        {0, 0, 0, {100, 40, 130, 60}, {100, 40}},
        {1, 5, 7, {105, 47, 135, 67}, {5, 7}},
        {0, 5, 7, {105, 47, 135, 67}, {105, 47}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.cutAtOrigin << " " << c.dx << "," << c.dy);
        layout.bCutAtOrigin = c.cutAtOrigin;
        layout.nOffsetX = c.dx;
        layout.nOffsetY = c.dy;
        CBitmapBtn button;
        CreateSkinButton(layout, &button, L"MAIN", L"PLAY", &host, 0, 1, 0, -1);
        ASSERT_TRUE(button.IsWindow());
        EXPECT_EQ(CRect(PlaceOf(button)), CRect(c.place));
        EXPECT_EQ(button.GetDlgCtrlID(), 0);
        for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
            Pixels image = ReadBitmap(button.m_bmpFirst[look]);
            ASSERT_EQ(image.width, 30);
            ASSERT_EQ(image.height, 20);
            // Matching the first and last corners against the source at the cut origin and +29,+19
            // shows a 30 x 20 cut for every look.
            EXPECT_EQ(image.At(0, 0), SourcePixel(c.cut.x, c.cut.y, kTags[look]));
            EXPECT_EQ(image.At(29, 19), SourcePixel(c.cut.x + 29, c.cut.y + 19, kTags[look]));
        }
    }
}

TEST_F(FactoryTest, ToggleTooltipCaptionAndAlignmentFromTheEntries) {
    struct EntryCase {
        const wchar_t* key;
        BYTE withCaption;
        BOOL toggle;
        const wchar_t* tip;
        const wchar_t* caption;
    };
    // The toggle flag is the entry's last field; the caption comes from the strings document only
    // when asked for; a missing key still gives a window.
    const EntryCase cases[] = {
        {L"PLAY", 1, TRUE, L"Play tip", L"Play"},
        {L"STOP", 1, FALSE, L"Stop tip", L"Stop"},
        {L"STOP", 0, FALSE, L"Stop tip", L""},
        {L"NONE", 1, FALSE, L"", L""},  // a missing entry still gives a (shapeless) button
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (int)c.withCaption);
        CBitmapBtn button;
        CreateSkinButton(layout, &button, L"MAIN", c.key, &host, c.withCaption, 0, 4, -1);
        ASSERT_TRUE(button.IsWindow());
        EXPECT_EQ(button.m_bToggle, c.toggle);
        EXPECT_EQ(button.m_strCaption.Str(), c.caption);
        EXPECT_EQ(button.m_nAlign, 0);
        // The margin of 4 and the left-margin flag are checked only when a caption was actually
        // set.
        if (c.withCaption && *c.caption) {
            EXPECT_EQ(button.m_nTextMargin, 4);
            EXPECT_EQ(button.m_bMarginFromLeft, 1);
        }
        EXPECT_EQ(ToolText(button), c.tip);
    }
}

TEST_F(FactoryTest, FontHeightArgumentOverridesTheGlobalSize) {
    for (int height : {-1, 12}) {
        CBitmapBtn button;
        CreateSkinButton(layout, &button, L"MAIN", L"STOP", &host, 1, 1, 0, height);
        // -1 takes the GLOBAL size, 19; any other value is used as given.
        EXPECT_EQ(button.m_nFontHeight, height == -1 ? 19 : height);
    }
}

// With no layout document, STOP comes from the process's layout at 10,10,50,26; once the host
// names its own document, that one gives 1,2,4,6.
TEST_F(FactoryTest, NoLayoutDocumentMeansTheProcessLayout) {
    LoadDoc(processButtons, kLayout);
    layout.pLayoutDoc = nullptr;
    CBitmapBtn button;
    CreateSkinButton(layout, &button, L"MAIN", L"STOP", &host, 0, 1, 0, -1);
    EXPECT_EQ(CRect(PlaceOf(button)), CRect(10, 10, 50, 26));

    // The frame names its own document.
    CXmlDoc frameButtons;
    LoadDoc(frameButtons, L"<F><MAIN><STOP>b,1,2,3,4,t,</STOP></MAIN></F>");
    tagSKIN_BUTTON_HOST frame = GetSkinButtonHost();
    frame.pLayoutDoc = &frameButtons;
    SetSkinButtonHost(frame);
    CBitmapBtn frameButton;
    CreateSkinButton(layout, &frameButton, L"MAIN", L"STOP", &host, 0, 1, 0, -1);
    EXPECT_EQ(CRect(PlaceOf(frameButton)), CRect(1, 2, 4, 6));
}

TEST_F(FactoryTest, SelectRadioButtonChecksOnlyTheClickedOne) {
    CBitmapBtn group[3];
    for (CBitmapBtn& button : group) CreateSkinButton(layout, &button, L"MAIN", L"STOP", &host, 0, 1, 0, -1);
    group[0].m_bChecked = TRUE;
    int index = -7;
    // Returns the clicked button's index, writes it through the pointer and unchecks the others.
    EXPECT_EQ(SelectRadioButton(group[2], group, 3, &index), 2);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(group[0].m_bChecked);
    EXPECT_FALSE(group[1].m_bChecked);
    EXPECT_TRUE(group[2].m_bChecked);
    EXPECT_EQ(SelectRadioButton(group[1], group, 3), 1);
    EXPECT_TRUE(group[1].m_bChecked);
    EXPECT_FALSE(group[2].m_bChecked);

    // A window outside the group changes nothing.
    index = -7;
    // The host and null are outside the group, so both return -1 and leave the index and the check
    // marks as they were.
    EXPECT_EQ(SelectRadioButton(host, group, 3, &index), -1);
    EXPECT_EQ(SelectRadioButton(nullptr, group, 3, &index), -1);
    EXPECT_EQ(index, -7);
    EXPECT_TRUE(group[1].m_bChecked);
    EXPECT_FALSE(group[0].m_bChecked || group[2].m_bChecked);
}

// The slider keeps its layout place whatever the offset and cut flag; its range is 0 to 3, the bar
// is cut from the normal look and the fill from the down look, so fill (3,2) matches source
// (23,152).
TEST_F(FactoryTest, SliderTakesItsPlaceFromButtonsXmlWithRangeZeroToThree) {
    LoadDoc(processButtons, kLayout);
    layout.nOffsetX = 50;  // neither the offset nor the cut flag applies to sliders
    layout.bCutAtOrigin = 1;
    CBitmap thumb;
    MakeSolid(thumb, 10, 8, RGB(250, 250, 250));
    CPngHSliderBar slider;
    slider.m_nPos = 0;
    CreateSkinSlider(&slider, 1234, layout, L"LIGHT", L"BRIGHT", &host, &thumb, nullptr, nullptr);
    ASSERT_TRUE(slider.IsWindow());
    EXPECT_EQ(CRect(PlaceOf(slider)), CRect(20, 150, 220, 170));
    EXPECT_EQ(slider.m_nMin, 0);
    EXPECT_EQ(slider.m_nMax, 3);
    EXPECT_EQ(slider.m_nID, 1234u);
    EXPECT_EQ(slider.m_nThumbWidth, 10);
    ASSERT_NE(slider.m_pBar, nullptr);
    ASSERT_NE(slider.m_pFill, nullptr);
    EXPECT_EQ(ReadBitmap(*slider.m_pBar).At(0, 0), SourcePixel(20, 150, kTags[CBitmapBtn::LOOK_NORMAL]));
    EXPECT_EQ(ReadBitmap(*slider.m_pFill).At(3, 2), SourcePixel(23, 152, kTags[CBitmapBtn::LOOK_DOWN]));
}

}  // namespace
