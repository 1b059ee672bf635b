// The bitmap popup menu: fitting its images to its height, rows and scroll
// bar for the item count, choices posted to the owner, scrolling.
#include <gtest/gtest.h>

#include <algorithm>

#include "BtnMenu.h"
#include "ControlTestSupport.h"
#include "Messages.h"
#include "TestSupport.h"

using namespace controltest;

namespace {

struct FitCase {
    const char* name;
    int sourceHeight, height, edge;
    // MakeRowCodedBitmap puts the row index in the red channel, RGB(row, 100, 50), so each fitted
    // row names the source row it came from.
    std::vector<std::pair<int, int>> rows;  // fitted row -> source row (-1: left black)
};

class MenuImageFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MenuImageFit, RowsComeFromTheirSourceRows) {
    CBitmap image;
    image.Attach(MakeRowCodedBitmap(10, GetParam().sourceHeight));
    // The image is fitted in place to the given height, with edge as the height of the top and
    // bottom bands.
    FitMenuImage(image, GetParam().height, GetParam().edge);
    ASSERT_EQ(image.GetSize().cy, GetParam().height);
    for (auto [row, source] : GetParam().rows) {
        COLORREF expected = source < 0 ? RGB(0, 0, 0) : RGB(source, 100, 50);
        EXPECT_EQ(BitmapPixel(image, 5, row), expected) << "row " << row;
    }
}

// Shrink to 54: the top 36 rows stay, then the bottom 18 rows (82..99) follow. Shrink to 10, below
// two edges: 5 rows from the top and 5 from the bottom. Growing the 36-row image to 72 leaves rows
// 36..53 black.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuImageFit,
    ::testing::Values(
        // 100 -> 144, edge 18: the image, the band 18..82 once at 18, rows 18..100 at 62.
        FitCase{"Grow", 100, 144, 18, {{0, 0}, {17, 17}, {18, 18}, {61, 61}, {62, 18}, {100, 56}, {143, 99}}},
        FitCase{"ShrinkKeepsTheBottomEdge", 100, 54, 18, {{0, 0}, {35, 35}, {36, 82}, {53, 99}}},
        FitCase{"ShrinkBelowTheEdgeKeepsHalf", 100, 10, 18, {{0, 0}, {4, 4}, {5, 95}, {9, 99}}},
        // A 36-row image with edge 18 has no middle band to repeat.
        FitCase{"SingleEdgeBandNoMiddle", 36, 72, 18, {{0, 0}, {35, 35}, {40, -1}, {54, 18}, {71, 35}}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

const int IMAGE_WIDTH = 120;

struct MenuFixture : ::testing::Test {
    // The owner records both selection messages and is 500×400.
    CRecordingParent owner{{WM_BTNMENU_SELECT, WM_MACROMENU_SELECT}, 500, 400};
    CBtnMenu* menu = nullptr;
    std::wstring folder, normal, over, down, disabled;
    // Created with the fixture and deleted in TearDown, after the menu that uses it.
    HBITMAP scrollSkin = MakeScrollSkin();

    void SetUp() override {
        // The menu's scroll bar skin resource is served by the generated bitmap.
        ASSERT_TRUE(UseBitmapResources({{IDB_MENU_SCROLLBAR, scrollSkin}}));
        // The folder name includes the process id, so test processes running at once do not
        // overwrite each other's image files.
        folder = testsupport::ScratchFolder(L"btnmenu-" + std::to_wstring(GetCurrentProcessId()));
        normal = folder + L"normal.bmp";
        over = folder + L"over.bmp";
        down = folder + L"down.bmp";
        disabled = folder + L"disabled.bmp";
        // The normal image is row-coded for reading positions; the other three looks are solid
        // colours.
        HBITMAP coded = MakeRowCodedBitmap(IMAGE_WIDTH, 100);
        ASSERT_TRUE(SaveBitmapFile(normal, coded));
        DeleteObject(coded);
        for (auto& [path, colour] : std::vector<std::pair<std::wstring, COLORREF>>{
                 {over, RGB(200, 0, 0)}, {down, RGB(0, 200, 0)}, {disabled, RGB(90, 90, 90)}}) {
            HBITMAP solid = MakeSolidBitmap(IMAGE_WIDTH, 100, colour);
            ASSERT_TRUE(SaveBitmapFile(path, solid));
            DeleteObject(solid);
        }
        // Kept on the heap because one test deletes it and builds another.
        menu = new CBtnMenu(&owner);
    }
    void TearDown() override {
        delete menu;
        DeleteObject(scrollSkin);
    }
    // Items are named "Item i" with command 100 + i, and item 1 is added disabled. The menu is
    // placed at 40,50 in screen coordinates and painted at once.
    void Open(int items, int visibleRows, int rowHeight = 18, const std::wstring& mask = L"",
              BOOL cutAtOrigin = FALSE) {
        for (int i = 0; i < items; ++i)
            menu->AddItem(std::to_wstring(i).insert(0, L"Item ").c_str(), 100 + i, 0, i != 1);
        menu->SetImages(normal.c_str(), over.c_str(), down.c_str(), disabled.c_str(), mask.c_str(), cutAtOrigin);
        menu->m_nVisibleRows = visibleRows;
        menu->m_nRowHeight = rowHeight;
        menu->m_nAlign = 0;
        menu->m_nTextMargin = 5;
        menu->m_nX = 40;
        menu->m_nY = 50;
        ASSERT_TRUE(menu->Create());
        PaintNow(*menu);
    }
    CRect WindowRect(CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }
    int VisibleRows() {
        int visible = 0;
        // Counting stops at the first row index for which GetRow returns null.
        for (int r = 0; menu->GetRow(r); ++r) visible += menu->GetRow(r)->IsWindowVisible() ? 1 : 0;
        return visible;
    }
};

TEST_F(MenuFixture, FewItemsShowOneRowEachWithoutScrollBar) {
    Open(4, 8);
    EXPECT_TRUE(menu->IsWindowVisible()) << "shown by its set-up";
    // 4 items are fewer than 8 rows, so the height is 4 × 18 = 72; the width is the image plus an
    // 18-pixel strip.
    EXPECT_EQ(WindowRect(*menu), CRect(40, 50, 40 + IMAGE_WIDTH + 18, 50 + 4 * 18));
    EXPECT_EQ(VisibleRows(), 4);
    EXPECT_EQ(menu->GetRow(4), nullptr);
    EXPECT_FALSE(menu->IsScrollBarShown());
    EXPECT_FALSE(menu->GetScrollBar().IsWindowVisible());
    EXPECT_EQ(WindowRect(*menu->GetRow(3)).Width(), IMAGE_WIDTH);
    EXPECT_EQ(menu->GetRow(2)->m_strCaption, CString(L"Item 2"));
    EXPECT_EQ(menu->GetRow(2)->m_nTextMargin, 5);
    // Disabled items get grey text, enabled ones black.
    EXPECT_EQ(menu->GetRow(1)->m_crTextNormal, (COLORREF)0xC0C0C0) << "disabled item";
    EXPECT_EQ(menu->GetRow(0)->m_crTextNormal, (COLORREF)0x000000);
    // Column IMAGE_WIDTH-1 at y 5 lies within the fitted image's top edge band, so it shows source
    // row 5.
    EXPECT_EQ(PixelAt(*menu, IMAGE_WIDTH - 1, 5), RGB(5, 100, 50));
}

TEST_F(MenuFixture, WithoutAMaskTheMenuIsItsPictureAlone) {
    // The 18 columns the window has beyond the picture are no part of it: no
    // unpainted strip beside the rows, with or without the scroll bar.
    for (int items : {4, 20}) {
        SCOPED_TRACE(items);
        delete menu;
        menu = new CBtnMenu(&owner);
        Open(items, 8);
        const int height = std::min(items, 8) * 18;
        EXPECT_EQ(WindowRect(*menu).Width(), IMAGE_WIDTH + 18);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // The region box covers only the picture, not the window's extra 18 columns.
        ASSERT_EQ(GetWindowRgn(*menu, region), SIMPLEREGION);
        RECT box{};
        GetRgnBox(region, &box);
        DeleteObject(region);
        EXPECT_EQ(CRect(box), CRect(0, 0, IMAGE_WIDTH, height));
    }
}

TEST_F(MenuFixture, ManyItemsScrollInTheRowsWithTheSkinnedBar) {
    Open(20, 8);
    // 20 items with 8 visible rows give 8 × 18 = 144.
    EXPECT_EQ(WindowRect(*menu).Height(), 144);
    ASSERT_TRUE(menu->IsScrollBarShown());
    EXPECT_TRUE(menu->GetScrollBar().IsWindowVisible());
    // Rows narrow by 12 pixels to make room for the bar.
    EXPECT_EQ(WindowRect(*menu->GetRow(0)).Width(), IMAGE_WIDTH - 12);
    CRect bar = WindowRect(menu->GetScrollBar());
    menu->ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(IMAGE_WIDTH - 12, 0, IMAGE_WIDTH + 1, 144)) << "one 13-pixel cell wide";
    SCROLLINFO info{sizeof(info), SIF_ALL};
    menu->GetScrollBar().GetScrollInfo(&info);
    // The range is item indices 0..19, and a page is the 8 visible rows.
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPage, 8u);

    // Press the bar's second arrow: one item down, rows refilled.
    menu->GetScrollBar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 140));
    menu->GetScrollBar().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 140));
    EXPECT_EQ(menu->GetTopItem(), 1);
    EXPECT_EQ(menu->GetRow(0)->m_strCaption, CString(L"Item 1"));
    // The top item is clamped at 20 - 8 = 12, so of these 15 line-downs from 1 only 11 move it.
    for (int i = 0; i < 15; ++i) menu->SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)menu->GetScrollBar().m_hWnd);
    EXPECT_EQ(menu->GetTopItem(), 12) << "line down on the last position does nothing";
    EXPECT_EQ(menu->GetRow(7)->m_strCaption, CString(L"Item 19"));
    menu->GetScrollBar().GetScrollInfo(&info);
    EXPECT_EQ(info.nPos, 12);
    // One page is 8 rows: 12 - 8 = 4.
    menu->SendMessage(WM_VSCROLL, SB_PAGEUP, (LPARAM)menu->GetScrollBar().m_hWnd);
    EXPECT_EQ(menu->GetTopItem(), 4);
    menu->SendMessage(WM_VSCROLL, SB_BOTTOM, (LPARAM)menu->GetScrollBar().m_hWnd);
    EXPECT_EQ(menu->GetTopItem(), 12);
    // For SB_THUMBTRACK the new top item comes from the high word of wParam.
    menu->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), (LPARAM)menu->GetScrollBar().m_hWnd);
    EXPECT_EQ(menu->GetTopItem(), 3);
}

TEST_F(MenuFixture, MaskShapesTheMenuAndCutAtOriginGivesEveryRowTheTopRow) {
    // Black is kept, white cut away: the left 30 columns of every row.
    std::wstring mask = folder + L"mask.bmp";
    // The mask's left 30 columns are black (kept), the rest white (cut away).
    HBITMAP shape = MakeSolidBitmap(IMAGE_WIDTH, 100, RGB(255, 255, 255), 30);
    ASSERT_TRUE(SaveBitmapFile(mask, shape));
    DeleteObject(shape);
    menu->SetFontName(L"Courier New");
    Open(4, 8, 18, mask, TRUE);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(*menu, region), SIMPLEREGION) << "the mask fitted to the menu's height";
    RECT box{};
    GetRgnBox(region, &box);
    DeleteObject(region);
    // Height 4 × 18 = 72: the mask was fitted to the same height as the picture.
    EXPECT_EQ(CRect(box), CRect(0, 0, 30, 4 * 18));
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        CBitmapListBtn* row = menu->GetRow(r);
        HBITMAP look = (HBITMAP)row->m_bmpFirst[CBitmapBtn::LOOK_NORMAL].GetSafeHandle();
        // With cutAtOrigin every row's normal look comes from the image's top rows, 0..17.
        EXPECT_EQ(BitmapPixel(look, 5, 0), RGB(0, 100, 50)) << "cut at (0, 0), not at the row's place";
        EXPECT_EQ(BitmapPixel(look, 5, 17), RGB(17, 100, 50));
        EXPECT_EQ(row->m_strFontFace, CString(L"Courier New"));
    }
}

TEST_F(MenuFixture, RowsAreCutAtTheirPlaceWithoutAMask) {
    Open(4, 8);
    HBITMAP look = (HBITMAP)menu->GetRow(2)->m_bmpFirst[CBitmapBtn::LOOK_NORMAL].GetSafeHandle();
    // Without it, row 2 is cut at y 36 of the fitted picture. Fitting 100 rows to 72 keeps the top
    // 54 rows as they are, so it shows source row 36.
    EXPECT_EQ(BitmapPixel(look, 5, 0), RGB(36, 100, 50));
    // The font face reaches the rows only when SetFontName was called.
    EXPECT_NE(menu->GetRow(2)->m_strFontFace, CString(L"Courier New"));
}

TEST_F(MenuFixture, ClickOnARowPostsIndexAndCodeInTheHighWords) {
    // The menu posts choices with the message set here instead of WM_BTNMENU_SELECT.
    menu->m_nNotifyMessage = WM_MACROMENU_SELECT;
    Open(20, 8);
    for (int i = 0; i < 5; ++i) menu->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(menu->GetTopItem(), 5);
    HWND third = menu->GetRow(2)->m_hWnd;
    // After five line-downs, row 2 shows item 7, whose command is 107.
    menu->SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)third);
    // A right press counts as a choice too.
    menu->SendMessage(WM_COMMAND, MAKEWPARAM(0, 0xFF), (LPARAM)menu->GetRow(0)->m_hWnd);
    PumpPending();
    auto chosen = owner.Of(WM_MACROMENU_SELECT);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(chosen[0].posted);
    // The item index and the command are each shifted into the high word.
    EXPECT_EQ(chosen[0].wParam, (WPARAM)7 << 16);
    EXPECT_EQ(chosen[0].lParam, (LPARAM)107 << 16);
    // The 0xFF code on row 0 reports item 5, the current top item.
    EXPECT_EQ(chosen[1].wParam, (WPARAM)5 << 16);
    EXPECT_TRUE(owner.Of(WM_BTNMENU_SELECT).empty());
    EXPECT_TRUE(menu->IsWindowVisible()) << "the menu does not close itself";
}

TEST_F(MenuFixture, WheelOverARowScrollsOneItem) {
    Open(20, 8);
    menu->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_EQ(menu->GetTopItem(), 8);
    // The row forwards the wheel to the menu by posting, hence the pumping; one notch moves the
    // top item by one, not a page.
    menu->GetRow(3)->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(60, 80));
    PumpPending();
    EXPECT_EQ(menu->GetTopItem(), 7);
    menu->GetRow(3)->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(60, 80));
    PumpPending();
    EXPECT_EQ(menu->GetTopItem(), 8);
}

TEST_F(MenuFixture, EmptyTextLeavesItsRowHiddenAndLongTextIsCut) {
    menu->AddItem(L"first", 1, 0, TRUE);
    menu->AddItem(L"", 2, 0, TRUE);
    menu->AddItem(std::wstring(400, L'x').c_str(), 3, 0, TRUE);
    // Items were added before Open; -1 visible rows is expected to show all three items, 3 × 18
    // high.
    Open(0, -1);
    EXPECT_EQ(WindowRect(*menu).Height(), 3 * 18);
    EXPECT_TRUE(menu->GetRow(0)->IsWindowVisible());
    EXPECT_FALSE(menu->GetRow(1)->IsWindowVisible());
    // The 400-character caption is cut to 259 characters.
    EXPECT_EQ(menu->GetRow(2)->m_strCaption.GetLength(), 259);
}

TEST_F(MenuFixture, DestroyingEmptiesItems) {
    Open(6, 8);
    HWND row = menu->GetRow(0)->m_hWnd;
    menu->DestroyWindow();
    // Destroying the menu destroys its row windows too and empties the item list.
    EXPECT_FALSE(IsWindow(row));
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_EQ(menu->GetRow(0), nullptr);
}

}  // namespace
