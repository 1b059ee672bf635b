// CJK text that the settings page draws in the faces the programs name, read
// with its own glyphs whatever fonts the Wine session has: these run in the
// ordinary sessions (with Wine's own Tahoma and Liberation, as `apt install
// wine` brings) and again in the session without them (tools/wine-session.sh).
#include <gtest/gtest.h>

#include "GlyphShapes.h"
#include "PageHost.h"
#include "StagedAssets.h"
#include "TestSupport.h"

using namespace pagehost;

namespace {

// The page's label under the keyboard picture, drawn in "Arial".
const RECT kLightingLabel = {55, 260, 255, 278};
const int kMenuRowHeight = 18, kMenuWidth = 120, kMenuRows = 8;

std::wstring StagedText(const wchar_t* language, const wchar_t* section, const wchar_t* key) {
    std::wstring file =
        language[0] ? std::wstring(L"Skins\\Languages\\") + language + L"\\Strings.xml" : L"Strings.xml";
    return GetXmlValue(assets::Document(assets::Place::Device, file.c_str()), section, key);
}

// The fixture page's language document with the staged texts of one language.
std::string StringsOf(const wchar_t* language) {
    auto text = [&](const wchar_t* section, const wchar_t* key) {
        return "<" + testsupport::Utf8(key) + ">" + testsupport::Utf8(StagedText(language, section, key)) + "</" +
               testsupport::Utf8(key) + ">";
    };
    return "<Strings><GLOBAL><LANG>EN</LANG></GLOBAL><MAIN>" + text(L"MAIN", L"OK") + text(L"MAIN", L"CANCEL") +
           text(L"MAIN", L"APPLY") + text(L"MAIN", L"LIGHTING") + text(L"MAIN", L"IMPORT") + text(L"MAIN", L"EXPORT") +
           "</MAIN><LANGUAGE>" + text(L"LANGUAGE", L"ENGLISH") + text(L"LANGUAGE", L"CHINESE") +
           "</LANGUAGE></Strings>";
}

std::string Shapes(const testsupport::ScreenArea& area, const std::wstring& text) {
    return std::to_string(testsupport::DistinctGlyphShapes(area)) + " shapes for " +
           std::to_string(testsupport::DistinctCharacters(text)) + " characters of " + testsupport::Utf8(text);
}

// The label in the four CJK languages at once: a few characters of boxes drawn
// at different fractions of a pixel can make as many shapes as real glyphs.
TEST(PageCjkText, TheLightingLabelReadsInTheCjkLanguages) {
    std::wstring label;
    for (const wchar_t* language : {L"JP", L"KR", L"CS", L"CT"})
        label += (label.empty() ? L"" : L" ") + StagedText(language, L"MAIN", L"LIGHTING");
    SettingLibrary page;
    page.WriteText(L"Strings.xml", "<Strings><GLOBAL><LANG>EN</LANG></GLOBAL><MAIN><LIGHTING>" +
                                       testsupport::Utf8(label) + "</LIGHTING></MAIN></Strings>");
    ASSERT_TRUE(page.OpenPage(1));
    testsupport::ScreenArea shown;
    // The page paints once it is shown; its picture is there before its text.
    page.PumpUntil([&] {
        shown = testsupport::GrabClientArea(page.Page(), kLightingLabel);
        return testsupport::ShowsItsGlyphs(shown, label);
    });
    EXPECT_TRUE(testsupport::ShowsItsGlyphs(shown, label)) << Shapes(shown, label);
}

// "简体中文", the settings menu's Chinese row, in the English page, whose rows
// draw in "Arial".
TEST(SettingsMenuCjkText, TheChineseRowReadsInTheEnglishPage) {
    SettingLibrary page;
    page.WriteText(L"Strings.xml", StringsOf(L""));
    // Pictures of all the menu's rows, light under the rows' dark text.
    page.WriteSolidBitmap(L"Skins\\Menu_normal.jpg", kMenuWidth, kMenuRows * kMenuRowHeight, RGB(200, 200, 200));
    page.WriteSolidBitmap(L"Skins\\Menu_over.jpg", kMenuWidth, kMenuRows * kMenuRowHeight, RGB(230, 230, 230));
    ASSERT_TRUE(page.OpenPage(1));
    page.Press(kSettingRect);
    HWND menu = nullptr;
    ASSERT_TRUE(page.PumpUntil([&] { return (menu = OpenMenu()) != nullptr; }));
    const std::wstring chinese = StagedText(L"", L"LANGUAGE", L"CHINESE");
    ASSERT_EQ(chinese, L"\x7B80\x4F53\x4E2D\x6587");
    const int row = 3;  // import, export, English, Chinese
    HWND chineseRow = ChildAt(menu, {0, row * kMenuRowHeight, kMenuWidth, (row + 1) * kMenuRowHeight});
    ASSERT_NE(chineseRow, nullptr);
    testsupport::ScreenArea shown;
    page.PumpUntil([&] {
        shown = testsupport::GrabClientArea(chineseRow, {0, 0, kMenuWidth, kMenuRowHeight});
        return testsupport::ShowsItsGlyphs(shown, chinese);
    });
    EXPECT_TRUE(testsupport::ShowsItsGlyphs(shown, chinese)) << Shapes(shown, chinese);
}

}  // namespace
