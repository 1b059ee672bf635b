// The page's tooltips: building the page makes none of their windows; the real
// pointer resting on a button brings up that button's tooltip with its text.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "PageHost.h"
#include "RealInput.h"

using namespace pagehost;

namespace {

std::vector<HWND> TooltipsOfThread() {
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            wchar_t name[64] = L"";
            GetClassNameW(window, name, 64);
            if (wcscmp(name, TOOLTIPS_CLASSW) == 0) ((std::vector<HWND>*)list)->push_back(window);
            return TRUE;
        },
        (LPARAM)&found);
    return found;
}

// The text of the button's tool in the tooltip showing now; empty when none shows.
std::wstring ShownTooltipText(HWND button) {
    for (HWND tip : TooltipsOfThread()) {
        if (!IsWindowVisible(tip)) continue;
        wchar_t text[80] = L"";
        TOOLINFOW info = {};
        info.cbSize = sizeof info;
        info.hwnd = button;
        info.uId = 1;
        info.lpszText = text;
        SendMessageW(tip, TTM_GETTEXTW, 80, (LPARAM)&info);
        if (text[0]) return text;
    }
    return L"";
}

class PageTooltips : public ::testing::Test {
protected:
    void TearDown() override { testsupport::ParkPointer(); }
};

TEST_F(PageTooltips, MadeWhenThePointerRestsOnAButton) {
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    EXPECT_TRUE(TooltipsOfThread().empty()) << "no tooltip window before the pointer comes";
    SetForegroundWindow(library.Frame());

    struct TipCase {
        RECT rect;
        const wchar_t* text;
    };
    const TipCase cases[] = {
        {kApplyRect, L"BUTTON_APPLY"},  // the layout name the factory gives
        {kImportRect, L"Import"},       // replaced by the page's own text
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        HWND button = library.ControlAt(c.rect);
        ASSERT_NE(button, nullptr);
        const POINT centre = testsupport::WindowCentre(button);
        ASSERT_TRUE(testsupport::MovePointer(POINT{centre.x - 3, centre.y - 3}) && testsupport::MovePointer(centre));
        EXPECT_TRUE(library.PumpUntil([&] { return ShownTooltipText(button) == c.text; }, 5000))
            << "shown: " << testing::PrintToString(ShownTooltipText(button));
    }
}

}  // namespace
