// The lighting dialog on fixture skins over a profile record: the effect
// menu's numbering, what each effect shows, sliders, presets, the colour
// edits, the palette and the per-key colours of effect 19.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "DialogFixture.h"
#include "LibraryState.h"
#include "LightingDlg.h"
#include "Messages.h"
#include "PagesTestUtil.h"
#include "RealInput.h"

using namespace pagestest;

namespace {

// Harness owning a page, a zeroed profile on the heap and the lighting dialog that points into it.
struct LightingDialog {
    CPageWindow page;
    std::unique_ptr<tagPROFILE_DATA> data = Zeroed<tagPROFILE_DATA>();
    // Declared after data, so it is destroyed first and never outlives the profile it points to.
    CLightingDlg dialog;
    // Bound to data's lighting record; members initialise in declaration order, so data already
    // exists here.
    tagLIGHT_SETTING& light = data->Lighting;

    // Start values are set before SetProfileData and Create, so the dialog loads them: effect 5,
    // brightness 2, speed 1, preset 6, colour 0x00FF00.
    explicit LightingDialog(const char* language = "EN") {
        InstallFixtureLibrary(language);
        light.byLightEffect = 5;
        light.byLightBright = 2;
        light.byLightSpeed = 1;
        light.byLightColorType = 6;
        light.byLightColor = 0x00FF00;
        dialog.SetProfileData(data.get());
        dialog.Create(&page, page.GetSafeHwnd());
        page.ShowWindow(SW_SHOWNOACTIVATE);
    }
    ~LightingDialog() { testsupport::ParkPointer(); }
    // The page shows the dialog before the user can click in it.
    void Click(const CWnd& button) {
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(RealClick(button));
    }
    // An effect pick with the menu code in the high word of both parameters.
    void PickEffect(int code) { dialog.SendMessage(WM_BTNMENU_SELECT, code << 16, code << 16); }
    void SetEdits(const wchar_t* red, const wchar_t* green, const wchar_t* blue) {
        dialog.RedEdit().SetWindowText(red);
        dialog.GreenEdit().SetWindowText(green);
        dialog.BlueEdit().SetWindowText(blue);
    }
    // Hands a key release in the red edit straight to PreTranslateMessage; Enter commits the three
    // edits, and another key starts the delayed commit.
    void ReleaseKey(WPARAM key) {
        MSG up = {dialog.RedEdit().GetSafeHwnd(), WM_KEYUP, key, 0};
        dialog.PreTranslateMessage(&up);
    }
    std::wstring Text(const CWnd& edit) { return std::wstring(edit.GetWindowText()); }
    bool Visible(const CWnd& control) { return control.IsWindowVisible() != FALSE; }
};

}  // namespace

TEST(LightingDlg, MenuCodesAreTheStoredEffect) {
    LightingDialog d;
    struct Case {
        int code;
        int stored;
    };
    // Codes up to 20 are stored as picked; 21 and 255 select nothing, so the stored effect stays
    // 20 from the case before.
    const Case cases[] = {{0, 0}, {19, 19}, {20, 20}, {21, 20}, {255, 20}};
    for (const Case& c : cases) {
        d.Click(d.dialog.EffectMenuButton());
        ASSERT_TRUE(d.dialog.IsEffectMenuOpen());
        d.PickEffect(c.code);
        EXPECT_EQ(c.stored, d.light.byLightEffect) << c.code;
        EXPECT_FALSE(d.dialog.IsEffectMenuOpen()) << "closed also for a code that selects nothing";
    }
    // Captions number effects from one: code 0 shows "Effect 1", code 19 "Effect 20".
    d.PickEffect(0);
    EXPECT_EQ(L"Effect 1", std::wstring(d.dialog.EffectMenuButton().m_strCaption));
    d.PickEffect(19);
    EXPECT_EQ(L"Effect 20", std::wstring(d.dialog.EffectMenuButton().m_strCaption));
}

TEST(LightingDlg, EachEffectShowsItsControls) {
    LightingDialog d;
    d.dialog.ShowWindow(SW_SHOW);
    struct Case {
        int effect;
        bool presets, speedSlider, keys;
        const wchar_t* speedLabel;
    };
    // Effects 1, 16 and 17 show the presets; 5 and 18 do not; 19 hides the speed slider, labels it
    // "Colour" and shows the key buttons, edits, palette, single-key swatch and assign button.
    const Case cases[] = {
        {5, false, true, false, L"Speed"}, {1, true, true, false, L"Speed"},   {17, true, true, false, L"Speed"},
        {16, true, true, false, L"Speed"}, {18, false, true, false, L"Speed"}, {19, false, false, true, L"Colour"},
    };
    for (const Case& c : cases) {
        d.PickEffect(c.effect);
        EXPECT_EQ(c.presets, d.Visible(d.dialog.Preset(4))) << c.effect;
        EXPECT_EQ(c.presets, d.Visible(d.dialog.ColourLabel())) << c.effect;
        EXPECT_EQ(c.speedSlider, d.Visible(d.dialog.SpeedSlider())) << c.effect;
        EXPECT_TRUE(d.Visible(d.dialog.SpeedLabel())) << c.effect;
        EXPECT_EQ(c.speedLabel, std::wstring(d.dialog.SpeedLabel().m_strCaption)) << c.effect;
        EXPECT_FALSE(d.Visible(d.dialog.ColourSlider())) << c.effect;
        EXPECT_TRUE(d.Visible(d.dialog.BrightSlider())) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.KeyButton(0))) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.KeyButton(110))) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.RedEdit())) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.PaletteButton())) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.SingleKeySwatch())) << c.effect << ": single-key mode";
        EXPECT_FALSE(d.Visible(d.dialog.AllKeysSwatch())) << c.effect;
        EXPECT_EQ(c.keys, d.Visible(d.dialog.AssignButton())) << c.effect;
        EXPECT_FALSE(d.Visible(d.dialog.AllKeysButton())) << c.effect;
    }
    // Called after the loop ended on effect 19, whose label read "Colour".
    d.dialog.UpdateCaptions();
    EXPECT_EQ(L"Speed", std::wstring(d.dialog.SpeedLabel().m_strCaption)) << "after a language change";
}

TEST(LightingDlg, LoadingShowsTheRecordAndControlsWriteIt) {
    LightingDialog d;
    // The constructor's start values are already on the controls.
    EXPECT_EQ(2, d.dialog.BrightSlider().m_nPos);
    EXPECT_EQ(1, d.dialog.SpeedSlider().m_nPos);
    EXPECT_EQ(6, d.dialog.ColourSlider().m_nPos) << "the hidden colour slider follows the preset";
    for (int i = 0; i < LIGHT_PRESET_COUNT; ++i) EXPECT_EQ(i == 6, d.dialog.Preset(i).m_bChecked != FALSE) << i;
    EXPECT_EQ(0x00FF00u, d.dialog.CurrentColour());

    struct Slider {
        UINT id;
        int position;
        BYTE* field;
    };
    // Each slider id writes its own byte of the lighting record; a handled position returns 1.
    const Slider sliders[] = {{LIGHT_SLIDER_BRIGHT, 4, &d.light.byLightBright},
                              {LIGHT_SLIDER_SPEED, 0, &d.light.byLightSpeed},
                              {LIGHT_SLIDER_COLOUR, 3, &d.light.byLightColorType}};
    for (const Slider& s : sliders) {
        EXPECT_EQ(1, d.dialog.SendMessage(WM_SLIDER_POS, s.position, s.id));
        EXPECT_EQ(s.position, *s.field) << s.id;
    }
    EXPECT_EQ(4, d.dialog.BrightSlider().m_nPos);
    // 999 is no slider id, so brightness stays at 4.
    d.dialog.SendMessage(WM_SLIDER_POS, 2, 999);
    EXPECT_EQ(4, d.light.byLightBright) << "an unknown slider changes nothing";

    d.PickEffect(1);  // an effect that shows the presets
    // A preset click stores its index and leaves exactly that preset checked.
    d.Click(d.dialog.Preset(5));
    EXPECT_EQ(5, d.light.byLightColorType);
    for (int i = 0; i < LIGHT_PRESET_COUNT; ++i) EXPECT_EQ(i == 5, d.dialog.Preset(i).m_bChecked != FALSE) << i;
}

TEST(LightingDlg, ApplyCancelAndTheOpenMenu) {
    LightingDialog d;
    d.dialog.ShowWindow(SW_SHOW);
    g_bSubDialogOpen = TRUE;
    // With the menu open, the Apply click below only closes it and posts nothing.
    d.Click(d.dialog.EffectMenuButton());
    d.Click(d.dialog.ApplyButton());
    EXPECT_FALSE(d.dialog.IsEffectMenuOpen());
    EXPECT_FALSE(d.page.Take(WM_LIGHTING_UPLOAD)) << "the click only closed the menu";
    d.Click(d.dialog.EffectMenuButton());
    d.Click(d.dialog.EffectMenuButton());
    EXPECT_FALSE(d.dialog.IsEffectMenuOpen()) << "a second click closes without reopening";

    // wParam and lParam start at 9, so the zeros below prove the upload message carried 0 and 0;
    // Apply leaves the dialog shown.
    d.Click(d.dialog.ApplyButton());
    WPARAM wParam = 9;
    LPARAM lParam = 9;
    ASSERT_TRUE(d.page.Take(WM_LIGHTING_UPLOAD, &wParam, &lParam));
    EXPECT_EQ(0u, wParam);
    EXPECT_EQ(0, lParam);
    EXPECT_TRUE(d.dialog.IsWindowVisible());

    d.PickEffect(12);
    // Cancel hides the dialog and clears the sub-dialog flag, but the effect 12 just picked stays
    // in the record.
    d.Click(d.dialog.CancelButton());
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
    EXPECT_EQ(12, d.light.byLightEffect) << "nothing is put back";
    // Escape and Enter key-downs in an edit are consumed and do not reach the dialog.
    for (WPARAM key : {(WPARAM)VK_ESCAPE, (WPARAM)VK_RETURN}) {
        MSG down = {d.dialog.RedEdit().GetSafeHwnd(), WM_KEYDOWN, key, 0};
        EXPECT_TRUE(d.dialog.PreTranslateMessage(&down));
    }
}

TEST(LightingDlg, ColourEditsOfTheSingleColourEffect) {
    LightingDialog d;
    // Effect 16 shows the stored colour 0x00FF00 in the edits: red 0, green 255.
    d.PickEffect(16);
    EXPECT_EQ(L"0", d.Text(d.dialog.RedEdit()));
    EXPECT_EQ(L"255", d.Text(d.dialog.GreenEdit())) << "the effect's colour is shown";
    // Colours are stored as 0xBBGGRR: blue 255 alone gives 0xFF0000.
    d.SetEdits(L"0", L"0", L"255");
    d.ReleaseKey(VK_RETURN);
    EXPECT_EQ(0xFF0000u, d.light.byLightColor);
    // 300 becomes 255 and empty becomes 0, with the edits rewritten; blue 7, green 0, red 255
    // gives 0x0700FF.
    d.SetEdits(L"300", L"", L"7");
    d.ReleaseKey(VK_RETURN);
    EXPECT_EQ(L"255", d.Text(d.dialog.RedEdit()));
    EXPECT_EQ(L"0", d.Text(d.dialog.GreenEdit()));
    EXPECT_EQ(0x0700FFu, d.light.byLightColor);
    EXPECT_EQ(0x0700FFu, d.dialog.CurrentColour());

    // Without Enter the edits are taken over half a second after the last key release.
    d.SetEdits(L"1", L"2", L"3");
    // A key other than Enter: the colour is taken once the half second passes, inside the 3 second
    // pump.
    d.ReleaseKey('3');
    EXPECT_TRUE(PumpUntil([&] { return d.light.byLightColor == 0x030201u; }, 3000));
}

TEST(LightingDlg, KeyColoursOfEffect19) {
    LightingDialog d;
    // Key slot 3 already holds a colour, so loading checks and tints its button; slot 4 has none.
    d.data->ColorSet[0].Color[3] = 0x00FF00;
    d.light.bySingleKeyColor = 0x0000FF;
    d.light.byAllKeyColor = 0x123456;
    d.light.byLightEffect = 19;
    d.dialog.LoadFromProfile();
    EXPECT_TRUE(d.dialog.KeyButton(3).m_bChecked);
    EXPECT_TRUE(d.dialog.KeyButton(3).m_bUseSecondSet);
    EXPECT_FALSE(d.dialog.KeyButton(4).m_bUseSecondSet);
    EXPECT_EQ(0x00FF00u, d.dialog.CurrentColour()) << "loading ends on the effect colour";

    d.PickEffect(19);
    // The edits then show the single-key colour, red 255.
    EXPECT_EQ(0x0000FFu, d.dialog.CurrentColour()) << "choosing the effect takes the single-key colour";
    EXPECT_EQ(L"255", d.Text(d.dialog.RedEdit()));
    struct Click {
        int slot;
        COLORREF after;
        bool tinted;
    };
    // As these clicks show, a key without the current colour takes it and is tinted, and one
    // already holding it is cleared: slot 4 is set then cleared, and slot 3 swaps its green for
    // the current colour.
    const Click clicks[] = {{4, 0x0000FF, true}, {4, 0, false}, {3, 0x0000FF, true}};
    for (const Click& c : clicks) {
        d.Click(d.dialog.KeyButton(c.slot));
        EXPECT_EQ(c.after, d.data->ColorSet[0].Color[c.slot]) << c.slot;
        EXPECT_EQ(c.tinted, d.dialog.KeyButton(c.slot).m_bUseSecondSet != FALSE) << c.slot;
    }
    // Delete checks itself and unchecks assign, yet slot 5's click below still takes the colour.
    d.Click(d.dialog.DeleteButton());
    EXPECT_TRUE(d.dialog.DeleteButton().m_bChecked);
    EXPECT_FALSE(d.dialog.AssignButton().m_bChecked);
    d.Click(d.dialog.KeyButton(5));
    EXPECT_EQ(0x0000FFu, d.data->ColorSet[0].Color[5]) << "the delete state changes nothing of a key click";

    // Committed edits in single-key mode: the current colour, not the keys.
    d.SetEdits(L"0", L"0", L"9");
    d.ReleaseKey(VK_RETURN);
    EXPECT_EQ(0x090000u, d.light.bySingleKeyColor);
    EXPECT_EQ(0x0000FFu, d.data->ColorSet[0].Color[5]);

    // All-keys mode: the edits colour every key; black clears them all.
    // The mode buttons are never shown: their command is only the set-up.
    ClickButton(d.dialog, d.dialog.AllKeysButton());
    EXPECT_EQ(1, d.light.bKeyColorType);
    d.SetEdits(L"1", L"2", L"3");
    d.ReleaseKey(VK_RETURN);
    for (int slot : {0, 55, 110}) EXPECT_EQ(0x030201u, d.data->ColorSet[0].Color[slot]) << slot;
    EXPECT_EQ(0x030201u, d.light.byAllKeyColor);
    // Black also untints every key button.
    d.SetEdits(L"0", L"0", L"0");
    d.ReleaseKey(VK_RETURN);
    for (int slot : {0, 55, 110}) {
        EXPECT_EQ(0u, d.data->ColorSet[0].Color[slot]) << slot;
        EXPECT_FALSE(d.dialog.KeyButton(slot).m_bUseSecondSet) << slot;
    }
}

TEST(LightingDlg, PaletteClicksPickScreenColours) {
    LightingDialog d;
    d.dialog.ShowWindow(SW_SHOW);
    d.PickEffect(16);
    // Painted and messages pumped first, so the strip is drawn before clicks read colours from the
    // screen.
    d.dialog.UpdateWindow();
    PumpMessages();
    struct Case {
        POINT point;
        COLORREF stored;
    };
    // Only the first click stores a colour; the other two leave kPaletteColour as it was.
    const Case cases[] = {
        {{100, 410}, kPaletteColour},  // a colour of the strip
        {{28, 410}, kPaletteColour},   // the darkest end is no colour: unchanged
        {{300, 300}, kPaletteColour},  // outside the strip
    };
    for (const Case& c : cases) {
        d.dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));
        EXPECT_EQ(c.stored, d.light.byLightColor) << c.point.x;
    }
    // The edits follow the stored colour, here its red part.
    EXPECT_EQ(std::to_wstring(GetRValue(kPaletteColour)), d.Text(d.dialog.RedEdit()));
}

// A main picture that does not load leaves an empty look, not a 0 x 0 window,
// and the controls cut from it do not borrow the pictures loaded before.
TEST(LightingDlg, MissingMainPicturesLeaveTheTemplateSize) {
    InstallFixtureLibrary();
    NameMissingPictures("LIGHTING", {"MAIN_BASE", "MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN"});
    CPageWindow page;
    // A plain dialog from the child template gives the size expected when the main pictures are
    // missing.
    CDialog plain(IDD_PAGE_CHILD);
    ASSERT_TRUE(plain.Create(IDD_PAGE_CHILD, &page));
    RECT expected{};
    plain.GetWindowRect(&expected);
    auto data = Zeroed<tagPROFILE_DATA>();
    CLightingDlg dialog;
    dialog.SetProfileData(data.get());
    ASSERT_TRUE(dialog.Create(&page, page.GetSafeHwnd()));

    RECT placed{};
    dialog.GetWindowRect(&placed);
    // The dialog sits at the page's client origin, at the template's size.
    page.ScreenToClient(&placed);
    EXPECT_EQ(0, placed.left);
    EXPECT_EQ(0, placed.top);
    EXPECT_EQ(expected.right - expected.left, placed.right - placed.left);
    EXPECT_EQ(expected.bottom - expected.top, placed.bottom - placed.top);
    // The background and the controls cut from the main pictures have no bitmaps; those from other
    // pictures still load.
    EXPECT_EQ(nullptr, dialog.Background().GetSafeHandle());
    EXPECT_EQ(nullptr, dialog.EffectMenuButton().m_bmpFirst[CBitmapBtn::LOOK_NORMAL].GetSafeHandle())
        << "cut from the missing main picture";
    EXPECT_EQ(nullptr, dialog.ApplyButton().m_bmpFirst[CBitmapBtn::LOOK_OVER].GetSafeHandle());
    EXPECT_NE(nullptr, dialog.AssignButton().m_bmpFirst[CBitmapBtn::LOOK_NORMAL].GetSafeHandle())
        << "the customise pictures are there";
    EXPECT_NE(nullptr, dialog.Preset(0).m_bmpFirst[CBitmapBtn::LOOK_NORMAL].GetSafeHandle());
}
