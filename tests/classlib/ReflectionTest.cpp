// Notifications about a child reach the child's own object, found by its handle
// (skinned buttons all have control id 0) or, for WM_MEASUREITEM, by its id.
#include <gtest/gtest.h>

#include "Controls.h"
#include "Dialog.h"
#include "GdiObjects.h"

namespace {

// Counts DrawItem calls by whether the DRAWITEMSTRUCT names this button's own window. A foreign
// draw means the parent sent a draw notice to the wrong child of a shared id. The black fill makes
// each draw paint something.
class CDrawCountingButton : public CButton {
public:
    int draws = 0;
    int foreignDraws = 0;
    void DrawItem(DRAWITEMSTRUCT* item) override {
        if (item->hwndItem == m_hWnd) ++draws;
        else ++foreignDraws;
        FillRect(item->hDC, &item->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
    }
};

class CTopParent : public CWnd {
public:
    // A visible top-level popup with no parent or owner, to hold the child controls.
    bool Make() { return CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr); }
};

class CDialogParent : public CDialog {
public:
    bool Make() {
        DialogTemplate layout;
        layout.style = WS_POPUP | WS_VISIBLE;
        layout.width = 200;
        layout.height = 120;
        // Creates the dialog from an in-memory template rather than a resource.
        return CreateIndirect(layout);
    }
};

// Both buttons get id 0 under the same parent, so only the handle in each notice can tell them
// apart; the same check runs under a plain window and under a dialog.
template <typename Parent>
void ExpectEachOwnerDrawButtonDrawsItself() {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    CDrawCountingButton first, second;
    ASSERT_TRUE(first.Create(L"", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &parent, 0));
    ASSERT_TRUE(second.Create(L"", WS_VISIBLE | BS_OWNERDRAW, CRect(50, 0, 90, 20), &parent, 0));
    first.RedrawWindow();
    second.RedrawWindow();
    // The second button is redrawn twice, so its own count must reach 2 from notices naming it.
    second.RedrawWindow();
    EXPECT_GE(first.draws, 1);
    EXPECT_GE(second.draws, 2);
    EXPECT_EQ(first.foreignDraws + second.foreignDraws, 0) << "a button drew for another with the same id";
}

TEST(Reflection, DrawItemReachesButtonWithIdZeroUnderWindow) { ExpectEachOwnerDrawButtonDrawsItself<CTopParent>(); }
TEST(Reflection, DrawItemReachesButtonWithIdZeroUnderDialog) { ExpectEachOwnerDrawButtonDrawsItself<CDialogParent>(); }

// A button that makes itself owner-drawn when taken over, before its first
// message, as the skinned button does.
class CSelfOwnerDrawButton : public CDrawCountingButton {
public:
    void PreSubclassWindow() override {
        // Masks away the low four bits, the button type, and puts in BS_OWNERDRAW; FALSE skips the
        // redraw.
        SetButtonStyle((GetButtonStyle() & 0xFFF0) | BS_OWNERDRAW, FALSE);
        ModifyStyle(WS_TABSTOP, 0);
    }
};

TEST(Reflection, ButtonTurnedOwnerDrawAtCreationDrawsItself) {
    CTopParent parent;
    ASSERT_TRUE(parent.Make());
    CSelfOwnerDrawButton button;
    ASSERT_TRUE(button.Create(L"", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 40, 20), &parent, 0));
    // Although Create asked for a push button with a tab stop, the type bits must read owner-draw
    // and WS_TABSTOP must be gone.
    EXPECT_EQ(button.GetStyle() & (BS_TYPEMASK | WS_TABSTOP), (DWORD)BS_OWNERDRAW);
    button.RedrawWindow();
    EXPECT_GE(button.draws, 1);
}

class CTallItemList : public CListBox {
public:
    int measured = 0;
    void MeasureItem(MEASUREITEMSTRUCT* item) override {
        ++measured;
        // 23 differs from the list's default height, so GetItemHeight shows whether this handler
        // answered.
        item->itemHeight = 23;
    }
};

struct MeasureCase {
    DWORD style;
    UINT id;
};
class MeasureReflection : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureReflection, ListBoxMeasuresItsOwnItems) {
    CTopParent parent;
    ASSERT_TRUE(parent.Make());
    CListBox plainNeighbour;  // same parent, another id: must not take the request
    // The neighbour's id is one more than the list's, so the list's id is unique under the parent.
    ASSERT_TRUE(plainNeighbour.Create(WS_VISIBLE, CRect(150, 0, 250, 100), &parent, GetParam().id + 1));
    CTallItemList list;
    ASSERT_TRUE(
        list.Create(WS_VISIBLE | GetParam().style | LBS_HASSTRINGS, CRect(0, 0, 100, 100), &parent, GetParam().id));
    list.AddString(L"a");
    list.AddString(L"b");
    EXPECT_GE(list.measured, 1);
    EXPECT_EQ(list.GetItemHeight(0), 23);
    EXPECT_EQ(list.GetItemHeight(1), 23);
}

// A fixed list with id 0, a fixed list with a non-zero id, and a variable list, where each item is
// measured on its own.
INSTANTIATE_TEST_SUITE_P(Styles, MeasureReflection,
                         ::testing::Values(MeasureCase{LBS_OWNERDRAWFIXED, 0}, MeasureCase{LBS_OWNERDRAWFIXED, 301},
                                           MeasureCase{LBS_OWNERDRAWVARIABLE, 302}));

// A list moved into a frame that took its id (as a skinned scroll frame does)
// still asks the window it was created in to measure its items: the list
// answers, not the frame, and not a list of that id under another window.
TEST(Reflection, ListMovedIntoAFrameMeasuresItsOwnItems) {
    CDialogParent parent;
    ASSERT_TRUE(parent.Make());
    // The frame takes the list's own id under the same dialog, and the list of the same id under
    // the other window competes too.
    const UINT id = 0x1012;
    CTallItemList list, elsewhere;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(0, 0, 100, 100),
                            &parent, id));
    CTopParent otherParent;
    ASSERT_TRUE(otherParent.Make());
    ASSERT_TRUE(elsewhere.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(0, 0, 100, 100),
                                 &otherParent, id));
    CWnd frame, inner;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"frame", WS_CHILD | WS_VISIBLE, 0, 0, 120, 100, parent.GetSafeHwnd(),
                               (HMENU)(INT_PTR)id));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, L"inner", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame.GetSafeHwnd(),
                               (HMENU)(INT_PTR)1));
    ::SetParent(list.GetSafeHwnd(), inner.GetSafeHwnd());
    list.AddString(L"a");
    list.AddString(L"b");
    // Exactly two calls, one for each added string, as a variable-height list measures each item;
    // elsewhere must get none.
    EXPECT_EQ(list.measured, 2);
    EXPECT_EQ(list.GetItemHeight(0), 23);
    EXPECT_EQ(list.GetItemHeight(1), 23);
    EXPECT_EQ(elsewhere.measured, 0);
}

// A child that handles the reflected colour request answers it; without a
// handler the parent's own processing gets it.
class CColouredEdit : public CEdit {
public:
    CBrush brush{RGB(10, 20, 30)};
    int requests = 0;
    DECLARE_MESSAGE_MAP()
    LRESULT OnCtlColor(WPARAM, LPARAM) {
        ++requests;
        return (LRESULT)(HBRUSH)brush;
    }
};
// WM_REFLECT plus the notification code is the form handled by the child when its parent passes a
// notice on to it.
BEGIN_MESSAGE_MAP(CColouredEdit, CEdit)
    ON_MESSAGE(WM_REFLECT + WM_CTLCOLOREDIT, &CColouredEdit::OnCtlColor)
END_MESSAGE_MAP()

class CScrollNoticeParent : public CTopParent {
public:
    int vscrolls = 0, colours = 0;
    HWND lastBar = nullptr;
    DECLARE_MESSAGE_MAP()
    LRESULT OnVScroll(WPARAM, LPARAM lParam) {
        ++vscrolls;
        lastBar = (HWND)lParam;
        return 0;
    }
    LRESULT OnCtlColorEdit(WPARAM, LPARAM) {
        ++colours;
        return (LRESULT)GetStockObject(WHITE_BRUSH);
    }
};
BEGIN_MESSAGE_MAP(CScrollNoticeParent, CTopParent)
    ON_MESSAGE(WM_VSCROLL, &CScrollNoticeParent::OnVScroll)
    ON_MESSAGE(WM_CTLCOLOREDIT, &CScrollNoticeParent::OnCtlColorEdit)
END_MESSAGE_MAP()

class CScrollEatingBar : public CScrollBar {
public:
    int reflected = 0;
    DECLARE_MESSAGE_MAP()
    LRESULT OnReflectedScroll(WPARAM, LPARAM) {
        ++reflected;
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CScrollEatingBar, CScrollBar)
    ON_MESSAGE(WM_REFLECT + WM_VSCROLL, &CScrollEatingBar::OnReflectedScroll)
END_MESSAGE_MAP()

TEST(Reflection, CtlColorGoesToTheChildThatHandlesIt) {
    CScrollNoticeParent parent;
    ASSERT_TRUE(parent.Make());
    CColouredEdit coloured;
    CEdit plain;
    ASSERT_TRUE(coloured.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 0));
    ASSERT_TRUE(plain.Create(WS_VISIBLE, CRect(0, 30, 100, 50), &parent, 0));
    HDC dc = GetDC(coloured);
    // The request names the coloured edit, so the edit's brush comes back and the parent's own
    // handler is not called.
    EXPECT_EQ((HBRUSH)parent.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)coloured.m_hWnd), (HBRUSH)coloured.brush);
    EXPECT_EQ(parent.colours, 0);
    // The plain edit has no reflected handler, so the parent's handler answers with the white
    // stock brush.
    EXPECT_EQ((HBRUSH)parent.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)plain.m_hWnd),
              GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(parent.colours, 1);
    ReleaseDC(coloured, dc);
    // The edit's own painting asks its parent, and the answer comes from the edit.
    int before = coloured.requests;
    coloured.RedrawWindow();
    EXPECT_GT(coloured.requests, before);
}

TEST(Reflection, ScrollNoticeReachesParentUnlessTheBarTakesIt) {
    CScrollNoticeParent parent;
    ASSERT_TRUE(parent.Make());
    CScrollBar plainBar;
    CScrollEatingBar eatingBar;
    ASSERT_TRUE(plainBar.Create(WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &parent, 101));
    // Both bars share id 101, so the notice's lParam handle is the only way to pick the target.
    ASSERT_TRUE(eatingBar.Create(WS_VISIBLE | SBS_VERT, CRect(20, 0, 36, 100), &parent, 101));
    parent.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)plainBar.m_hWnd);
    EXPECT_EQ(parent.vscrolls, 1);
    EXPECT_EQ(parent.lastBar, plainBar.m_hWnd);
    parent.SendMessage(WM_VSCROLL, SB_LINEDOWN, (LPARAM)eatingBar.m_hWnd);
    EXPECT_EQ(eatingBar.reflected, 1);
    // The eating bar took the notice, so the parent's count stays at 1.
    EXPECT_EQ(parent.vscrolls, 1);
    parent.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);  // the window's own bar
    // A zero lParam names no child, so the parent handles the notice itself.
    EXPECT_EQ(parent.vscrolls, 2);
}

}  // namespace
