// The key button with frames and the menu row with an icon and the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ButtonFixture.h"
#include "ButtonVariants.h"
#include "ControlsTestUtil.h"
#include "Messages.h"
#include "Module.h"
#include "SkinFactory.h"
#include "TestSupport.h"

using namespace ctltest;

namespace {

// Two frame colours that differ from every skin colour, so the pixel at (5, 5) tells a frame from
// the look's image.
const COLORREF kFrameColours[2] = {RGB(245, 5, 5), RGB(5, 245, 5)};

struct VariantsTest : ::testing::Test {
    HostWindow host;
    SkinSources sources;
    void SetUp() override { ASSERT_TRUE(host.Open()); }
};

TEST_F(VariantsTest, KeyButtonShowsItsFrameOnlyInThePlainPushLook) {
    CBitmapBtnEx key;
    // kPlace is the button's rectangle, used again by LookOf to tell which look was drawn.
    ASSERT_TRUE(MakeButton(key, host, sources, kPlace));
    const std::wstring folder = testsupport::ScratchFolder(L"frames");
    // Writes one solid 200×200 bitmap file per frame colour, and adds each as a frame cut at
    // 10,10..130,50.
    for (int k = 0; k < 2; ++k) {
        const std::wstring path = folder + std::to_wstring(k) + L".bmp";
        ASSERT_TRUE(WriteBmpFile(path, 200, 200, [k](int, int) { return kFrameColours[k]; }));
        key.AddFrame(std::make_shared<CSkinPicture>(path), 10, 10, 130, 50);
    }
    ASSERT_EQ(key.m_frames.GetCount(), 2);

    struct FrameCase {
        const char* name;
        int frame;
        int hovered;
        BOOL checked, pressed, disabled;
        COLORREF expected;  // 0: the look's own image
        int look;
    };
    // A frame is drawn only in the plain unchecked, unpressed, enabled, unhovered state; an index
    // of -1 or one past the two frames falls back to the normal look.
    const FrameCase cases[] = {
        {"no frame", -1, 0, FALSE, FALSE, FALSE, 0, CBitmapBtn::LOOK_NORMAL},
        {"frame 0", 0, 0, FALSE, FALSE, FALSE, kFrameColours[0], 0},
        {"frame 1", 1, 0, FALSE, FALSE, FALSE, kFrameColours[1], 0},
        {"index past the frames", 2, 0, FALSE, FALSE, FALSE, 0, CBitmapBtn::LOOK_NORMAL},
        {"hovered", 0, 1, FALSE, FALSE, FALSE, 0, CBitmapBtn::LOOK_OVER},
        {"pressed", 0, 0, FALSE, TRUE, FALSE, 0, CBitmapBtn::LOOK_DOWN},
        {"checked", 0, 0, TRUE, FALSE, FALSE, 0, CBitmapBtn::LOOK_DOWN},
        {"disabled", 0, 0, FALSE, FALSE, TRUE, 0, CBitmapBtn::LOOK_DISABLED},
    };
    key.ColorizeButtonBitmaps(255, 0, 0);
    key.m_bUseSecondSet = TRUE;  // no effect on this class
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        key.m_nCurFrame = c.frame;
        SetButtonState(key, c.hovered, c.checked, c.pressed, c.disabled);
        Pixels shown = PrintClient(key);
        // A non-zero expected colour means a frame must cover the point; zero means the look's own
        // image is identified instead.
        if (c.expected) EXPECT_EQ(shown.At(5, 5), c.expected);
        else EXPECT_EQ(LookOf(shown, kPlace), c.look);
    }
    // ClearFrames leaves an empty list, so m_nCurFrame no longer picks any frame.
    key.ClearFrames();
    EXPECT_EQ(key.m_frames.GetCount(), 0);
}

TEST_F(VariantsTest, ExplicitTextRectangleBeatsTheMarginOnlyOnTheKeyButton) {
    CBitmapBtn plain;
    CBitmapBtnEx key;
    ASSERT_TRUE(MakeButton(plain, host, sources, kPlace));
    ASSERT_TRUE(MakeButton(key, host, sources, RECT{50, 110, 170, 150}));
    struct Expect {
        CBitmapBtn* button;
        int from, to;
    };
    // The plain button ignores m_rcText and starts the caption near the 10 given to SetCaption;
    // the key button starts it at the rectangle's left edge, 40.
    for (const Expect& e : {Expect{&plain, 10, 13}, Expect{&key, 40, 43}}) {
        e.button->SetCaption(L"HHHH", 10, TRUE);
        e.button->m_nAlign = BTN_ALIGN_LEFT;
        e.button->m_bTextRect = TRUE;
        e.button->m_rcText = RECT{40, 0, 120, 40};
        Pixels shown = PrintClient(*e.button);
        EXPECT_GE(shown.Leftmost(kTextNormal), e.from);
        EXPECT_LE(shown.Leftmost(kTextNormal), e.to);
    }
}

TEST_F(VariantsTest, AlignmentSixteenIsRightOnOneLineOnBothVariants) {
    CBitmapBtnEx key;
    CBitmapListBtn row;
    ASSERT_TRUE(MakeButton(key, host, sources, kPlace));
    ASSERT_TRUE(MakeButton(row, host, sources, RECT{50, 110, 170, 150}));
    for (CBitmapBtn* button : {(CBitmapBtn*)&key, (CBitmapBtn*)&row}) {
        // With BTN_ALIGN_WORDBREAK both variants are expected to place the caption right-aligned
        // on a single line.
        button->m_nAlign = BTN_ALIGN_WORDBREAK;
        ExpectRightOnOneLine(*button);
    }
}

TEST_F(VariantsTest, WheelOverAMenuRowPostsOneScrollPerMessage) {
    CBitmapListBtn row;
    ASSERT_TRUE(MakeButton(row, host, sources, kPlace));
    struct WheelCase {
        short delta;
        WPARAM scroll;
    };
    // Each message yields exactly one line scroll whatever its size: -240 (two notches) is still
    // one SB_LINEDOWN, and even -1 counts as down.
    for (const WheelCase& c : {WheelCase{-240, SB_LINEDOWN}, WheelCase{120, SB_LINEUP}, WheelCase{-1, SB_LINEDOWN}}) {
        host.Clear();
        // The delta goes into the high word of wParam; the cast to WORD keeps its sign bits for
        // negative values.
        row.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)c.delta), 0);
        Pump();
        ASSERT_EQ(host.Of(WM_VSCROLL).size(), 1u) << c.delta;
        EXPECT_EQ(host.Of(WM_VSCROLL)[0].wParam, c.scroll);
        EXPECT_EQ(host.Of(WM_VSCROLL)[0].lParam, 0);
    }
}

// Bitmap resources of a module that every process has stand in for the
// library's own: the first one of a usable width becomes the icon.
struct ForeignIcon {
    UINT id = 0;
    int width = 0;
    // The resource handle in use before the switch is kept, so the destructor can restore it for
    // later tests.
    HINSTANCE saved = GetResourceHandle();
    ForeignIcon() {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        // Resources named by string are skipped because only an integer id fits in id. Each bitmap
        // is loaded only to read its width and is deleted again. Returning FALSE stops the
        // enumeration at the first bitmap 8 to 40 pixels wide.
        EnumResourceNamesW(
            user32, RT_BITMAP,
            [](HMODULE m, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
                if (!IS_INTRESOURCE(name)) return TRUE;
                ForeignIcon* self = (ForeignIcon*)param;
                HBITMAP bitmap = (HBITMAP)LoadImageW(m, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
                BITMAP info{};
                if (bitmap && GetObjectW(bitmap, sizeof(info), &info) && info.bmWidth >= 8 && info.bmWidth <= 40) {
                    self->id = (UINT)(UINT_PTR)name;
                    self->width = info.bmWidth;
                }
                if (bitmap) DeleteObject(bitmap);
                return self->id == 0;
            },
            (LONG_PTR)this);
        // After this, loads by id (the control's and LoadBitmap below) search user32's resources.
        SetResourceHandle(user32);
    }
    ~ForeignIcon() { SetResourceHandle(saved); }
};

TEST_F(VariantsTest, MenuRowCaptionStartsPastTheIconAndTheMargin) {
    ForeignIcon icon;
    ASSERT_NE(icon.id, 0u);
    CBitmapListBtn row;
    ASSERT_TRUE(MakeButton(row, host, sources, RECT{10, 10, 210, 50}));
    row.m_nAlign = BTN_ALIGN_LEFT;
    row.SetItem(L"HHHH", 6);
    // Caption start with no icon, the baseline for every other measurement.
    int bare = PrintClient(row).Leftmost(kTextNormal);
    // The icon sits below the client area so that only its effect on the caption shows.
    row.m_nIcon = icon.id;
    row.m_nIconY = 100;
    int pastIcon = PrintClient(row).Leftmost(kTextNormal);
    row.m_nIconX = 3;  // an icon not at the left edge leaves the caption alone
    int iconAside = PrintClient(row).Leftmost(kTextNormal);
    row.m_nIconX = 0;
    row.m_nIcon = 0xFFF0;  // no such resource: nothing drawn, nothing moved
    int missing = PrintClient(row).Leftmost(kTextNormal);

    // The caption starts at the margin of 6 given to SetItem, within a few pixels.
    EXPECT_GE(bare, 6);
    EXPECT_LE(bare, 9);
    // An icon at x 0 moves the caption right by exactly the icon's width.
    EXPECT_EQ(pastIcon - bare, icon.width);
    EXPECT_EQ(iconAside, bare);
    EXPECT_EQ(missing, bare);
}

TEST_F(VariantsTest, MenuRowLoadsItsIconOnceWhateverTheRepaints) {
    ForeignIcon icon;
    ASSERT_NE(icon.id, 0u);
    CBitmapListBtn row;
    ASSERT_TRUE(MakeButton(row, host, sources, RECT{10, 10, 210, 50}));
    row.m_nIcon = icon.id;
    // The count is read after construction, so only loads made while painting are counted.
    int before = CIconCache::LoadCount();
    Pixels first = PrintClient(row);
    for (int paint = 0; paint < 10; ++paint) PrintClient(row);
    // Eleven paints and one more afterwards still load the icon only once.
    EXPECT_EQ(CIconCache::LoadCount() - before, 1);
    Pixels last = PrintClient(row);
    EXPECT_EQ(last.colours, first.colours) << "the kept icon is drawn as the first time";
}

TEST_F(VariantsTest, MenuRowDrawsTheIconWithBlackTransparent) {
    ForeignIcon icon;
    CBitmap picture;
    // This load succeeds only because ForeignIcon has switched the resource module.
    ASSERT_TRUE(picture.LoadBitmap(icon.id));
    Pixels expected = ReadBitmap(picture);

    CBitmapListBtn row;
    ASSERT_TRUE(MakeButton(row, host, sources, RECT{10, 10, 210, 50}));
    row.m_nIcon = icon.id;
    row.m_nIconX = 4;
    row.m_nIconY = 2;
    Pixels shown = PrintClient(row);
    // Rows past the client's bottom edge are skipped, since the icon drawn at y 2 may extend below
    // it.
    for (int y = 0; y < expected.height && y + 2 < shown.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            COLORREF want =
                expected.At(x, y) == RGB(0, 0, 0) ? SourcePixel(10 + 4 + x, 10 + 2 + y, kTags[0]) : expected.At(x, y);
            ASSERT_EQ(shown.At(4 + x, 2 + y), want) << x << "," << y;
        }
    }
}

}  // namespace
