// The macro-event list: row text in columns, icons from the resources, the
// grid, the hover row with its tooltip, no keyboard, double-click notice.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ListBoxEx.h"
#include "Messages.h"
#include "StringFormat.h"

using namespace controltest;

namespace {

// One row text together with the name and value columns SplitListRowText is expected to produce
// from it.
struct SplitCase {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* value;
};

class ListRowSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ListRowSplit, NameAndValueColumns) {
    CString name, value;
    SplitListRowText(GetParam().text, name, value);
    EXPECT_EQ(name, CString(GetParam().name));
    EXPECT_EQ(value, CString(GetParam().value));
}

// The expected values tie the value column to character positions rather than word breaks. Short
// rows get no value, and the shorter gap in "Left Ctrl  1234 ms" makes the value start at "l".
INSTANTIATE_TEST_SUITE_P(Cases, ListRowSplit,
                         ::testing::Values(SplitCase{L"A                 120 ms", L"A", L"120 ms"},
                                           SplitCase{L"MS Left Button    120 ms", L"MS Left Button", L""},
                                           SplitCase{L"Shift  20 ms", L"Shift", L""},  // 12 characters
                                           SplitCase{L"Left Ctrl                1234 ms", L"Left Ctrl", L"1234 ms"},
                                           SplitCase{L"Left Ctrl  1234 ms", L"Left Ctrl", L"l  1234 ms"},
                                           SplitCase{L" One blank each here ", L"One blank each here", L"each here"},
                                           SplitCase{L"", L"", L""}));

// The text is grey and the background black, so a pixel equal to this green can only come from the
// icon.
const COLORREF ICON_COLOUR = RGB(0, 230, 40);
// A grey with equal channels of 200, which passes FirstTextColumn's test for lit text.
const COLORREF TEXT_COLOUR = 0xC8C8C8;

// Each test gets a fresh parent and list. The background brush is black, so unlit pixels read
// RGB(0, 0, 0).
struct ListFixture : ::testing::Test {
    CRecordingParent parent{{WM_LIST_DBLCLK}};
    CListBoxEx list;

    void SetUp() override {
        ASSERT_TRUE(
            list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY,
                        CRect(10, 10, 260, 100), &parent, 0x1012));
        list.m_textColour = TEXT_COLOUR;
        list.m_selectedTextColour = 0xFFFFFF;
        list.m_selectionColour = 0x0B01C6;
        list.m_backgroundBrush.CreateSolidBrush(RGB(0, 0, 0));
    }
    // The leftmost x in [from, to) of row `row` holding a lit text pixel, or -1.
    int FirstTextColumn(int row, int from, int to) {
        // Row r spans y = 15r..15r+14, and the scan skips 2 pixels at the top and bottom: row 1
        // checks y 17..27.
        for (int x = from; x < to; ++x)
            for (int y = row * 15 + 2; y < row * 15 + 13; ++y) {
                COLORREF c = PixelAt(list, x, y);
                // Lit text means equal channels above 90, a test that neither the black background
                // nor the green icon passes.
                if (GetRValue(c) > 90 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) return x;
            }
        return -1;
    }
};

TEST_F(ListFixture, IconRowShowsIconNameAndValueColumns) {
    // Three black left columns: drawn at x = 5, they cover x 5..7 and must not show.
    HBITMAP icon = MakeSolidBitmap(13, 13, ICON_COLOUR, 3);
    ASSERT_TRUE(UseBitmapResources({{4024, icon}}));
    // %20d pads 120 to 20 characters, giving "A", 17 blanks and "120 ms". That is the first
    // ListRowSplit case, which splits into "A" and "120 ms".
    list.AddItem(CString(FormatText(L"%s%20d ms", L"A", 120)), 4024);
    list.AddItem(L"Plain text row", 0);
    list.AddItem(L"Placeholder  1234567890 ms", (UINT)CListBoxEx::ICON_PLACEHOLDER);
    PaintNow(parent);

    EXPECT_EQ(PixelAt(list, 5 + 8, 6), ICON_COLOUR) << "icon from x = 5";
    EXPECT_EQ(PixelAt(list, 5 + 1, 6), RGB(0, 0, 0)) << "black is transparent";
    EXPECT_NE(PixelAt(list, 4, 6), ICON_COLOUR);
    // The name must start in [30, 40), nothing may be lit in [100, 120), and the value must start
    // in [120, 130).
    int name = FirstTextColumn(0, 0, 120);
    EXPECT_GE(name, 30);
    EXPECT_LT(name, 40);
    EXPECT_EQ(FirstTextColumn(0, 100, 120), -1) << "nothing between the columns";
    int value = FirstTextColumn(0, 120, 250);
    EXPECT_GE(value, 120);
    EXPECT_LT(value, 130);

    int plain = FirstTextColumn(1, 0, 250);
    EXPECT_GE(plain, 10);
    EXPECT_LT(plain, 20);
    EXPECT_GE(FirstTextColumn(2, 0, 250), 30) << "no icon, laid out as an icon row";
    DeleteObject(icon);
}

TEST_F(ListFixture, EachIconIsLoadedOnceWhateverTheRepaints) {
    HBITMAP first = MakeSolidBitmap(13, 13, ICON_COLOUR, 3);
    HBITMAP second = MakeSolidBitmap(13, 13, RGB(200, 0, 0), 3);
    ASSERT_TRUE(UseBitmapResources({{4024, first}, {4025, second}}));
    for (UINT icon : {4024u, 4025u, 4024u, 4024u, 4025u}) list.AddItem(L"Key  10 ms long text", icon);
    // The load count is read as a difference, since it is kept by the class and can include loads
    // from earlier tests.
    int before = CIconCache::LoadCount();
    for (int paint = 0; paint < 10; ++paint) PaintNow(parent);
    EXPECT_EQ(CIconCache::LoadCount() - before, 2);
    // Row 3 (y = 51) uses id 4024 and row 4 (y = 66) uses 4025, both drawn from cached icons.
    EXPECT_EQ(PixelAt(list, 5 + 8, 3 * 15 + 6), ICON_COLOUR) << "the kept icon is still drawn";
    EXPECT_EQ(PixelAt(list, 5 + 8, 4 * 15 + 6), RGB(200, 0, 0));
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(ListFixture, MissingIconStillDrawsTheText) {
    // No resource set up by this test carries id 4999, yet the text must still start past the icon
    // area.
    list.AddItem(L"Key  10 ms long text", 4999);
    PaintNow(parent);
    EXPECT_GE(FirstTextColumn(0, 0, 120), 30);
}

TEST_F(ListFixture, GridStaysAtFixedClientRowsAfterScrolling) {
    for (int i = 0; i < 20; ++i) list.AddItem(CString(FormatText(L"Row %d", i)), 0);
    PaintNow(parent);
    // Each y is the last pixel of a 15-pixel row, where the grid colour is expected.
    for (int y : {14, 29, 44, 59, 74}) EXPECT_EQ(PixelAt(list, 150, y), (COLORREF)0x686868) << y;
    MSG wheel{list.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(100, 100)};
    // Posted rather than sent, so the wheel message goes through PumpPending and the pre-translate
    // walk like real input.
    PostMessageW(wheel.hwnd, wheel.message, wheel.wParam, wheel.lParam);
    PumpPending();
    PaintNow(list);
    EXPECT_GT(list.GetTopIndex(), 0);
    // The same client rows are checked after the top index moved, so the grid follows client rows,
    // not items.
    for (int y : {14, 29, 44, 59, 74}) EXPECT_EQ(PixelAt(list, 150, y), (COLORREF)0x686868) << y;
}

TEST_F(ListFixture, SelectedRowIsFilledWithTheSelectionColour) {
    list.AddItem(L"one", 0);
    list.AddItem(L"two", 0);
    list.SetCurSel(1);
    PaintNow(parent);
    // y = 20 lies in row 1 (15..29), and y = 5 lies in the unselected row 0.
    EXPECT_EQ(PixelAt(list, 200, 20), (COLORREF)0x0B01C6);
    EXPECT_EQ(PixelAt(list, 200, 5), RGB(0, 0, 0));
}

// Disabled, the list paints on the inactive-border colour and its text in
// the button-shadow colour; enabled again, its own brush and colour return.
TEST_F(ListFixture, DisabledListUsesTheSystemColours) {
    list.AddItem(L"WWWWWWWW", 0);
    // Looks for an exact colour in row 0 only, at x 10..119 and y 1..13.
    auto rowHas = [&](COLORREF colour) {
        for (int x = 10; x < 120; ++x)
            for (int y = 1; y < 14; ++y)
                if (PixelAt(list, x, y) == colour) return true;
        return false;
    };
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    ASSERT_NE(shadow, TEXT_COLOUR);
    list.EnableWindow(FALSE);
    PaintNow(parent);
    // y = 60 lies below the single row, so it reads the background.
    EXPECT_EQ(PixelAt(list, 200, 60), GetSysColor(COLOR_INACTIVEBORDER));
    EXPECT_TRUE(rowHas(shadow));
    EXPECT_FALSE(rowHas(TEXT_COLOUR));
    list.EnableWindow(TRUE);
    PaintNow(parent);
    EXPECT_EQ(PixelAt(list, 200, 60), RGB(0, 0, 0));
    EXPECT_TRUE(rowHas(TEXT_COLOUR));
}

TEST_F(ListFixture, HoverRowMovesWithThePointerAndTheTooltipShowsItsText) {
    for (const wchar_t* text : {L"first", L"second", L"third", L"fourth"}) list.AddItem(text, 0);
    PaintNow(parent);
    // Sent, not posted, so the hover row is already updated when the next line reads it. y = 35
    // lies in row 2.
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 2 * 15 + 5));
    EXPECT_EQ(list.GetHoverRow(), 2);
    PaintNow(list);
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 3 * 15 + 5));
    EXPECT_EQ(list.GetHoverRow(), 3);
    // Row 2's repaint has just emptied the update region, so only the move to row 3 can have
    // invalidated these points.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(list, update, FALSE);
    EXPECT_TRUE(PtInRegion(update, 40, 2 * 15 + 5)) << "the old row repaints";
    EXPECT_TRUE(PtInRegion(update, 40, 3 * 15 + 5)) << "the new row repaints";
    EXPECT_FALSE(PtInRegion(update, 40, 5));
    DeleteObject(update);

    ASSERT_TRUE(list.GetToolTip().IsWindow());
    wchar_t text[64] = {};
    TTTOOLINFOW tool{sizeof(tool)};
    tool.hwnd = list.m_hWnd;
    // Tool 1 of the list window is queried and expected to hold the hover row's text.
    tool.uId = 1;
    tool.lpszText = text;
    list.GetToolTip().SendMessage(TTM_GETTEXTW, 64, (LPARAM)&tool);
    EXPECT_STREQ(text, L"fourth");

    // Four rows end at y = 59, so y = 85 is past them.
    list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 85));
    EXPECT_EQ(list.GetHoverRow(), -1) << "below the last row";
}

TEST_F(ListFixture, ArrowKeysDoNotMoveTheSelection) {
    for (int i = 0; i < 5; ++i) list.AddItem(L"row", 0);
    list.SetCurSel(1);
    for (UINT key : {VK_DOWN, VK_UP, VK_END, VK_HOME}) {
        PostMessageW(list, WM_KEYDOWN, key, 1);
        // A key-up lParam of 0xC0000001 sets the previous-state and transition bits with a repeat
        // count of 1, as a real release does.
        PostMessageW(list, WM_KEYUP, key, 0xC0000001);
    }
    PumpPending();
    EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(ListFixture, DoubleClickTellsTheParentSelectionAndPoint) {
    for (int i = 0; i < 5; ++i) list.AddItem(L"row", 0);
    // The click at y = 20 selects row 1. The later double-click at (40, 50) lies in row 3, yet
    // wParam is expected to stay 1, and lParam 0x00320028 is MAKELPARAM(40, 50).
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 50));
    auto notices = parent.Of(WM_LIST_DBLCLK);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].posted) << "sent to a direct parent";
    EXPECT_EQ(notices[0].wParam, 1u);
    EXPECT_EQ(notices[0].lParam, 0x00320028);
}

TEST_F(ListFixture, RowsAreFifteenPixelsHigh) {
    list.AddItem(L"a", 0);
    // Inserting at index 0 pushes "a" down, and the id given becomes the item data of "b".
    list.InsertItem(L"b", 0, 4024);
    EXPECT_EQ(list.GetItemHeight(0), 15);
    CString first;
    list.GetText(0, first);
    EXPECT_EQ(first, CString(L"b"));
    EXPECT_EQ(list.GetItemData(0), 4024u);
}

}  // namespace
