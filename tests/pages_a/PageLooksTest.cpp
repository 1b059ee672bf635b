// The keyboard picture as shown: each key's look tells its function class,
// the keys this keyboard lacks never show, PC mode locks the keys, and the UK
// skin takes its state images from its own folder.
#include <gtest/gtest.h>

#include "DataFolder.h"
#include "KeyFunctions.h"
#include "Messages.h"
#include "PageHost.h"
#include "ProfileFile.h"
#include "TestSupport.h"

using namespace pagehost;

namespace {

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Writes a profile whose listed keys get the given class in bySelFunc and KEYFUNC_MACRO as their
// function; every other key keeps what ResetProfileData(1, ...) gave it.
void WriteProfileWithKeys(const wchar_t* name, const std::vector<std::pair<int, BYTE>>& keys) {
    // Static, so it is shared between calls; each call resets it first.
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    for (const auto& key : keys) {
        data.ButtonSet[key.first].bySelFunc = key.second;
        data.ButtonSet[key.first].byBtnFun = KEYFUNC_MACRO;
    }
    // A failure here ends only this helper, not the calling test.
    ASSERT_TRUE(WriteProfileFile(data, name, nullptr));
}

class PageLooks : public ::testing::Test {
protected:
    // Opens the page, then forces the frame and the page with all its child controls to paint now,
    // and dispatches what is queued, so PixelAt reads what has actually been drawn.
    void Start(int slot) {
        ASSERT_TRUE(library.OpenPage(slot));
        UpdateWindow(library.Frame());
        RedrawWindow(library.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        library.PumpPending();
    }
    // Samples the pixel at the centre of the key's rectangle.
    COLORREF KeyColour(int slot) {
        POINT centre = Centre(KeyRect(slot));
        return library.PixelAt(centre.x, centre.y);
    }
    SettingLibrary library;
};

TEST_F(PageLooks, EachKeyShowsItsFunctionClass) {
    const std::vector<std::pair<int, BYTE>> keys = {
        {5, KEYCLASS_DISABLE}, {6, KEYCLASS_MACRO}, {7, KEYCLASS_WINDOWS}, {9, KEYCLASS_LAUNCH_PROGRAM}};
    WriteProfileWithKeys(L"Profile 1", keys);
    Start(1);
    struct {
        int slot;
        COLORREF colour;
    } const expected[] = {
        {5, kDisableColour}, {6, kSetColour}, {7, kSetColour}, {8, kNormalColour}, {9, kSetColour}, {0, kNormalColour},
    };
    for (const auto& key : expected) {
        SCOPED_TRACE(key.slot);
        EXPECT_EQ(KeyColour(key.slot), key.colour);
    }

    // Another slot without a file: every key back to its plain look.
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, 0, 2);
    // The result is not checked; if key 5 never changes, the checks below report it.
    library.PumpUntil([&] { return KeyColour(5) == kNormalColour; });
    for (int slot : {5, 6, 7, 9}) EXPECT_EQ(KeyColour(slot), kNormalColour) << slot;
}

TEST_F(PageLooks, MissingKeysAreHiddenAndPcModeLocksTheRest) {
    Start(0);
    // Slot 0 is PC mode, so all 111 key controls exist but are disabled; 92, 96 and 108 are also
    // hidden.
    for (int slot = 0; slot < 111; ++slot) {
        SCOPED_TRACE(slot);
        HWND key = library.ControlAt(KeyRect(slot));
        ASSERT_NE(key, nullptr);
        bool missing = slot == 92 || slot == 96 || slot == 108;
        EXPECT_EQ(IsWindowVisible(key) != 0, !missing);
        EXPECT_FALSE(IsWindowEnabled(key));
    }
    // The other buttons stay usable in PC mode.
    EXPECT_TRUE(IsWindowEnabled(library.ControlAt(kApplyRect)));
    EXPECT_TRUE(IsWindowEnabled(library.ControlAt(ProfileRect(1))));
    EXPECT_FALSE(IsWindowEnabled(library.ControlAt(kLaunchRect))) << "LAUNCH is never offered";
}

TEST_F(PageLooks, PictureBehindTheControlsIsTheNormalImage) {
    Start(1);
    // Two points that no control covers, so they show the page picture itself.
    for (POINT free : {POINT{395, 150}, POINT{2, 298}}) EXPECT_EQ(library.PixelAt(free.x, free.y), kNormalColour);
}

TEST_F(PageLooks, UkSkinTakesStateImagesFromItsFolderButThePictureFromSkins) {
    // Naming UK here makes the page read its state images and keyboard layout from
    // Skins\Languages\UK.
    library.WriteText(L"Strings.xml", "<Strings><GLOBAL><LANG>UK</LANG></GLOBAL></Strings>");
    CreateDirectoryW((library.Folder() + L"Skins\\Languages").c_str(), nullptr);
    CreateDirectoryW((library.Folder() + L"Skins\\Languages\\UK").c_str(), nullptr);
    library.WriteSolidBitmap(L"Skins\\Languages\\UK\\Normal.bmp", 400, 300, kUkNormalColour);
    // The UK keyboard has its first key elsewhere.
    std::string keyboard =
        "<KeyboardButtons><KEYBOARD><BUTTON_1>B,20,200,16,20,,0</BUTTON_1></KEYBOARD></KeyboardButtons>";
    library.WriteText(L"Skins\\Languages\\UK\\KeyboardButtons.xml", keyboard);
    Start(1);

    HWND ukKey = library.ControlAt(RECT{20, 200, 36, 220});
    ASSERT_NE(ukKey, nullptr);
    // (28,210) is that key's centre, so the pixel shows the UK folder's normal image.
    EXPECT_EQ(library.PixelAt(28, 210), kUkNormalColour);
    EXPECT_EQ(library.PixelAt(395, 150), kNormalColour) << "the page picture itself comes from Skins";
}

}  // namespace
