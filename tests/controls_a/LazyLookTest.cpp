// Looks cut from shared skin pictures when first shown: the picture is decoded
// only then, and the look drawn is the very cut an eager button would hold.
// Pictures can also decode ahead on a thread of their own. The hover is a real
// pointer's, so these run alone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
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

// Sees the background decodes on their thread as they happen: which file,
// which bitmap, on which thread. It can hold the thread after one file until
// released. Made before the pictures it watches, so it outlives their thread.
class DecodeWatcher {
public:
    explicit DecodeWatcher(std::wstring holdAfter = L"") : m_holdAfter(std::move(holdAfter)) {
        CSkinPicture::WatchBackgroundDecodes([this](const std::wstring& path, HBITMAP bitmap) { Seen(path, bitmap); });
    }
    ~DecodeWatcher() {
        CSkinPicture::WatchBackgroundDecodes(nullptr);
        SetEvent(m_release);
        for (HANDLE handle : {m_decoded, m_held, m_release, m_thread})
            if (handle) CloseHandle(handle);
    }
    struct Decode {
        std::wstring path;
        HBITMAP bitmap;
        DWORD thread;
    };
    std::vector<Decode> Decodes() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_decodes;
    }
    bool Saw(const std::wstring& path) const {
        for (const Decode& decode : Decodes())
            if (decode.path == path) return true;
        return false;
    }
    // Waits until that many files are decoded.
    bool WaitForDecodes(size_t count) {
        while (Decodes().size() < count)
            if (WaitForSingleObject(m_decoded, kWaitMs) != WAIT_OBJECT_0) return false;
        return true;
    }
    bool WaitUntilHeld() { return WaitForSingleObject(m_held, kWaitMs) == WAIT_OBJECT_0; }
    bool IsHolding() const { return m_holding; }
    void Release() { SetEvent(m_release); }
    // The thread that decoded has ended.
    bool ThreadEnded() const { return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0; }

private:
    static const DWORD kWaitMs = 5000;
    void Seen(const std::wstring& path, HBITMAP bitmap) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_decodes.push_back({path, bitmap, GetCurrentThreadId()});
            if (!m_thread) m_thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
        }
        SetEvent(m_decoded);
        if (path != m_holdAfter) return;
        m_holding = true;
        SetEvent(m_held);
        WaitForSingleObject(m_release, 2 * kWaitMs);
        m_holding = false;
    }
    const std::wstring m_holdAfter;
    mutable std::mutex m_lock;
    std::vector<Decode> m_decodes;
    HANDLE m_thread = nullptr;
    HANDLE m_decoded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE m_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> m_holding{false};
};

// A deleted bitmap is no GDI object any more.
bool IsDeleted(HBITMAP bitmap) { return GetObjectType(bitmap) == 0; }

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
    DecodeWatcher watcher;
    std::vector<std::unique_ptr<CSkinPicture>> ahead;
    std::vector<CSkinPicture*> batch;
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
        ahead.push_back(std::make_unique<CSkinPicture>(folder + std::to_wstring(look) + L".bmp"));
        batch.push_back(ahead.back().get());
    }
    CSkinPicture missing(folder + L"none.bmp");
    batch.insert(batch.begin() + 1, &missing);
    CSkinPicture::DecodeInBackground(batch);

    // All decoded, in order, on one thread that is not this one, before anything asked.
    ASSERT_TRUE(watcher.WaitForDecodes(batch.size()));
    const std::vector<DecodeWatcher::Decode> decodes = watcher.Decodes();
    ASSERT_EQ(decodes.size(), batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decodes[i].path, batch[i]->Path());
        EXPECT_EQ(decodes[i].thread, decodes[0].thread);
        EXPECT_FALSE(batch[i]->IsDecoded());  // taken over only when asked for
        EXPECT_FALSE(batch[i]->IsDecoding());
    }
    EXPECT_NE(decodes[0].thread, GetCurrentThreadId());
    EXPECT_EQ(decodes[1].bitmap, nullptr);

    EXPECT_EQ(missing.Bitmap()->GetSafeHandle(), nullptr);
    for (int look = CBitmapBtn::LOOK_COUNT - 1; look >= 0; --look) {
        SCOPED_TRACE(look);
        // The very bitmap the thread made, with what a decode on first use gives.
        const size_t place = look == 0 ? 0 : look + 1;
        EXPECT_EQ((HBITMAP)ahead[look]->Bitmap()->GetSafeHandle(), decodes[place].bitmap);
        ASSERT_NE(decodes[place].bitmap, nullptr);
        ExpectSamePixels(ReadBitmap(*ahead[look]->Bitmap()), ReadBitmap(*pictures[look]->Bitmap()));
        EXPECT_TRUE(ahead[look]->IsDecoded());
    }
    // Asking again, or starting again, changes nothing.
    HBITMAP first = (HBITMAP)ahead[0]->Bitmap()->GetSafeHandle();
    CSkinPicture::DecodeInBackground(batch);
    EXPECT_EQ((HBITMAP)ahead[0]->Bitmap()->GetSafeHandle(), first);
    EXPECT_EQ(watcher.Decodes().size(), batch.size());
}

TEST_F(LazyLookTest, PicturesDecodingAheadCanGoUnasked) {
    // Pictures a page never showed go with it, their bitmaps deleted and
    // their thread ended; the one asked for keeps its bitmap while it lives.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DecodeWatcher watcher;
        HBITMAP taken = nullptr;
        {
            CSkinPicture normal(folder + L"0.bmp"), over(folder + L"1.bmp");
            CSkinPicture::DecodeInBackground({&normal, &over});
            ASSERT_TRUE(watcher.WaitForDecodes(2));
            if (round == 1) {
                taken = (HBITMAP)over.Bitmap()->GetSafeHandle();
                ASSERT_NE(taken, nullptr);
            }
            for (const DecodeWatcher::Decode& decode : watcher.Decodes())
                EXPECT_EQ(IsDeleted(decode.bitmap), false) << "not before its picture goes";
        }
        EXPECT_TRUE(watcher.ThreadEnded());
        for (const DecodeWatcher::Decode& decode : watcher.Decodes()) EXPECT_TRUE(IsDeleted(decode.bitmap));
    }
}

TEST_F(LazyLookTest, ButtonsGoneWhileTheirPicturesDecodeLeaveNothingBehind) {
    // The buttons are a page's hold on its pictures. They go while the thread
    // is between the first picture and the rest: their going does not wait
    // for it, the pictures not reached are never decoded, and what was
    // decoded for them is deleted.
    DecodeWatcher watcher(folder + L"0.bmp");
    tagSKIN_LAYOUT buttonLayout{};
    std::vector<CSkinPicture*> batch;
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
        buttonLayout.pictures[look] = std::make_shared<CSkinPicture>(folder + std::to_wstring(look) + L".bmp");
        batch.push_back(buttonLayout.pictures[look].get());
    }
    // Kept here to the end: the last picture to go waits for the thread.
    SkinPictureRef last = buttonLayout.pictures[CBitmapBtn::LOOK_COUNT - 1];
    {
        CBitmapBtn first, second;
        for (CBitmapBtn* button : {&first, &second}) CreateSkinButtonFromRect(buttonLayout, button, kValue, &host);
        ASSERT_TRUE(first.IsWindow() && second.IsWindow());
        for (SkinPictureRef& picture : buttonLayout.pictures) picture.reset();
        CSkinPicture::DecodeInBackground(batch);
        ASSERT_TRUE(watcher.WaitUntilHeld());
    }
    EXPECT_TRUE(watcher.IsHolding()) << "the buttons went without waiting for the decode";
    watcher.Release();
    last.reset();
    EXPECT_TRUE(watcher.ThreadEnded());
    for (int look = CBitmapBtn::LOOK_NORMAL + 1; look < CBitmapBtn::LOOK_COUNT - 1; ++look)
        EXPECT_FALSE(watcher.Saw(folder + std::to_wstring(look) + L".bmp")) << look;
    for (const DecodeWatcher::Decode& decode : watcher.Decodes()) EXPECT_TRUE(IsDeleted(decode.bitmap)) << decode.path;
}

TEST_F(LazyLookTest, ButtonShowsALookDecodedAhead) {
    CSkinPicture::DecodeInBackground({pictures[CBitmapBtn::LOOK_NORMAL].get()});
    CBitmapBtn button;
    ASSERT_TRUE(ShowButton(button));
    ExpectSamePixels(ReadWindow(button), EagerCut(CBitmapBtn::LOOK_NORMAL));
}

}  // namespace
