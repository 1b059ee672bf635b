// The lighting dialog's colour edits under the real keyboard and pointer
// (one test at a time: both belong to the whole display). A key released in
// the dialog changes a colour only when the user changed the edits.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "App.h"
#include "BtnMenu.h"
#include "DialogFixture.h"
#include "LightingDlg.h"
#include "Messages.h"
#include "PagesTestUtil.h"
#include "QueueWatch.h"
#include "RealInput.h"

using namespace pagestest;

namespace {

struct ShownLighting {
    CPageWindow page;
    std::unique_ptr<tagPROFILE_DATA> data = Zeroed<tagPROFILE_DATA>();
    tagLIGHT_SETTING& light = data->Lighting;
    CLightingDlg dialog;
    // The runs of the dialog's edit timer as the queue hands them out.
    std::unique_ptr<testsupport::QueueWatch> editTimer;

    // The record is filled by the caller before Show.
    ShownLighting() { InstallFixtureLibrary(); }
    ~ShownLighting() { testsupport::ParkPointer(); }
    void Show() {
        dialog.SetProfileData(data.get());
        ASSERT_TRUE(dialog.Create(&page, page.GetSafeHwnd()));
        dialog.ShowWindow(SW_SHOW);
        page.ShowWindow(SW_SHOW);
        ASSERT_TRUE(PumpAsHostUntil([&] {
            SetForegroundWindow(page.GetSafeHwnd());
            return GetForegroundWindow() == page.GetSafeHwnd();
        }));
        const HWND timed = dialog.GetSafeHwnd();
        editTimer.reset(new testsupport::QueueWatch([timed](const MSG& msg) {
            return msg.message == WM_TIMER && msg.wParam == LIGHT_RGB_TIMER && msg.hwnd == timed;
        }));
        ASSERT_TRUE(editTimer->Installed());
    }
    // A real click on the control puts the focus in the dialog.
    void ClickOn(const CWnd& control) {
        ASSERT_TRUE(control.IsWindowVisible());
        ASSERT_TRUE(testsupport::ClickWindow(control.GetSafeHwnd()));
        const HWND inside = dialog.GetSafeHwnd();
        ASSERT_TRUE(PumpAsHostUntil([&] { return GetFocus() == inside || IsChild(inside, GetFocus()); }));
    }
    // A real click on the control, pumped as the host pumps until its
    // release has been handled.
    bool Click(const CWnd& control) {
        const HWND target = control.GetSafeHwnd();
        testsupport::QueueWatch release(
            [target](const MSG& msg) { return msg.message == WM_LBUTTONUP && msg.hwnd == target; });
        return release.Installed() && testsupport::ClickWindow(target) &&
               PumpAsHostUntil([&] { return release.Seen() > 0; });
    }
    // Sends the keys and waits for the edit timer that the last release started.
    void TypeAndWait(testsupport::RealInput& keys) {
        const int runs = editTimer->Seen();
        ASSERT_TRUE(keys.Send());
        ASSERT_TRUE(PumpAsHostUntil([&] { return editTimer->Seen() > runs; })) << "the release started the edit timer";
    }
};

}  // namespace

TEST(LightingInput, ABareKeyReleaseKeepsTheColours) {
    // Effect 16 hides the edits: any click in the dialog gives it the keys.
    struct Case {
        const char* name;
        BYTE effect;
        BYTE keyColourType;
        const CWnd& (*clicked)(const CLightingDlg&);
    };
    const Case cases[] = {
        {"single colour", 16, 0, [](const CLightingDlg& dialog) -> const CWnd& { return dialog.BrightLabel(); }},
        {"all keys", 19, 1, [](const CLightingDlg& dialog) -> const CWnd& { return dialog.RedEdit(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownLighting d;
        d.light.byLightEffect = c.effect;
        d.light.bKeyColorType = c.keyColourType;
        d.light.byLightColor = 0x0000FF;
        d.light.bySingleKeyColor = 0x00FFFF;
        d.light.byAllKeyColor = 0x00FF00;
        for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) d.data->ColorSet[0].Color[slot] = 0x00FF00;
        d.Show();
        d.ClickOn(c.clicked(d.dialog));
        testsupport::RealInput keys;
        d.TypeAndWait(keys.Tap(VK_SHIFT));
        EXPECT_EQ(0x0000FFu, d.light.byLightColor);
        for (int slot : {0, 55, 110}) EXPECT_EQ(0x00FF00u, d.data->ColorSet[0].Color[slot]) << slot;
        EXPECT_EQ(0x00FF00u, d.light.byAllKeyColor);
    }
}

TEST(LightingInput, TypedComponentsAreTakenOver) {
    ShownLighting d;
    d.light.byLightEffect = 19;
    d.light.bySingleKeyColor = 0x0000FF;
    d.Show();
    ASSERT_EQ(L"255", std::wstring(d.dialog.RedEdit().GetWindowText())) << "the profile's colour from the start";
    d.ClickOn(d.dialog.RedEdit());
    testsupport::RealInput keys;
    keys.Tap(VK_END).Tap(VK_BACK).Tap(VK_BACK).Tap(VK_BACK).Tap('7');
    d.TypeAndWait(keys);
    EXPECT_EQ(0x000007u, d.light.bySingleKeyColor);
}

// B = 200 typed over the blue edit's 0, then a click: on a key, on another
// box or on APPLY. The click acts on the typed colour, without waiting for
// the edit timer. An attempt in which the timer came first (a slow machine)
// shows nothing and is made again.
TEST(LightingInput, ATypedColourIsTakenBeforeTheNextClick) {
    const int kKey = 20;
    const COLORREF kOld = 0x00FF00, kTyped = 0xC8FF00;
    struct Case {
        const char* name;
        BYTE keyColourType;
        // Clicks; true once the dialog has handled the click.
        bool (*click)(ShownLighting& d);
        // What the click was to do with the typed colour.
        bool (*took)(ShownLighting& d, COLORREF typed);
    };
    const Case cases[] = {
        {"a key", 0, [](ShownLighting& d) { return d.Click(d.dialog.KeyButton(kKey)); },
         [](ShownLighting& d, COLORREF typed) { return d.data->ColorSet[0].Color[kKey] == typed; }},
        {"another box", 0, [](ShownLighting& d) { return d.Click(d.dialog.GreenEdit()); },
         [](ShownLighting& d, COLORREF typed) { return d.light.bySingleKeyColor == typed; }},
        {"apply in all-keys mode", 1, [](ShownLighting& d) { return d.Click(d.dialog.ApplyButton()); },
         [](ShownLighting& d, COLORREF typed) {
             // What the page saves and sends when the notice comes.
             if (!d.page.Take(WM_LIGHTING_UPLOAD)) return false;
             for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot)
                 if (d.data->ColorSet[0].Color[slot] != typed) return false;
             return d.light.byAllKeyColor == typed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool conclusive = false;
        for (int attempt = 0; attempt < 3 && !conclusive; ++attempt) {
            ShownLighting d;
            d.light.byLightEffect = LIGHT_EFFECT_KEY_COLOURS;
            d.light.bKeyColorType = c.keyColourType;
            d.light.bySingleKeyColor = kOld;
            d.light.byAllKeyColor = kOld;
            if (c.keyColourType)
                for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) d.data->ColorSet[0].Color[slot] = kOld;
            d.Show();
            d.ClickOn(d.dialog.BlueEdit());
            const int runs = d.editTimer->Seen();
            testsupport::RealInput keys;
            ASSERT_TRUE(keys.Tap(VK_END).Tap(VK_BACK).Tap('2').Tap('0').Tap('0').Send());
            ASSERT_TRUE(PumpAsHostUntil([&] { return d.dialog.BlueEdit().GetWindowText().Str() == L"200"; }));
            ASSERT_TRUE(c.click(d));
            conclusive = d.editTimer->Seen() == runs;
            if (conclusive) {
                EXPECT_TRUE(c.took(d, kTyped));
            }
        }
        EXPECT_TRUE(conclusive) << "the edit timer came first in every attempt";
    }
}

// The page reloads the dialog from the profile whenever the frame passes it a
// plug change, which Linkward sends in the first seconds after start. The
// effect menu, open meanwhile, goes on scrolling under the pointer: by its
// arrows, the wheel and its thumb.
TEST(LightingInput, TheEffectMenuScrollsOnThroughAReloadOfTheProfile) {
    struct Case {
        const char* name;
        // Scrolls the open menu once more; the menu's position afterwards.
        int (*scroll)(CBtnMenu& menu, int step);
    };
    const Case cases[] = {
        {"arrows",
         [](CBtnMenu& menu, int step) {
             // Down, then up: two clicks at one place would be a double click.
             CSkinScrollBar& bar = menu.GetScrollBar();
             RECT client{};
             bar.GetClientRect(&client);
             const int y = step == 0 ? client.bottom - 3 : 3;
             EXPECT_TRUE(testsupport::ClickAt(testsupport::OnScreen(bar.GetSafeHwnd(), client.right / 2, y)));
             return step == 0 ? 1 : 0;
         }},
        {"wheel",
         [](CBtnMenu& menu, int step) {
             EXPECT_TRUE(testsupport::MovePointer(testsupport::WindowCentre(menu.GetRow(0)->GetSafeHwnd())));
             EXPECT_TRUE(testsupport::RealInput().Wheel(-1).Send());
             return step + 1;
         }},
        {"thumb",
         [](CBtnMenu& menu, int step) {
             CSkinScrollBar& bar = menu.GetScrollBar();
             const tagSKINSCROLL_LAYOUT layout = bar.GetLayout();
             RECT client{};
             bar.GetClientRect(&client);
             const POINT thumb = testsupport::OnScreen(bar.GetSafeHwnd(), client.right / 2,
                                                       layout.nThumbStart + layout.nThumbLength / 2);
             // Three items further down: the menu shows five rows.
             const int free = layout.nTrack - layout.nThumbLength, range = menu.GetItemCount() - 5;
             const int along = (3 * free + range - 1) / range;
             EXPECT_TRUE(testsupport::MovePointer(thumb));
             EXPECT_TRUE(testsupport::RealInput().LeftDown().Send());
             EXPECT_TRUE(testsupport::MovePointer(POINT{thumb.x, thumb.y + along}));
             EXPECT_TRUE(testsupport::RealInput().LeftUp().Send());
             return step == 0 ? 3 : 6;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownLighting d;
        d.light.byLightEffect = 5;
        d.Show();
        ASSERT_TRUE(testsupport::ClickWindow(d.dialog.EffectMenuButton().GetSafeHwnd()));
        ASSERT_TRUE(PumpAsHostUntil([&] { return d.dialog.IsEffectMenuOpen() != FALSE; }));
        CBtnMenu& menu = *d.dialog.EffectMenu();
        ASSERT_TRUE(menu.IsScrollBarShown());
        for (int step = 0; step < 2; ++step) {
            const int expected = c.scroll(menu, step);
            ASSERT_TRUE(PumpAsHostUntil([&] { return !d.dialog.IsEffectMenuOpen() || menu.GetTopItem() == expected; }))
                << "step " << step << ": top item " << menu.GetTopItem();
            ASSERT_TRUE(d.dialog.IsEffectMenuOpen()) << "step " << step;
            // The page's reload, as on a plug change, between the two.
            if (step == 0) d.dialog.LoadFromProfile();
        }
    }
}
