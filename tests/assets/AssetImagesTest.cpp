// Every picture the programs load decodes through the project's image helper at
// the size its window needs; masks give the regions the windows need; the state
// pictures draw the keys at exactly the layout's rectangles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageHelpers.h"
#include "StagedAssets.h"

using assets::Document;
using assets::Picture;
using assets::Place;

namespace {

// The main page's size. The page, lighting and frame mask pictures must decode at exactly this
// size.
const int kPageW = 1330, kPageH = 560;

// One picture the programs load: where it lives, its path under that place's folder, and the exact
// pixel size it must decode to.
struct Expected {
    Place place;
    std::wstring path;  // relative to the place's folder
    int width, height;
};

// Document is looked up by place and file name, so the same file name under two places reads two
// separate documents.
std::wstring SkinValue(Place place, const wchar_t* doc, const wchar_t* section, const wchar_t* key) {
    return GetXmlValue(Document(place, doc), section, key);
}

std::vector<Expected> ExpectedPictures() {
    std::vector<Expected> e;
    // Adds one expected picture per key, with the name looked up in Skins.xml under the given
    // section. An empty name is reported here but still pushed, so the decode test then also fails
    // on the bare folder path.
    auto fromSkins = [&](const wchar_t* folder, const wchar_t* section, std::vector<const wchar_t*> keys, int w,
                         int h) {
        for (const wchar_t* key : keys) {
            std::wstring name = SkinValue(Place::Device, L"Skins.xml", section, key);
            EXPECT_FALSE(name.empty()) << testing::PrintToString(std::wstring(section) + L"/" + key);
            e.push_back({Place::Device, std::wstring(folder) + name, w, h});
        }
    };
    const std::vector<const wchar_t*> pageStates = {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN", L"MAIN_DISABLE",
                                                    L"MAIN_SET"};
    fromSkins(L"Skins\\", L"MAIN", pageStates, kPageW, kPageH);
    // The UK folder's page pictures take their names from the same Skins.xml section. Both folders
    // must therefore hold files with the same names.
    fromSkins(L"Skins\\Languages\\UK\\", L"MAIN", pageStates, kPageW, kPageH);
    fromSkins(L"Skins\\", L"MAIN", {L"MAIN_MASK"}, kPageW, kPageH);
    fromSkins(L"Skins\\", L"KEY_ASSIGNMENT", {L"MAIN_BASE", L"MAIN_NORMAL", L"MAIN_OVER"}, 1060, 452);
    fromSkins(L"Skins\\", L"MACRO", {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"}, 1060, 452);
    fromSkins(L"Skins\\", L"LIGHTING",
              {L"MAIN_BASE", L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN", L"CUSTOMIZE_NORMAL", L"CUSTOMIZE_OVER",
               L"BREATHING_NORMAL", L"BREATHING_DOWN"},
              kPageW, kPageH);
    fromSkins(L"Skins\\Languages\\UK\\", L"LIGHTING", {L"MAIN_BASE", L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"},
              kPageW, kPageH);
    // The slider picture is the only small one here, 12 by 18 pixels.
    fromSkins(L"Skins\\", L"LIGHTING", {L"SLIDER_NORMAL_JPG"}, 12, 18);
    fromSkins(L"Skins\\Warn\\", L"WARN_0", {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"}, 640, 250);
    fromSkins(L"Skins\\Warn\\", L"WARN_1", {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"}, 640, 250);
    // This mask's size comes from the layout rather than a constant. It must equal the BUTTON_71
    // rectangle: for example, (700, 200)-(790, 240) gives 90 by 40.
    RECT enter = assets::LayoutRect(Document(Place::Device, L"KeyboardButtons.xml"), L"KEYBOARD", L"BUTTON_71");
    e.push_back({Place::Device, L"Skins\\EnterMask.bmp", enter.right - enter.left, enter.bottom - enter.top});
    e.push_back({Place::Device, L"Skins\\Lighting_Custom_mask.bmp", kPageW, kPageH});
    e.push_back({Place::Shellward, L"skins\\" + SkinValue(Place::Shellward, L"FrameSkins.xml", L"BASE", L"BK_MASK"),
                 kPageW, kPageH});
    // Shellward and Device each keep a copy under FrameSkins\\Warn. Both copies use the names from
    // Shellward's FrameSkins.xml and must be 520 by 220.
    for (Place place : {Place::Shellward, Place::Device})
        for (const wchar_t* key : {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"})
            e.push_back({place, L"FrameSkins\\Warn\\" + SkinValue(Place::Shellward, L"FrameSkins.xml", L"WARN_0", key),
                         520, 220});
    // Linkward's loading bar pictures are named directly rather than through a document, at 750 by
    // 160.
    for (const wchar_t* name : {L"updatebar_Mask.bmp", L"updatebar_n.jpg", L"updatebar_o.jpg"})
        e.push_back({Place::Linkward, std::wstring(L"skins\\") + name, 750, 160});
    return e;
}

// ASSERT stops the test at the first picture that fails to decode, so later pictures go unchecked
// until that one decodes. The size checks use EXPECT and report both dimensions.
TEST(AssetImages, EveryPictureDecodesAtItsWindowsSize) {
    for (const auto& x : ExpectedPictures()) {
        Picture p(assets::Folder(x.place) + x.path);
        SCOPED_TRACE(testing::PrintToString(x.path));
        ASSERT_NE(p.bitmap, nullptr);
        EXPECT_EQ(p.size.cx, x.width);
        EXPECT_EQ(p.size.cy, x.height);
    }
}

TEST(AssetImages, MenusAreAsWideAsTheFieldsTheyDropFrom) {
    // The settings menu and the macro menus share their pictures, so their
    // fields share a width. Heights: the most rows each menu shows.
    struct MenuCase {
        const wchar_t *normal, *over;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> fields;  // section, key in Buttons.xml
        int height;
    };
    // Heights are 8 rows of 18 pixels, 144, for the first two menus, and 5 rows of 16 pixels, 80,
    // for the effect menu. The first row serves two fields, so BUTTON_SETTING and EDIT_MACRONAME
    // must share one width.
    const MenuCase cases[] = {
        {L"Menu_normal.jpg", L"Menu_over.jpg", {{L"MAIN", L"BUTTON_SETTING"}, {L"MACRO", L"EDIT_MACRONAME"}}, 8 * 18},
        {L"Menu_Media_Normal.jpg", L"Menu_Media_Over.jpg", {{L"KEY_ASSIGNMENT", L"BUTTON_MEDIAMENU"}}, 8 * 18},
        {L"menu_effect_normal.jpg", L"menu_effect_over.jpg", {{L"LIGHTING", L"BUTTON_MENU"}}, 5 * 16},
    };
    for (const MenuCase& c : cases) {
        for (const wchar_t* name : {c.normal, c.over}) {
            Picture p(assets::Folder(Place::Device) + L"Skins\\" + name);
            ASSERT_NE(p.bitmap, nullptr) << testing::PrintToString(std::wstring(name));
            EXPECT_EQ(p.size.cy, c.height) << testing::PrintToString(std::wstring(name));
            for (auto [section, key] : c.fields) {
                RECT field = assets::LayoutRect(Document(Place::Device, L"Buttons.xml"), section, key);
                EXPECT_EQ(p.size.cx, field.right - field.left)
                    << testing::PrintToString(std::wstring(name) + L" / " + section + L"/" + key);
            }
        }
    }
}

// Sum of the absolute differences of the three colour bytes, from 0 to 765. For example, black
// against 0x0A0A0A gives 10 + 10 + 10 = 30.
int Distance(COLORREF a, COLORREF b) {
    return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
           std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
}

std::vector<RECT> KeyRects() {
    std::vector<RECT> keys;
    for (int n = 1; n <= 111; ++n)
        keys.push_back(assets::LayoutRect(Document(Place::Device, L"KeyboardButtons.xml"), L"KEYBOARD",
                                          (L"BUTTON_" + std::to_wstring(n)).c_str()));
    return keys;
}

// PtInRect counts left and top as inside and right and bottom as outside, so a point on a key's
// right edge is not in that key.
bool InAnyKey(const std::vector<RECT>& keys, int x, int y) {
    POINT pt{x, y};
    for (const auto& k : keys)
        if (PtInRect(&k, pt)) return true;
    return false;
}

TEST(AssetImages, PageStatePicturesDrawEveryKeyAtItsRectangle) {
    std::vector<RECT> keys = KeyRects();
    for (const wchar_t* state : {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN", L"MAIN_DISABLE", L"MAIN_SET"}) {
        Picture p(assets::Folder(Place::Device) + L"Skins\\" + SkinValue(Place::Device, L"Skins.xml", L"MAIN", state));
        ASSERT_NE(p.bitmap, nullptr);
        // The keyboard body between the keys, next to the Esc key.
        COLORREF body = p.Pixel(keys[0].right + 20, keys[0].top + 5);
        // Per key: one pixel in from the left edge, at the vertical middle, must differ from the
        // body by more than 20. The first pixel right of the cap is compared with the body only
        // when it lies in no other key and inside the x bound, and must then differ by less than
        // 24.
        for (size_t i = 0; i < keys.size(); ++i) {
            const RECT& k = keys[i];
            SCOPED_TRACE(testing::PrintToString(std::wstring(state) + L" key " + std::to_wstring(i + 1)));
            // Vertical middle of the cap; integer division rounds down.
            int cy = (k.top + k.bottom) / 2;
            // Inside the cap, one pixel in from the left edge, the picture is not the body.
            EXPECT_GT(Distance(p.Pixel(k.left + 1, cy), body), 20);
            // Just right of the cap, in the gap, it is the body again.
            if (!InAnyKey(keys, k.right + 1, cy) && k.right + 2 < 1313)
                EXPECT_LT(Distance(p.Pixel(k.right + 1, cy), body), 24);
        }
    }
}

// Samples each key's centre in the breathing picture. Red and green must each lie within 4 of
// blue, and blue must exceed 60.
TEST(AssetImages, LightingKeysAreGreySoThatTintingColoursThem) {
    Picture p(assets::Folder(Place::Device) + L"Skins\\" +
              SkinValue(Place::Device, L"Skins.xml", L"LIGHTING", L"BREATHING_NORMAL"));
    ASSERT_NE(p.bitmap, nullptr);
    for (const RECT& k : KeyRects()) {
        COLORREF c = p.Pixel((k.left + k.right) / 2, (k.top + k.bottom) / 2);
        int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        EXPECT_LE(std::abs(r - b), 4);
        EXPECT_LE(std::abs(g - b), 4);
        EXPECT_GT(b, 60);  // the blue byte is the tint's intensity
    }
}

TEST(AssetImages, PaletteHoldsKnownColoursWhereTheDialogPicks) {
    // The palette rectangle (25, 401)-(257, 433): hues across its middle row.
    struct Known {
        int x, y;
        COLORREF rgb;
    };  // rgb as 0x00RRGGBB
    // Expected values are written as 0x00RRGGBB because Pixel's result is compared with them
    // directly.
    const Known known[] = {{25, 417, 0xFF0100}, {97, 417, 0x00FF00}, {169, 417, 0x0000FF}, {241, 401, 0xFFFFFF}};
    for (const wchar_t* key : {L"MAIN_BASE", L"CUSTOMIZE_NORMAL"}) {
        Picture p(assets::Folder(Place::Device) + L"Skins\\" +
                  SkinValue(Place::Device, L"Skins.xml", L"LIGHTING", key));
        ASSERT_NE(p.bitmap, nullptr);
        for (const auto& k : known)
            EXPECT_EQ(p.Pixel(k.x, k.y), k.rgb) << testing::PrintToString(key) << " at " << k.x << "," << k.y;
        // Every colour of the full-colour row can be picked (the dialog ignores values below 350).
        for (int x = 25; x < 257; ++x) {
            COLORREF c = p.Pixel(x, 417);
            // Swaps the bytes into a COLORREF laid out as 0x00BBGGRR. For example, the pixel
            // 0xFF0100 becomes RGB(255, 1, 0) = 0x0001FF = 511, which passes. A result below 350
            // needs no blue, and a green byte of at most 1.
            COLORREF picked = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
            EXPECT_GE(picked, 350u) << x;
        }
    }
}

// A mask picture, with points its region must contain and points it must exclude.
struct RegionCase {
    Place place;
    std::wstring picture;
    std::vector<POINT> inside, outside;
};

// Integer midpoint, rounding down.
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(AssetImages, MasksGiveTheRegionsTheirWindowsNeed) {
    CXmlDoc& buttons = Document(Place::Device, L"Buttons.xml");
    auto at = [&](const wchar_t* section, const wchar_t* key) {
        return Centre(assets::LayoutRect(buttons, section, key));
    };
    std::vector<POINT> keys;
    for (const RECT& k : KeyRects()) keys.push_back(Centre(k));
    // Both lists start with all 111 key centres, so the page mask and the lighting mask must each
    // include every key.
    std::vector<POINT> pageControls = keys, lightingControls = keys;
    for (const wchar_t* key :
         {L"BUTTON_SETTING", L"BUTTON_CLOSE", L"BUTTON_PROFILE_0", L"BUTTON_BACKLIGHT", L"BUTTON_APPLY"})
        pageControls.push_back(at(L"MAIN", key));
    for (const wchar_t* key : {L"BUTTON_MENU", L"SLIDER_BRIGHT", L"SLIDER_SPEED", L"RECT_COLOR", L"EDIT_R",
                               L"BUTTON_CUS_ASSIGN", L"RECT_COLORSLIDER_8", L"BUTTON_APPLY", L"BUTTON_CANCEL"})
        lightingControls.push_back(at(L"LIGHTING", key));
    const std::vector<RegionCase> cases = {
        {Place::Device,
         L"Skins\\" + SkinValue(Place::Device, L"Skins.xml", L"MAIN", L"MAIN_MASK"),
         pageControls,
         {{0, 0}, {kPageW - 1, kPageH - 1}}},
        // The lighting dialog covers its panel and the keyboard, never the page's
        // title bar, profiles, lighting switch, caption or command buttons.
        {Place::Device,
         L"Skins\\Lighting_Custom_mask.bmp",
         lightingControls,
         {at(L"MAIN", L"BUTTON_BACKLIGHT"),
          at(L"MAIN", L"BUTTON_PROFILE_3"),
          at(L"MAIN", L"BUTTON_CLOSE"),
          at(L"MAIN", L"BUTTON_OK"),
          at(L"MAIN", L"BUTTON_MACRO"),
          {60, 265}}},
        {Place::Shellward,
         L"skins\\" + SkinValue(Place::Shellward, L"FrameSkins.xml", L"BASE", L"BK_MASK"),
         pageControls,
         {{0, 0}}},
        {Place::Linkward,
         L"skins\\updatebar_Mask.bmp",
         {{175, 60}, {574, 104}, {20, 126}, {730, 126}},
         {{0, 0}, {749, 159}}},
        {Place::Device, L"Skins\\EnterMask.bmp", {{25, 20}, {3, 20}}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.picture));
        Picture p(assets::Folder(c.place) + c.picture);
        ASSERT_NE(p.bitmap, nullptr);
        // BitmapToRegion turns the mask picture into a region. The region is deleted only after
        // all its points are tested.
        HRGN region = BitmapToRegion(p.bitmap);
        ASSERT_NE(region, nullptr);
        for (POINT pt : c.inside) EXPECT_TRUE(PtInRegion(region, pt.x, pt.y)) << pt.x << "," << pt.y;
        for (POINT pt : c.outside) EXPECT_FALSE(PtInRegion(region, pt.x, pt.y)) << pt.x << "," << pt.y;
        DeleteObject(region);
    }
}

}  // namespace
