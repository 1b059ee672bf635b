// Every section and key that the programs read from the staged documents is
// there, in every language, and the layout values place each control inside
// its window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "StagedAssets.h"

using assets::Document;
using assets::Place;

namespace {

// Names one value in a document by section and key. Both pointers must outlive every use of the
// entry; that holds for the string literals and for the static names vector below.
struct Entry {
    const wchar_t* section;
    const wchar_t* key;
};

// The language document's entries, as the pages, dialogs, frame and loading bar read them.
const std::vector<Entry>& StringEntries() {
    // The immediately invoked lambda runs once, on the first call. The function-local static means
    // later calls get the same vector, so the pointers stored in it stay valid for the whole test
    // run.
    static std::vector<Entry> entries = [] {
        std::vector<Entry> e = {
            {L"GLOBAL", L"LANG"},
            {L"GLOBAL", L"FONT"},
            {L"GLOBAL", L"SIZE"},
            {L"NOOKBAR", L"LOADING"},
            {L"MAIN", L"BUTTON_SETTING"},
            {L"MAIN", L"BUTTON_MIN"},
            {L"MAIN", L"BUTTON_CLOSE"},
            {L"MAIN", L"OK"},
            {L"MAIN", L"APPLY"},
            {L"MAIN", L"CANCEL"},
            {L"MAIN", L"PCMODE"},
            {L"MAIN", L"PROFILE"},
            {L"MAIN", L"MACRO"},
            {L"MAIN", L"LAUNCH"},
            {L"MAIN", L"RESETPROFILE"},
            {L"MAIN", L"DEFAULT"},
            {L"MAIN", L"EXPORT"},
            {L"MAIN", L"IMPORT"},
            {L"MAIN", L"LIGHTING"},
            {L"MAIN", L"SINGLEKEY"},
            {L"MAIN", L"MEDIAKEY"},
            {L"LANGUAGE", L"ENGLISH"},
            {L"LANGUAGE", L"CHINESE"},
            {L"SINGLE_KEY", L"TITLE"},
            {L"MEDIA_KEY", L"TITLE"},
            {L"LAUNCH_PROGRAM", L"TITLE"},
            {L"WARN_STRING", L"WARNING"},
            {L"WARN_STRING", L"SAVE_CHANGE"},
            {L"WARN_STRING", L"DEL_MACRO"},
            {L"WARN_STRING", L"DEL_SPECTRUM"},
            {L"WARN_STRING", L"LAYER_RESET"},
            {L"WARN_STRING", L"MAXWARN"},
            {L"WARN_STRING", L"RECORD_OUTOFRANGE"},
            {L"WARN_STRING", L"YES"},
            {L"WARN_STRING", L"NO"},
            {L"WARN_STRING", L"OK"},
            {L"WARN_DLG", L"BUTTON_EXIT"},
            {L"WARN_DLG", L"BUTTON_OK"},
            {L"WARN_DLG", L"BUTTON_CANCEL"},
            {L"WARN_DLG", L"BUTTON_OK_2"},
            {L"WARN_DLG", L"BUTTON_CANCEL_2"},
            {L"WARN_DLG", L"BUTTON_OK_3"},
            {L"WARN_DLG", L"TEXT_TITLE"},
            {L"LIGHT_STRING", L"APPLY"},
            {L"LIGHT_STRING", L"CANCEL"},
            {L"LIGHT_STRING", L"BRIGHTNESS"},
            {L"LIGHT_STRING", L"SPEED"},
            {L"LIGHT_STRING", L"COLOR"},
            {L"FUNC_ADVANCE", L"DEFAULT"},
            {L"FUNC_ADVANCE", L"DISABLE"},
            {L"FUNC_ADVANCE", L"MACRO"},
            {L"FUNC_ADVANCE", L"PROFILE_SWITCH"},
            {L"FUNC_ADVANCE", L"LAUNCH_PROGRAM"},
            {L"FUNC_ADVANCE", L"MOUSE_FUNC"},
            {L"FUNC_ADVANCE", L"KEYBOARD_FUNC"},
            {L"FUNC_ADVANCE", L"MEDIA_FUNC"},
            {L"FUNC_ADVANCE", L"WINDOWS_FUNC"},
        };
        // Each loop puts one whole list under a single section. A key may appear under more than
        // one section, as STOP does under MACRO_STRING and FUNC_STRING, because a value is found
        // by the section and key together.
        for (const wchar_t* k : {L"MACRONAME",
                                 L"DELAYS",
                                 L"REPEAT",
                                 L"RECORD",
                                 L"STOP",
                                 L"CLEAR",
                                 L"UP",
                                 L"DOWN",
                                 L"TOP",
                                 L"BOTTOM",
                                 L"DELETE",
                                 L"DELAY_SETTING",
                                 L"RECORD_DELAY",
                                 L"DEFAULT_DELAY",
                                 L"MS",
                                 L"NO_DELAY",
                                 L"INSERT_EVENT",
                                 L"KEY_STROKE",
                                 L"MOUSE_BUTTON",
                                 L"DELAY_TIME",
                                 L"MOUSE_MOVEMENT",
                                 L"X",
                                 L"Y"})
            e.push_back({L"MACRO_STRING", k});
        // These keys are matched character for character against the documents' own keys, so each
        // spelling here must equal the document's spelling exactly as written.
        for (const wchar_t* k : {L"MODE_SWITCH1",
                                 L"MODE_SWITCH2",
                                 L"MODE_SWITCH3",
                                 L"MODE_SWITCH_CYCLE",
                                 L"MODE_SWITCH_UP",
                                 L"MODE_SWITCH_DOWN",
                                 L"MODE_SWITCHEX1",
                                 L"MODE_SWITCHEX2",
                                 L"MODE_SWITCHEX3",
                                 L"LAUNCH_PROGRAM_FUNC",
                                 L"MODE_SNIPER1",
                                 L"MODE_DPISWITCH1",
                                 L"MODE_DPISWITCH2",
                                 L"MODE_DPISWITCH3",
                                 L"MODE_DPISWITCH4",
                                 L"MODE_DPISWITCH5",
                                 L"MODE_DPISWITCH6",
                                 L"MODE_DPISWITCH7",
                                 L"LEFT_CLICK",
                                 L"RIGHT_CLICK",
                                 L"WHEEL_CLICK",
                                 L"DOUBLE_CLICK",
                                 L"BACKWRARD",
                                 L"SCROLL_UP",
                                 L"SCROLL_DOWN",
                                 L"MEDIAPLAYER",
                                 L"VOLUMN_UP",
                                 L"VOLUMN_DOWN",
                                 L"MUTE",
                                 L"PLAY_PAUSE",
                                 L"PREVIOUS_TRACK",
                                 L"NEXT_TRACK",
                                 L"STOP",
                                 L"SINGLE_KEY",
                                 L"WINDOWS_DESKTOP",
                                 L"WINDOWS_CALCULATOR",
                                 L"WINDOWS_ZOOM_IN",
                                 L"WINDOWS_ZOOM_OUT",
                                 L"WINDOWS_MYCOMPUTER",
                                 L"WINDOWS_MAIL",
                                 L"WINDOWS_WEBHOME",
                                 L"FORWARD",
                                 L"MACRO"})
            e.push_back({L"FUNC_STRING", k});
        // The page's messages, put together from these parts.
        for (const wchar_t* k : {L"NOT_SENT",
                                 L"PROFILE_NAMED",
                                 L"SAVE_FAILED",
                                 L"SAVE_FAILED_PROFILE",
                                 L"READ_FAILED",
                                 L"READ_FAILED_PROFILE",
                                 L"MACRO_SAVE_FAILED",
                                 L"MACRO_SAVE_FAILED_UNNAMED",
                                 L"SAVE_NOTHING_SENT",
                                 L"READ_NOTHING_SENT",
                                 L"CAUSE_HELD",
                                 L"CAUSE_DISK_FULL",
                                 L"CAUSE_DENIED",
                                 L"CAUSE_MISSING",
                                 L"CAUSE_BUSY",
                                 L"CAUSE_TOO_LONG",
                                 L"CAUSE_FOLDER_TOO_DEEP",
                                 L"CAUSE_BAD_NAME",
                                 L"CAUSE_DAMAGED",
                                 L"CAUSE_OTHER",
                                 L"DETAIL",
                                 L"KEYBOARD_CHANGE_NOT_KEPT",
                                 L"KEYBOARD_CHANGE_NO_PROFILE",
                                 L"NOT_SENT_OTHER_PROFILE",
                                 L"NOT_SENT_UNPLUGGED",
                                 L"NOT_SENT_CONFIG_UNREADABLE",
                                 L"NOT_SENT_PROFILE_UNREADABLE",
                                 L"NOT_SENT_MACRO_UNREADABLE",
                                 L"NOT_SENT_NO_LINKWARD",
                                 L"NOT_SENT_LINKWARD_STOPPED",
                                 L"NOT_SENT_LEFT_UNSENT",
                                 L"NOT_SENT_UNKNOWN",
                                 L"REACHED_NOTHING",
                                 L"REACHED_ALL_BUT",
                                 L"PART_RESET",
                                 L"PART_KEYS",
                                 L"PART_MACRO",
                                 L"PART_LIGHTING",
                                 L"PARTS_TWO",
                                 L"PARTS_THREE",
                                 L"MACRO_KEPT",
                                 L"DO_CHOOSE_IT",
                                 L"DO_PLUG_IN",
                                 L"DO_FREE_FILE",
                                 L"DO_START_LINKWARD",
                                 L"DO_APPLY"})
            e.push_back({L"WARN_STRING", k});
        // The vector is static so the strings outlive the lambda. It is reserved because each
        // entry keeps a pointer into a string held in the vector. Here 20 light effects plus 111
        // buttons make 131 strings, under the 200 reserved, so no push_back reallocates and moves
        // the earlier strings, which would leave their pointers dangling. Raising the loop bounds
        // past 200 strings in total needs a larger reserve.
        static std::vector<std::wstring> names;  // keeps the formatted keys alive
        names.reserve(200);
        // Produces LIGHT_EFFECT_1 through LIGHT_EFFECT_20. to_wstring adds no leading zeros, so
        // the tenth key is LIGHT_EFFECT_10.
        for (int n = 1; n <= 20; ++n) {
            names.push_back(L"LIGHT_EFFECT_" + std::to_wstring(n));
            e.push_back({L"LIGHT_STRING", names.back().c_str()});
        }
        // One caption key per keyboard button, BUTTON_1 to BUTTON_111, the same numbering the key
        // rectangle test reads from KeyboardButtons.xml.
        for (int n = 1; n <= 111; ++n) {
            names.push_back(L"BUTTON_" + std::to_wstring(n));
            e.push_back({L"KEYBOARD", names.back().c_str()});
        }
        // The pointers into names stay valid after this return because nothing pushes to names
        // again once the lambda has run.
        return e;
    }();
    return entries;
}

// Captions that must stay empty: a caption would hide the swatch, the palette,
// the colour preset or the check mark drawn in the button's own picture.
const Entry kEmptyCaptions[] = {
    {L"LIGHTING", L"BUTTON_ALLKEYRECT"},  {L"LIGHTING", L"BUTTON_SINGLERECT"},  {L"LIGHTING", L"RECT_COLOR"},
    {L"LIGHTING", L"RECT_COLORSLIDER_1"}, {L"LIGHTING", L"RECT_COLORSLIDER_8"}, {L"MACRO", L"BUTTON_RECORDDELAY"},
};

// One language document: the place whose folder holds it, its path inside that folder, and the
// code its GLOBAL/LANG value must equal.
struct LanguageFile {
    Place place;
    const wchar_t* path;
    const wchar_t* lang;  // GLOBAL / LANG
};

// Device has its English file at the folder's root and six translations under Skins\\Languages.
// Shellward and Linkward have only an English file, yet each of the nine rows is checked against
// the full caption list.
const LanguageFile kLanguages[] = {
    {Place::Device, L"Strings.xml", L"EN"},
    {Place::Device, L"Skins\\Languages\\GE\\Strings.xml", L"GE"},
    {Place::Device, L"Skins\\Languages\\FR\\Strings.xml", L"FR"},
    {Place::Device, L"Skins\\Languages\\JP\\Strings.xml", L"JP"},
    {Place::Device, L"Skins\\Languages\\KR\\Strings.xml", L"KR"},
    {Place::Device, L"Skins\\Languages\\CS\\Strings.xml", L"CS"},
    {Place::Device, L"Skins\\Languages\\CT\\Strings.xml", L"CT"},
    {Place::Shellward, L"Strings.xml", L"EN"},
    {Place::Linkward, L"Strings.xml", L"EN"},
};

// For each file, the document must declare its own language, give a non-empty value for every
// listed and generated entry, and leave the six picture-only captions empty. EXPECT rather than
// ASSERT lets one run report every missing key across all nine files.
TEST(AssetDocuments, EveryLanguageHoldsEveryCaption) {
    for (const auto& file : kLanguages) {
        CXmlDoc& doc = Document(file.place, file.path);
        // Attaches the file's path to every failure in this iteration, because the entry messages
        // name only the section and key.
        SCOPED_TRACE(testing::PrintToString(std::wstring(file.path)));
        // The document's own code must equal the row's, so a file copied into the wrong language
        // folder fails here even if all its captions are present.
        EXPECT_EQ(GetXmlValue(doc, L"GLOBAL", L"LANG"), file.lang);
        for (const auto& e : StringEntries())
            EXPECT_FALSE(GetXmlValue(doc, e.section, e.key).empty())
                << testing::PrintToString(std::wstring(e.section) + L"/" + e.key);
        // None of these six section and key pairs appears in StringEntries, whose sections are all
        // different, so the two loops never demand opposite things of one key.
        for (const auto& e : kEmptyCaptions)
            EXPECT_TRUE(GetXmlValue(doc, e.section, e.key).empty())
                << testing::PrintToString(std::wstring(e.section) + L"/" + e.key);
    }
}

TEST(AssetDocuments, TranslationsDifferFromEnglishWhereTheyShould) {
    // A translation that fell back to English would show English captions.
    CXmlDoc& english = Document(Place::Device, L"Strings.xml");
    // Only the six sample pairs below are compared, not every caption, so a translation that keeps
    // English elsewhere still passes.
    for (const auto& file : kLanguages) {
        // Skips all three English rows, including Shellward's and Linkward's, so only the six
        // Device translations are compared with Device's English file.
        if (std::wstring(file.lang) == L"EN") continue;
        CXmlDoc& doc = Document(file.place, file.path);
        // The structured binding copies the two pointers out of each Entry in the braced list.
        for (auto [section, key] :
             {Entry{L"MAIN", L"APPLY"}, Entry{L"WARN_STRING", L"SAVE_CHANGE"}, Entry{L"WARN_STRING", L"NOT_SENT"},
              Entry{L"WARN_STRING", L"CAUSE_HELD"}, Entry{L"FUNC_STRING", L"MUTE"}, Entry{L"MACRO_STRING", L"RECORD"}})
            EXPECT_NE(GetXmlValue(doc, section, key), GetXmlValue(english, section, key))
                << testing::PrintToString(std::wstring(file.lang) + L" " + section + L"/" + key);
    }
}

// One window to check: the document and section holding its layout values, the window's client
// size in pixels, and the control keys whose rectangles must fit inside it.
struct LayoutWindow {
    Place place;
    const wchar_t* document;
    const wchar_t* section;
    int width, height;
    std::vector<const wchar_t*> keys;
};

// Shared by the bounds test and the toggle test, so a key added here is checked by both. Like
// StringEntries, it is built once and returned by reference.
const std::vector<LayoutWindow>& LayoutWindows() {
    static const std::vector<LayoutWindow> windows = {
        {Place::Device,
         L"Buttons.xml",
         L"MAIN",
         1330,
         560,
         {L"BUTTON_SETTING", L"BUTTON_MIN", L"BUTTON_CLOSE", L"BUTTON_OK", L"BUTTON_APPLY", L"BUTTON_CANCEL",
          L"BUTTON_FUNC_TEXT", L"BUTTON_KEY_TEXT", L"BUTTON_PROFILE_0", L"BUTTON_PROFILE_1", L"BUTTON_PROFILE_2",
          L"BUTTON_PROFILE_3", L"BUTTON_MACRO", L"BUTTON_LAUNCH", L"BUTTON_BACKLIGHT", L"BUTTON_RESET",
          L"BUTTON_EXPORT", L"BUTTON_IMPORT", L"PROFILE_ICON"}},
        {Place::Device,
         L"Buttons.xml",
         L"KEY_ASSIGNMENT",
         1060,
         452,
         {L"BUTTON_TITLE", L"BUTTON_MACROTITLE", L"BUTTON_OK", L"BUTTON_CANCEL", L"BUTTON_SINGLEKEY", L"BUTTON_MACRO",
          L"BUTTON_MEDIA", L"BUTTON_LAUNCH", L"BUTTON_RESET", L"BUTTON_CKEY", L"BUTTON_MEDIAMENU"}},
        {Place::Device,
         L"Buttons.xml",
         L"MACRO",
         1060,
         452,
         {L"BUTTON_TXDELAY",     L"BUTTON_TXREPEAT", L"EDIT_MACRONAME", L"BUTTON_MACROMENU",   L"BUTTON_MACRONEW",
          L"BUTTON_MACRODELETE", L"BUTTON_RECORD",   L"BUTTON_CLEAR",   L"BUTTON_UP",          L"BUTTON_DOWN",
          L"BUTTON_TOP",         L"BUTTON_BOTTOM",   L"BUTTON_DELETE",  L"BUTTON_RECORDDELAY", L"MACRO_DISPLAY",
          L"EDIT_REPEAT",        L"BUTTON_TITLE",    L"BUTTON_OK",      L"BUTTON_CANCEL",      L"BUTTON_EXIT"}},
        {Place::Device,
         L"Buttons.xml",
         L"LIGHTING",
         1330,
         560,
         {L"BUTTON_CUS_ASSIGN",
          L"BUTTON_CUS_DELETE",
          L"BUTTON_CUS_ALLKEY",
          L"BUTTON_CUS_SINGLEKEY",
          L"BUTTON_ALLKEYRECT",
          L"BUTTON_SINGLERECT",
          L"RECT_COLOR",
          L"BUTTON_MENU",
          L"TEXT_BRIGHT",
          L"TEXT_SPEED",
          L"TEXT_COLOR",
          L"EDIT_R",
          L"EDIT_G",
          L"EDIT_B",
          L"BUTTON_APPLY",
          L"BUTTON_CANCEL",
          L"RECT_COLORSLIDER_1",
          L"RECT_COLORSLIDER_2",
          L"RECT_COLORSLIDER_3",
          L"RECT_COLORSLIDER_4",
          L"RECT_COLORSLIDER_5",
          L"RECT_COLORSLIDER_6",
          L"RECT_COLORSLIDER_7",
          L"RECT_COLORSLIDER_8",
          L"SLIDER_BRIGHT",
          L"SLIDER_SPEED",
          L"SLIDER_COLOR"}},
        {Place::Device,
         L"Buttons.xml",
         L"WARN_DLG",
         640,
         250,
         {L"BUTTON_OK", L"BUTTON_CANCEL", L"BUTTON_OK_3", L"BUTTON_EXIT"}},
        {Place::Shellward,
         L"FrameButtons.xml",
         L"WARN_DLG",
         520,
         220,
         {L"BUTTON_OK", L"BUTTON_CANCEL", L"BUTTON_OK_2", L"BUTTON_CANCEL_2", L"BUTTON_OK_3", L"TEXT_TITLE"}},
    };
    return windows;
}

TEST(AssetDocuments, EveryControlLiesInsideItsWindow) {
    for (const auto& w : LayoutWindows()) {
        CXmlDoc& doc = Document(w.place, w.document);
        for (const wchar_t* key : w.keys) {
            // The checks below treat right and bottom as exclusive edges. A control ending exactly
            // at the window's edge, for example right 1330 in MAIN, still passes.
            RECT r = assets::LayoutRect(doc, w.section, key);
            SCOPED_TRACE(testing::PrintToString(std::wstring(w.section) + L"/" + key));
            // Strictly less, so a zero-width or inverted rectangle fails.
            EXPECT_LT(r.left, r.right);
            EXPECT_LT(r.top, r.bottom);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, w.width);
            EXPECT_LE(r.bottom, w.height);
        }
    }
}

TEST(AssetDocuments, MenusOpenInsideTheirWindowsOverNoControlShownWithThem) {
    // A menu opens at its field's left and bottom edges, as wide as the field
    // and as high as its rows of 18 pixels; it may cover the list it chooses
    // for, and what the dialog's mode hides, but no control shown with it.
    struct MenuCase {
        const wchar_t* section;
        int width, height;  // the window's
        const wchar_t* field;
        int rows;
        std::vector<const wchar_t*> uncovered;
    };
    // rows is the number of 18-pixel rows each menu can show. The MAIN settings menu has 4 rows,
    // 72 pixels; the KEY_ASSIGNMENT media menu 8 rows, 144 pixels; the MACRO name menu 6 rows, 108
    // pixels. Each uncovered list names the controls visible while that menu is open.
    const MenuCase cases[] = {
        {L"MAIN", 1330, 560, L"BUTTON_SETTING", 4, {L"BUTTON_MIN", L"BUTTON_CLOSE", L"BUTTON_PROFILE_0"}},
        {L"KEY_ASSIGNMENT",
         1060,
         452,
         L"BUTTON_MEDIAMENU",
         8,
         {L"BUTTON_RESET", L"BUTTON_OK", L"BUTTON_CANCEL", L"BUTTON_SINGLEKEY", L"BUTTON_MACRO", L"BUTTON_MEDIA",
          L"BUTTON_LAUNCH"}},
        {L"MACRO",
         1060,
         452,
         L"EDIT_MACRONAME",
         6,
         {L"BUTTON_MACROMENU", L"BUTTON_MACRONEW", L"BUTTON_MACRODELETE", L"BUTTON_TXDELAY", L"BUTTON_UP",
          L"BUTTON_DOWN", L"BUTTON_TOP", L"BUTTON_BOTTOM", L"BUTTON_DELETE", L"BUTTON_RECORD", L"BUTTON_CLEAR",
          L"BUTTON_TXREPEAT", L"EDIT_REPEAT", L"BUTTON_OK", L"BUTTON_CANCEL"}},
    };
    // All three sections come from the one Device Buttons.xml. Each case therefore carries its own
    // window size instead of looking it up in LayoutWindows.
    CXmlDoc& doc = Document(Place::Device, L"Buttons.xml");
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.section) + L"/" + c.field));
        const RECT field = assets::LayoutRect(doc, c.section, c.field);
        // Worked example: a field at (100, 40)-(300, 60) with 4 rows gives a menu at (100,
        // 60)-(300, 132).
        const RECT menu{field.left, field.bottom, field.right, field.bottom + c.rows * 18};
        // Only left, right and bottom need checking. The top equals the field's bottom, which the
        // bounds test already holds inside the window.
        EXPECT_GE(menu.left, 0);
        EXPECT_LE(menu.right, c.width);
        EXPECT_LE(menu.bottom, c.height);
        for (const wchar_t* key : c.uncovered) {
            const RECT control = assets::LayoutRect(doc, c.section, key);
            RECT overlap;
            // IntersectRect reports only a non-empty overlap. A control whose top equals the
            // menu's bottom touches the menu without overlapping it, and passes.
            EXPECT_FALSE(IntersectRect(&overlap, &menu, &control)) << testing::PrintToString(key);
        }
    }
}

TEST(AssetDocuments, NoLayoutValueMakesAToggle) {
    // The pages set the checked looks themselves; a toggle would flip them back.
    for (const auto& w : LayoutWindows())
        for (const wchar_t* key : w.keys) {
            // Value-initialized, so any field the parse leaves untouched reads as zero rather than
            // an indeterminate value.
            tagSKIN_RECT parsed{};
            // The raw value is read from the document because the flag is not part of the RECT
            // that LayoutRect returns.
            std::wstring value = GetXmlValue(Document(w.place, w.document), w.section, key);
            ParseSkinRect(value.c_str(), parsed);
            EXPECT_FALSE(parsed.bFlag) << testing::PrintToString(value);
        }
}

TEST(AssetDocuments, KeyRectanglesDoNotOverlapAndFitThePage) {
    // The lighting dialog shows all 111 key buttons at once, hidden slots too.
    for (const wchar_t* path : {L"KeyboardButtons.xml", L"Skins\\Languages\\UK\\KeyboardButtons.xml"}) {
        // The default layout and the UK layout get the same checks: all 111 keys kept apart and
        // inside the 1330 by 560 page.
        CXmlDoc& doc = Document(Place::Device, path);
        std::vector<RECT> keys;
        for (int n = 1; n <= 111; ++n) {
            RECT r = assets::LayoutRect(doc, L"KEYBOARD", (L"BUTTON_" + std::to_wstring(n)).c_str());
            // Strictly over 30 pixels, so a key exactly 30 pixels wide or high fails.
            EXPECT_GT(r.right - r.left, 30) << n;
            EXPECT_GT(r.bottom - r.top, 30) << n;
            EXPECT_LE(r.right, 1330);
            EXPECT_LE(r.bottom, 560);
            // Each new key is tested against every earlier one, so each of the 6105 pairs among
            // the 111 keys is checked once. The messages number keys from 1, matching the BUTTON_
            // suffix.
            for (size_t i = 0; i < keys.size(); ++i) {
                RECT overlap;
                EXPECT_FALSE(IntersectRect(&overlap, &keys[i], &r)) << "keys " << i + 1 << " and " << n;
            }
            keys.push_back(r);
        }
    }
}

// The frame's debug switch must read 0 in the staged document, while a name for the debug device
// must still be present. The three warning-dialog state pictures and the base mask must also be
// named.
TEST(AssetDocuments, FrameDocumentsNameTheirPicturesAndDebugDevice) {
    CXmlDoc& skins = Document(Place::Shellward, L"FrameSkins.xml");
    EXPECT_EQ(GetXmlValue(skins, L"DEBUG", L"DEBUG"), L"0");
    EXPECT_FALSE(GetXmlValue(skins, L"DEBUG", L"DEBUG_NAME").empty());
    for (const wchar_t* key : {L"MAIN_NORMAL", L"MAIN_OVER", L"MAIN_DOWN"})
        EXPECT_FALSE(GetXmlValue(skins, L"WARN_0", key).empty()) << testing::PrintToString(key);
    EXPECT_FALSE(GetXmlValue(skins, L"BASE", L"BK_MASK").empty());
}

// Only these four entries of the KEYTABLE section must be present; other codes in the table are
// not checked.
TEST(AssetDocuments, KeyTableNamesTheFixedKeys) {
    CXmlDoc& table = Document(Place::Device, L"table.xml");
    for (const wchar_t* key : {L"CODE_08", L"CODE_0d", L"CODE_20", L"CODE_201"})
        EXPECT_FALSE(GetXmlValue(table, L"KEYTABLE", key).empty()) << testing::PrintToString(key);
}

}  // namespace
