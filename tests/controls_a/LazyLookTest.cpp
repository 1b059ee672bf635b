// Looks cut from shared skin pictures when first shown: the picture is decoded
// only then, and the look drawn is the very cut an eager button would hold.
// The hover is a real pointer's, so these run alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ButtonFixture.h"
#include "ButtonVariants.h"
#include "ControlsTestUtil.h"
#include "ImageHelpers.h"
#include "RealInput.h"
#include "SkinFactory.h"
#include "TestSupport.h"

using namespace ctltest;

namespace {

const RECT kCut = {50, 60, 170, 100};  // where the layout value below places the button
const wchar_t kValue[] = L"btn,50,60,120,40,tip,FALSE";

struct LazyLookTest : ::testing::Test {
    HostWindow host;
    tagSKIN_LAYOUT layout{};
    SkinPictureRef pictures[CBitmapBtn::LOOK_COUNT];
    std::wstring folder;  // the pictures' files, <look>.bmp
    void SetUp() override {
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(host.Activate());
        folder = testsupport::ScratchFolder(L"pictures");
        for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
            const std::wstring path = folder + std::to_wstring(look) + L".bmp";
            ASSERT_TRUE(WriteBmpFile(path, 240, 240, [look](int x, int y) { return SourcePixel(x, y, kTags[look]); }));
            pictures[look] = std::make_shared<CSkinPicture>(path);
            layout.pictures[look] = pictures[look];
        }
    }
    void TearDown() override { testsupport::ParkPointer(); }
    // Creates the button from the layout value and lets the host paint it; false when it was not made.
    bool ShowButton(CBitmapBtn& button) {
        CreateSkinButtonFromRect(layout, &button, kValue, &host);
        if (!button.IsWindow()) return false;
        host.UpdateWindow();
        Pump();
        return true;
    }
    // What an eager button holds for the look: the rectangle cut from the decoded picture.
    Pixels EagerCut(int look) {
        CBitmap cut;
        CopyBitmapRect(&cut, nullptr, pictures[look]->Bitmap(), kCut.left, kCut.top, kCut.right, kCut.bottom);
        return ReadBitmap(cut);
    }
};

void ExpectSamePixels(const Pixels& shown, const Pixels& expected) {
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.colours == expected.colours);
}

TEST_F(LazyLookTest, HoverCutsTheOverLookOnlyThenAndDrawsTheEagerPixels) {
    CBitmapBtn button;
    ASSERT_TRUE(ShowButton(button));
    // Shown: the normal look; the over picture is not even decoded.
    ExpectSamePixels(PrintClient(button), EagerCut(CBitmapBtn::LOOK_NORMAL));
    EXPECT_FALSE(pictures[CBitmapBtn::LOOK_OVER]->IsDecoded());
    EXPECT_EQ(button.m_bmpFirst[CBitmapBtn::LOOK_OVER].GetSafeHandle(), nullptr);

    ASSERT_TRUE(testsupport::RealInput().MoveTo(button.m_hWnd, 20, 20).Send());
    ASSERT_TRUE(PumpUntil([&] { return button.m_nHovered == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return pictures[CBitmapBtn::LOOK_OVER]->IsDecoded(); }));
    ExpectSamePixels(ReadWindow(button), EagerCut(CBitmapBtn::LOOK_OVER));
    ExpectSamePixels(ReadBitmap(button.m_bmpFirst[CBitmapBtn::LOOK_OVER]), EagerCut(CBitmapBtn::LOOK_OVER));
    // Looks never shown stay uncut.
    EXPECT_EQ(button.m_bmpFirst[CBitmapBtn::LOOK_DOWN].GetSafeHandle(), nullptr);
}

TEST_F(LazyLookTest, TintingCutsEveryWaitingLookFirst) {
    CBitmapBtn button;
    CreateSkinButtonFromRect(layout, &button, kValue, &host);
    button.ColorizeButtonBitmaps(255, 0, 0);
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
        SCOPED_TRACE(look);
        ExpectSamePixels(ReadBitmap(button.m_bmpFirst[look]), EagerCut(look));
        EXPECT_NE(button.m_bmpSecond[look].GetSafeHandle(), nullptr);
    }
}

TEST_F(LazyLookTest, KeyFrameIsCutWhenFirstShown) {
    CBitmapBtnEx key;
    CreateSkinButtonFromRect(layout, &key, kValue, &host);
    key.AddFrame(pictures[CBitmapBtn::LOOK_DISABLED], kCut.left, kCut.top, kCut.right, kCut.bottom);
    key.AddFrame(pictures[CBitmapBtn::LOOK_OVER], kCut.left, kCut.top, kCut.right, kCut.bottom);
    ASSERT_EQ(key.m_frames.GetCount(), 2);
    key.m_nCurFrame = 0;
    ExpectSamePixels(PrintClient(key), EagerCut(CBitmapBtn::LOOK_DISABLED));
    EXPECT_FALSE(pictures[CBitmapBtn::LOOK_OVER]->IsDecoded());  // frame 1 was never shown
}

TEST_F(LazyLookTest, BackgroundDecodeGivesWhatADecodeOnFirstUseGives) {
    // The same files, decoded on first use (the fixture's) and on one thread
    // started ahead, together with a file that does not exist.
    std::vector<std::unique_ptr<CSkinPicture>> ahead;
    std::vector<CSkinPicture*> batch;
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
        ahead.push_back(std::make_unique<CSkinPicture>(folder + std::to_wstring(look) + L".bmp"));
        batch.push_back(ahead.back().get());
    }
    CSkinPicture missing(folder + L"none.bmp");
    batch.insert(batch.begin() + 1, &missing);
    CSkinPicture::DecodeInBackground(batch);
    EXPECT_FALSE(ahead[0]->IsDecoded());  // taken over only when asked for

    EXPECT_EQ(missing.Bitmap()->GetSafeHandle(), nullptr);
    for (int look = CBitmapBtn::LOOK_COUNT - 1; look >= 0; --look) {
        SCOPED_TRACE(look);
        ASSERT_NE(ahead[look]->Bitmap()->GetSafeHandle(), nullptr);
        ExpectSamePixels(ReadBitmap(*ahead[look]->Bitmap()), ReadBitmap(*pictures[look]->Bitmap()));
        EXPECT_TRUE(ahead[look]->IsDecoded());
    }
    // Asking again, or starting again, changes nothing.
    HBITMAP first = (HBITMAP)ahead[0]->Bitmap()->GetSafeHandle();
    CSkinPicture::DecodeInBackground(batch);
    EXPECT_EQ((HBITMAP)ahead[0]->Bitmap()->GetSafeHandle(), first);
}

TEST_F(LazyLookTest, PicturesDecodingAheadCanGoUnasked) {
    // Pictures a page never showed go with it, their thread waited for.
    for (int round = 0; round < 3; ++round) {
        CSkinPicture normal(folder + L"0.bmp"), over(folder + L"1.bmp");
        CSkinPicture::DecodeInBackground({&normal, &over});
        if (round == 1) ASSERT_NE(over.Bitmap()->GetSafeHandle(), nullptr);
    }
}

TEST_F(LazyLookTest, ButtonShowsALookDecodedAhead) {
    CSkinPicture::DecodeInBackground({pictures[CBitmapBtn::LOOK_NORMAL].get()});
    CBitmapBtn button;
    ASSERT_TRUE(ShowButton(button));
    ExpectSamePixels(ReadWindow(button), EagerCut(CBitmapBtn::LOOK_NORMAL));
}

}  // namespace
