// Each sub-dialog made in short steps, as the page makes it after it shows, is
// the dialog made whole: the same windows in the same places and states, with
// the same looks and texts. Made in steps it takes neither focus nor
// activation, and its controls come only with the steps.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "LightingDlg.h"
#include "MacroDlg.h"
#include "PagesTestUtil.h"
#include "PngHSliderBar.h"

using namespace pagestest;

namespace {

// Returns the raw bits, sized as bmWidthBytes (rows with their padding) times bmHeight. With no
// handle, or when GetBitmap fails, it returns an empty vector, so two missing bitmaps compare
// equal.
std::vector<BYTE> Bits(const CBitmap& bitmap) {
    BITMAP info{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return {};
    std::vector<BYTE> bits((size_t)info.bmWidthBytes * info.bmHeight);
    bitmap.GetBitmapBits((DWORD)bits.size(), bits.data());
    return bits;
}

std::vector<BYTE> RegionData(HWND window) {
    // GetWindowRgn copies into an existing region, so an empty one is made to receive it. A window
    // with no region gives ERROR and an empty vector.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    std::vector<BYTE> data;
    if (GetWindowRgn(window, region) != ERROR) {
        // The first GetRegionData call, with no buffer, returns the byte count needed; the second
        // fills a buffer of that size.
        data.resize(GetRegionData(region, 0, nullptr));
        if (!data.empty()) GetRegionData(region, (DWORD)data.size(), (RGNDATA*)data.data());
    }
    DeleteObject(region);
    return data;
}

// What one window shows and is, and for a skinned button or slider its looks.
struct WindowState {
    std::wstring className, text;
    RECT place;
    LONG style, exStyle;
    std::vector<BYTE> region;
    std::wstring caption, fontFace;
    std::vector<LONG_PTR> values;
    std::vector<std::vector<BYTE>> looks;

    bool operator==(const WindowState& o) const {
        return className == o.className && text == o.text && EqualRect(&place, &o.place) && style == o.style &&
               exStyle == o.exStyle && region == o.region && caption == o.caption && fontFace == o.fontFace &&
               values == o.values && looks == o.looks;
    }
};

WindowState StateOf(HWND window, HWND dialog) {
    WindowState state;
    wchar_t text[256] = L"";
    GetClassNameW(window, text, 256);
    state.className = text;
    GetWindowTextW(window, text, 256);
    state.text = text;
    GetWindowRect(window, &state.place);
    // Screen coordinates are mapped into the dialog's client space, so the whole and stepped
    // dialogs can sit at different screen places and still compare equal.
    MapWindowPoints(nullptr, dialog, (POINT*)&state.place, 2);
    state.style = GetWindowLongW(window, GWL_STYLE);
    state.exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    state.region = RegionData(window);
    // FromHandlePermanent finds only windows that have an MFC object attached. Other windows get
    // null and keep only the window-level fields.
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (auto* button = dynamic_cast<CBitmapBtn*>(object)) {
        state.caption = button->m_strCaption.Str();
        state.fontFace = button->m_strFontFace.Str();
        state.values = {button->m_bChecked,
                        button->m_bToggle,
                        button->m_bUseSecondSet,
                        button->m_bSwatch,
                        (LONG_PTR)button->m_crSwatch,
                        button->m_nAlign,
                        button->m_nFontHeight,
                        button->m_nFontWeight,
                        button->m_nTextMargin,
                        button->m_bMarginFromLeft,
                        button->m_bTextRect,
                        (LONG_PTR)button->m_crTextNormal,
                        (LONG_PTR)button->m_crTextHover,
                        button->m_bTipActive,
                        button->m_bHasTipText};
        // Each look adds two entries, the first set and then the second, so the looks of two
        // buttons line up index by index.
        for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
            button->EnsureLook(look);
            state.looks.push_back(Bits(button->m_bmpFirst[look]));
            state.looks.push_back(Bits(button->m_bmpSecond[look]));
        }
    } else if (auto* slider = dynamic_cast<CPngHSliderBar*>(object)) {
        state.values = {slider->m_nPos, slider->m_nMin, slider->m_nMax, slider->m_nThumbWidth, slider->m_nThumbHeight};
    }
    return state;
}

// The dialog and every window inside it, in z-order.
std::vector<WindowState> Snapshot(HWND dialog) {
    std::vector<WindowState> states = {StateOf(dialog, dialog)};
    struct Walk {
        HWND dialog;
        std::vector<WindowState>* states;
    } walk = {dialog, &states};
    // EnumChildWindows also visits the children's descendants. The callback captures nothing, so
    // it converts to a plain function pointer, and its state travels through the LPARAM.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            Walk& w = *(Walk*)data;
            w.states->push_back(StateOf(child, w.dialog));
            return TRUE;
        },
        (LPARAM)&walk);
    return states;
}

void ExpectSameDialogs(HWND whole, HWND inSteps) {
    const std::vector<WindowState> a = Snapshot(whole), b = Snapshot(inSteps);
    // Asserting equal counts first returns before the loop could index past the shorter snapshot.
    // Windows are matched by position, so both dialogs must create them in the same order.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i] == b[i]) << "window " << i << ", class "
                                  << std::string(a[i].className.begin(), a[i].className.end());
}

// Makes the dialog in steps as the page does: short turns, messages between.
void MakeInSteps(CSteppedDialog& dialog, CPageWindow& page) {
    // Right after CreateInSteps the dialog has no child window. The loop pumps messages between
    // steps until ContinueSetUp reports done, and then IsSettingUp must be false.
    ASSERT_TRUE(dialog.CreateInSteps(&page, page.GetSafeHwnd()));
    ASSERT_TRUE(dialog.IsSettingUp());
    EXPECT_EQ(GetWindow(dialog.GetSafeHwnd(), GW_CHILD), nullptr) << "its controls come with the steps";
    while (!dialog.ContinueSetUp(1.0)) PumpMessages();
    EXPECT_FALSE(dialog.IsSettingUp());
}

struct Focus {
    // The members read the active and focus windows when a Focus is constructed. A const one
    // therefore holds a snapshot, and Focus() takes a fresh one to compare.
    HWND active = GetActiveWindow(), focus = GetFocus();
    bool operator==(const Focus& o) const { return active == o.active && focus == o.focus; }
};

TEST(SteppedSetUp, LightingDialogInStepsIsTheOneMadeWhole) {
    InstallFixtureLibrary();
    struct Case {
        const char* name;
        BYTE effect;
    } const cases[] = {{"keys hidden", 5}, {"per-key colours, keys shown", 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageWindow page;
        std::unique_ptr<tagPROFILE_DATA> data = Zeroed<tagPROFILE_DATA>();
        data->Lighting.byLightEffect = c.effect;
        data->Lighting.byLightBright = 2;
        data->Lighting.byLightColorType = 6;
        data->Lighting.bySingleKeyColor = 0x2040F0;
        for (int slot : {0, 44, 70}) data->ColorSet[0].Color[slot] = 0x00C0FF;
        // Focus is compared after the stepped creation but before the whole dialog is made, so
        // only the stepped creation must leave activation and focus unchanged.
        const Focus before;
        CLightingDlg inSteps, whole;
        // Both dialogs get the same record, so any difference comes from how they were made.
        inSteps.SetProfileData(data.get());
        MakeInSteps(inSteps, page);
        EXPECT_TRUE(Focus() == before);
        whole.SetProfileData(data.get());
        ASSERT_TRUE(whole.Create(&page, page.GetSafeHwnd()));
        ExpectSameDialogs(whole.GetSafeHwnd(), inSteps.GetSafeHwnd());
        // The background bitmap is not part of the window snapshots, so it is compared on its own.
        EXPECT_EQ(Bits(whole.Background()), Bits(inSteps.Background()));
    }
}

TEST(SteppedSetUp, KeyAssignmentAndMacroDialogsInStepsAreTheOnesMadeWhole) {
    InstallFixtureLibrary();
    CPageWindow page;
    const Focus before;
    CKeyAssignmentDlg keyInSteps, keyWhole;
    CMacroDlg macroInSteps, macroWhole;
    MakeInSteps(keyInSteps, page);
    MakeInSteps(macroInSteps, page);
    EXPECT_TRUE(Focus() == before) << "hidden popups made ahead take no activation";
    ASSERT_TRUE(keyWhole.Create(&page, page.GetSafeHwnd()));
    ASSERT_TRUE(macroWhole.Create(&page, page.GetSafeHwnd()));
    ExpectSameDialogs(keyWhole.GetSafeHwnd(), keyInSteps.GetSafeHwnd());
    ExpectSameDialogs(macroWhole.GetSafeHwnd(), macroInSteps.GetSafeHwnd());
}

}  // namespace
