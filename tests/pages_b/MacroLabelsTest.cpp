// The labels the macro editor paints into its dialogs' backgrounds, in a
// language whose characters the system's default face does not have: they
// are drawn in the language's own caption face, as every button is.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "MacroDlg.h"
#include "RealInput.h"
#include "TestSupport.h"

using namespace pagestest;

namespace {

// Japanese, with the face its language document names (Wine draws it with
// the CJK font of the test machine). The labels "X" and "Y" say east and
// west: one character each, in rectangles of the same size.
tagFIXTURE_LANGUAGE Japanese() {
    tagFIXTURE_LANGUAGE language;
    language.code = "JP";
    language.font = "Meiryo UI";
    language.macroStrings = "<X>\xE6\x9D\xB1</X><Y>\xE8\xA5\xBF</Y>";
    return language;
}
const RECT kEastLabel = {860, 262, 872, 280}, kWestLabel = {916, 262, 928, 280};

// The dialog's pixels in a rectangle of its client area, as painted.
std::vector<COLORREF> Pixels(HWND window, const RECT& rect) {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(window);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

bool AnyDrawn(const std::vector<COLORREF>& pixels) {
    for (COLORREF pixel : pixels)
        if (pixel != kBackgroundColour) return true;
    return false;
}

// Shows the dialog at the screen's corner, painted, and checks its two labels:
// a glyph the face lacks comes out as the same box for both characters.
void ExpectCharactersDrawn(CDialog& dialog) {
    dialog.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    const std::vector<COLORREF> east = Pixels(dialog.GetSafeHwnd(), kEastLabel);
    const std::vector<COLORREF> west = Pixels(dialog.GetSafeHwnd(), kWestLabel);
    EXPECT_TRUE(AnyDrawn(east)) << "nothing drawn";
    EXPECT_NE(east, west) << "both characters look the same: the face has neither";
}

}  // namespace

TEST(MacroLabels, AreDrawnInTheLanguagesFontInTheKeyAssignmentDialog) {
    InstallFixtureLibrary(Japanese());
    CPageWindow page;
    CKeyAssignmentDlg dialog;
    tagKEY_SETTING target{};
    dialog.SetKeyRecords([&](int) { return &target; });
    dialog.Create(&page, page.GetSafeHwnd());
    dialog.EditKey(44);  // single-key mode: the labels are part of the background on every tab
    ExpectCharactersDrawn(dialog);
}

TEST(MacroLabels, AreDrawnInTheLanguagesFontInTheMacroDialog) {
    InstallFixtureLibrary(Japanese());
    CPageWindow page;
    CMacroDlg dialog;
    dialog.Create(&page, page.GetSafeHwnd());
    ExpectCharactersDrawn(dialog);
}
