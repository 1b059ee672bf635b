// The macro dialog on fixture skins: opening, recording from hook reports,
// the event buttons, row editing, the macro-file buttons and OK / CANCEL.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "DialogFixture.h"
#include "LibraryState.h"
#include "MacroDlg.h"
#include "MacroFile.h"
#include "MessageBoxAnswer.h"
#include "Messages.h"
#include "PagesTestUtil.h"
#include "RealInput.h"
#include "Rename.h"
#include "TestSupport.h"

using namespace pagestest;

namespace {

// Key code of the first press and release pair that WriteMacro writes. Each later pair takes the
// next code, so event 3 of a five-event macro carries kCodeA + 1.
const BYTE kCodeA = 0x04;

// The macro dialog as the page opens it.
struct MacroDialog {
    // The page the dialog is created under. Its Take lets a test check which notices the dialog
    // sent it, such as WM_PAGE_ENABLE and the flag that came with it.
    CPageWindow page;
    CMacroDlg dialog;
    // Declared after dialog, so the reference is bound only once dialog has been constructed.
    // Moving this member above dialog would bind it to an unconstructed object.
    const CMacroEditor& editor = dialog.Editor();

    // The fixture library is installed before Create, so the dialog window is made with it already
    // in place.
    MacroDialog() {
        InstallFixtureLibrary();
        dialog.Create(&page, page.GetSafeHwnd());
    }
    // Order matters here. EnsureDefaultMacro runs before LoadMacro, so an empty macros folder
    // still yields "Macro 1" to load. A later Open, after CANCEL or OK, reloads from the file
    // again. g_bSubDialogOpen is set here, and both closing buttons are expected to clear it.
    void Open() {
        dialog.ShowWindow(SW_SHOW);
        EnsureDefaultMacro();
        dialog.LoadMacro();
        g_bSubDialogOpen = TRUE;
    }
    // The tests here move the real pointer, so each fixture ends by parking it before the next
    // test starts.
    ~MacroDialog() { testsupport::ParkPointer(); }
    // An ASSERT inside a helper returns only from the helper, not from the test. A failed click is
    // still reported, but the test goes on.
    void Click(const CWnd& button) { ASSERT_TRUE(RealClick(button)); }
    // The same real click, made with the right button.
    void RightClick(const CWnd& button) { ASSERT_TRUE(RealClick(button, true)); }
    // Sent, not posted, so the handler has run by the time this returns. The tests read the result
    // as 1 for an event that was recorded and 0 for one that was ignored. They use flags 0x80 for
    // a release.
    LRESULT Hook(WPARAM key, LPARAM flags) { return dialog.SendMessage(WM_HOOK_INPUT, key, flags); }
    std::wstring Row(int index) {
        CString text;
        editor.EventList().GetText(index, text);
        return text.Str();
    }
};

// Events alternate press (even i) and release (odd i), with value 10 + i and code kCodeA + i / 2.
// Example for count 5: values 10 to 14 and codes A, A, A+1, A+1, A+2, so event 3 is the release of
// A+1.
void WriteMacro(const std::wstring& name, int repeat, int count) {
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = (WORD)repeat;
    for (int i = 0; i < count; ++i) macro->Event[i] = MakeMacroEvent(i % 2 == 0, 10 + i, (BYTE)(kCodeA + i / 2));
    ASSERT_TRUE(WriteMacroFile(*macro, name.c_str()));
}

// Counts events up to the first end event. The cap at MACRO_EVENT_COUNT stops a full table that
// has no end marker from being read past its end.
int MacroEvents(const tagMACRO_INFO& macro) {
    int count = 0;
    while (count < MACRO_EVENT_COUNT && !IsEndEvent(macro.Event[count])) ++count;
    return count;
}

// Starts from a zeroed record, so any field the file read leaves alone reads as zero.
std::unique_ptr<tagMACRO_INFO> ReadMacro(const std::wstring& name) {
    auto macro = Zeroed<tagMACRO_INFO>();
    ReadMacroFile(*macro, name.c_str());
    return macro;
}

}  // namespace

// With no macro files at all, opening creates "Macro 1" on disk with repeat 1 and no events.
TEST(MacroDlg, OpensOnADefaultMacroWithEmptyMacrosFolder) {
    MacroDialog d;
    d.Open();
    EXPECT_EQ(L"Macro 1", std::wstring(d.editor.NameBox().GetWindowText()));
    EXPECT_EQ(L"1", std::wstring(d.editor.RepeatBox().GetWindowText()));
    EXPECT_EQ(0, d.editor.EventList().GetCount());
    EXPECT_TRUE(testsupport::FileExists(MacroPath(L"Macro 1")));
    wchar_t title[100] = {};
    GetWindowTextW(d.dialog.GetSafeHwnd(), title, 100);
    EXPECT_STREQ(L"Orvek RT-P52 Keyboard_Macro_Dlg", title);
}

// Starting a recording sends the page WM_PAGE_ENABLE with 0. It disables OK, CANCEL, exit, the
// move buttons and both text boxes, but leaves the record button and the list usable.
TEST(MacroDlg, RecordingDisablesTheEditingControlsAndThePage) {
    MacroDialog d;
    d.Open();
    d.Click(d.editor.RecordButton());
    ASSERT_TRUE(d.editor.IsRecording());
    EXPECT_TRUE(d.editor.RecordButton().m_bChecked);
    EXPECT_EQ(L"Stop", std::wstring(d.editor.RecordButton().m_strCaption));
    // Preset to 99, so a Take that never wrote the flag cannot pass as 0 or 1.
    WPARAM flag = 99;
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(0u, flag);
    for (const CWnd* control :
         std::initializer_list<const CWnd*>{&d.dialog.OkButton(), &d.dialog.CancelButton(), &d.dialog.ExitButton(),
                                            &d.editor.UpButton(), &d.editor.NameBox(), &d.editor.RepeatBox()})
        EXPECT_FALSE(control->IsWindowEnabled());
    EXPECT_TRUE(d.editor.RecordButton().IsWindowEnabled());
    EXPECT_TRUE(d.editor.EventList().IsWindowEnabled());

    // A second press of A with no release in between counts as a repeat. It returns 0 and adds no
    // row, so only the press and the release make rows.
    EXPECT_EQ(1, d.Hook('A', 0));
    EXPECT_EQ(0, d.Hook('A', 0)) << "a repeated press";
    EXPECT_EQ(1, d.Hook('A', 0x80));
    ASSERT_EQ(2, d.editor.EventList().GetCount());
    EXPECT_EQ(0u, d.Row(0).find(L"A "));
    EXPECT_EQ((DWORD_PTR)MACRO_ICON_KEY_DOWN, d.editor.EventList().GetItemData(0));
    EXPECT_EQ((DWORD_PTR)MACRO_ICON_KEY_UP, d.editor.EventList().GetItemData(1));

    // Stopping re-enables the page with flag 1. Hook input after that is ignored.
    d.Click(d.editor.RecordButton());
    EXPECT_FALSE(d.editor.IsRecording());
    EXPECT_EQ(L"Record", std::wstring(d.editor.RecordButton().m_strCaption));
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(1u, flag);
    EXPECT_TRUE(d.dialog.OkButton().IsWindowEnabled());
    EXPECT_EQ(0, d.Hook('B', 0)) << "no recording";
}

// An empty name blocks the start: no recording begins and the page gets no WM_PAGE_ENABLE notice.
TEST(MacroDlg, AnEmptyNameBoxStartsNoRecording) {
    MacroDialog d;
    d.Open();
    d.editor.NameBox().SetWindowText(L"");
    d.Click(d.editor.RecordButton());
    EXPECT_FALSE(d.editor.IsRecording());
    EXPECT_FALSE(d.page.Take(WM_PAGE_ENABLE));
}

TEST(MacroDlg, TheEightyFirstEventStopsWithTheWarning) {
    MacroDialog d;
    d.Open();
    d.Click(d.editor.RecordButton());
    // MACRO_EVENT_COUNT / 2 press and release pairs fill the list exactly.
    for (int i = 0; i < MACRO_EVENT_COUNT / 2; ++i) {
        d.Hook('A', 0);
        d.Hook('A', 0x80);
    }
    ASSERT_EQ(MACRO_EVENT_COUNT, d.editor.EventList().GetCount());
    // Discards the 0 notice that starting the recording sent, so the Take below sees only the
    // notice from the forced stop.
    d.page.Take(WM_PAGE_ENABLE);
    {
        // The warning box opens inside the sent hook message. Without the closer, its modal loop
        // would keep SendMessage from returning. The closer's scope ends before the state checks.
        CModalCloser closer;
        EXPECT_EQ(0, d.Hook('B', 0));
        EXPECT_TRUE(closer.Closed()) << "the warning was shown";
    }
    EXPECT_FALSE(d.editor.IsRecording());
    EXPECT_EQ(L"Record", std::wstring(d.editor.RecordButton().m_strCaption));
    EXPECT_FALSE(d.editor.RecordButton().m_bChecked);
    WPARAM flag = 99;
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(1u, flag);
    EXPECT_EQ(MACRO_EVENT_COUNT, d.editor.EventList().GetCount());
}

// Five events: row 3 is the release of kCodeA + 1, and it is moved by each button in turn. The
// event table moves in step with the list rows.
TEST(MacroDlg, EventButtonsKeepRowsAndEventsTogether) {
    WriteMacro(L"Macro 1", 2, 5);
    MacroDialog d;
    d.Open();
    ASSERT_EQ(5, d.editor.EventList().GetCount());
    const std::wstring row3 = d.Row(3);
    const DWORD_PTR icon3 = d.editor.EventList().GetItemData(3);

    d.editor.EventList().SetCurSel(3);
    d.Click(d.editor.TopButton());
    EXPECT_EQ(row3, d.Row(0));
    EXPECT_EQ(icon3, d.editor.EventList().GetItemData(0)) << "the moved row keeps its icon";
    EXPECT_EQ(0, d.editor.EventList().GetCurSel());
    EXPECT_EQ(kCodeA + 1, d.editor.Events().m_Events[0].map);

    d.Click(d.editor.UpButton());  // on row 0: nothing
    EXPECT_EQ(row3, d.Row(0));
    // After being moved to the bottom, the row is selected at 4.
    d.RightClick(d.editor.BottomButton());  // a right press acts like a click
    EXPECT_EQ(row3, d.Row(4));
    EXPECT_EQ(4, d.editor.EventList().GetCurSel());

    // Deleting the selected last row moves the selection up to the new last row.
    d.Click(d.editor.DeleteEventButton());
    EXPECT_EQ(4, d.editor.EventList().GetCount());
    EXPECT_EQ(3, d.editor.EventList().GetCurSel()) << "the row above the deleted last row";
    EXPECT_EQ(4, d.editor.Events().m_nCount);

    // Clear empties both the list and the event count, and deleting from an empty list changes
    // nothing.
    d.Click(d.editor.ClearButton());
    EXPECT_EQ(0, d.editor.EventList().GetCount());
    EXPECT_EQ(0, d.editor.Events().m_nCount);
    d.Click(d.editor.DeleteEventButton());  // nothing left: nothing happens
    EXPECT_EQ(0, d.editor.EventList().GetCount());
}

TEST(MacroDlg, RowEditorsChangeDelayAndKey) {
    WriteMacro(L"Macro 1", 2, 2);
    MacroDialog d;
    d.Open();
    RECT row{};
    d.editor.EventList().GetItemRect(0, &row);
    d.editor.EventList().SetCurSel(0);

    struct Case {
        const wchar_t* typed;
        BYTE h, l;
    };
    // Each case pairs the typed delay text with the high and low attribute bytes expected in event
    // 0. The row count stays at 2 through every edit.
    const Case cases[] = {{L"0", 0x80, 0x01}, {L"40000", 0xFF, 0xFF}, {L"256", 0x81, 0x00}};
    for (const Case& c : cases) {
        // An x near the row's right edge opens the delay editor. An x at its left edge, as below,
        // opens the key editor.
        d.dialog.SendMessage(WM_LIST_DBLCLK, 0, MAKELPARAM(row.right - 2, row.top + 1));
        ASSERT_NE(nullptr, d.editor.DelayEditor());
        EXPECT_TRUE(d.editor.DelayEditor()->m_numberMode);
        d.editor.DelayEditor()->SetText(c.typed, 0);
        // Passing the editor pointer commits its text, and the dialog then drops the editor, so
        // the pointer reads null afterwards.
        d.dialog.SendMessage(WM_RENAME_DONE, (WPARAM)d.editor.DelayEditor(), 0);
        EXPECT_EQ(nullptr, d.editor.DelayEditor());
        EXPECT_EQ(c.h, d.editor.Events().m_Events[0].attributeH) << c.typed;
        EXPECT_EQ(c.l, d.editor.Events().m_Events[0].attributeL) << c.typed;
        EXPECT_EQ(2, d.editor.EventList().GetCount());
    }

    d.editor.EventList().SetCurSel(1);
    // The row comes from wParam: row 0's y is reused here, yet event 1 (the release of kCodeA) is
    // the one edited.
    d.dialog.SendMessage(WM_LIST_DBLCLK, 1, MAKELPARAM(row.left + 1, row.top + 1));
    ASSERT_NE(nullptr, d.editor.KeyEditor());
    EXPECT_EQ(kCodeA, (BYTE)d.editor.KeyEditor()->m_keyCode);
    d.editor.KeyEditor()->m_keyCode = 0x05;
    d.dialog.SendMessage(WM_RENAME_DONE, (WPARAM)d.editor.KeyEditor(), 0);
    EXPECT_EQ(0x05, d.editor.Events().m_Events[1].map);
    EXPECT_FALSE(IsPressEvent(d.editor.Events().m_Events[1])) << "the release stays a release";
    // 11 is the delay WriteMacro gave event 1 (10 + 1), kept through the key change.
    EXPECT_EQ(11, EventValue(d.editor.Events().m_Events[1]));

    // A double click that selects no row edits nothing.
    d.dialog.SendMessage(WM_LIST_DBLCLK, (WPARAM)-1, MAKELPARAM(1, 1));
    EXPECT_EQ(nullptr, d.editor.KeyEditor());
    EXPECT_EQ(nullptr, d.editor.DelayEditor());
}

// Inside its scroll frame the event list keeps its 15-pixel rows, one per
// cell of the grid it draws: a double click with the pointer in a cell's
// top line edits that cell's event, not the one above.
TEST(MacroDlg, RowsInTheScrollFrameAreTheCellsOfTheGrid) {
    // Seven events with delays 10 to 16, so the delay editor for row r shows 10 + r.
    WriteMacro(L"Macro 1", 1, 7);
    MacroDialog d;
    d.Open();
    const CListBoxEx& list = d.editor.EventList();
    ASSERT_NE(::GetParent(list.GetSafeHwnd()), d.dialog.GetSafeHwnd()) << "the list sits in its scroll frame";
    ASSERT_EQ(7, list.GetCount());
    for (int row = 0; row < 7; ++row) EXPECT_EQ(15, list.GetItemHeight(row)) << "row " << row;
    RECT client{};
    list.GetClientRect(&client);
    for (int row : {6, 1}) {
        SCOPED_TRACE(row);
        // 15 * row + 1 is the first pixel line of that row's cell. A 14-pixel row would put this
        // point in the row below, edit the wrong event and show the wrong delay.
        const POINT cellTop = testsupport::OnScreen(list.GetSafeHwnd(), client.right - 20, 15 * row + 1);
        ASSERT_TRUE(testsupport::MovePointer(cellTop));
        // Two real clicks at one point make a double click.
        ASSERT_TRUE(testsupport::RealInput().Click().Click().Send());
        ASSERT_TRUE(PumpUntil([&] { return d.editor.DelayEditor() != nullptr; }, 5000));
        EXPECT_EQ(std::to_wstring(10 + row), std::wstring(d.editor.DelayEditor()->GetText()));
        // Each editor is closed before the next row is tried, so the next double click opens a
        // fresh one.
        d.dialog.SendMessage(WM_RENAME_DONE, (WPARAM)d.editor.DelayEditor(), 0);
    }
}

// What the event list's tooltip says for the row under the pointer.
std::wstring TipText(const CListBoxEx& list) {
    // Returns an empty string while the tooltip window does not exist. Otherwise it asks for the
    // text of tool 1 on the list, which is cut to the 80-character buffer.
    if (!list.GetToolTip().IsWindow()) return L"";
    wchar_t text[80] = {};
    // Brace init sets cbSize and zeroes the other fields.
    TTTOOLINFOW tool{sizeof(tool)};
    tool.hwnd = list.GetSafeHwnd();
    tool.uId = 1;
    tool.lpszText = text;
    list.GetToolTip().SendMessage(TTM_GETTEXTW, 80, (LPARAM)&tool);
    return text;
}

// A row's tooltip tells the row as it is now: after the delay of the row
// under the pointer is edited (52 ms to 1 ms), the tip of that row says 1 ms.
TEST(MacroDlg, ARowsTooltipFollowsAnEditOfItsDelay) {
    // Written after the fixture is built but before Open, which is what loads it. The rows show
    // the delays 52 and 30.
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = 1;
    macro->Event[0] = MakeMacroEvent(true, 52, MACRO_CODE_RIGHT_BUTTON);
    macro->Event[1] = MakeMacroEvent(false, 30, MACRO_CODE_RIGHT_BUTTON);
    MacroDialog d;
    ASSERT_TRUE(WriteMacroFile(*macro, L"Macro 1"));
    d.Open();
    const CListBoxEx& list = d.editor.EventList();
    ASSERT_EQ(L"RB        52ms", d.Row(0));
    RECT client{};
    list.GetClientRect(&client);
    const HWND listWindow = list.GetSafeHwnd();
    ASSERT_TRUE(testsupport::MovePointer(testsupport::OnScreen(listWindow, 40, 5)));
    ASSERT_TRUE(PumpUntil([&] { return TipText(list) == d.Row(0); }, 5000)) << testing::PrintToString(TipText(list));

    // A double click on the row's delay, 1 typed over it, Enter.
    ASSERT_TRUE(testsupport::MovePointer(testsupport::OnScreen(listWindow, client.right - 20, 5)));
    ASSERT_TRUE(testsupport::RealInput().Click().Click().Send());
    // Waits until the focus is inside the delay editor, so the typed 1 and Enter reach it and not
    // the list.
    ASSERT_TRUE(PumpUntil(
        [&] { return d.editor.DelayEditor() && ::IsChild(d.editor.DelayEditor()->GetSafeHwnd(), ::GetFocus()); },
        5000));
    ASSERT_TRUE(testsupport::RealInput().Tap('1').Tap(VK_RETURN).Send());
    ASSERT_TRUE(PumpUntil([&] { return d.editor.DelayEditor() == nullptr; }, 5000));
    ASSERT_EQ(L"RB         1ms", d.Row(0));

    // The pointer goes on over the same row.
    ASSERT_TRUE(testsupport::MovePointer(testsupport::OnScreen(listWindow, 40, 5)));
    ASSERT_TRUE(testsupport::MovePointer(testsupport::OnScreen(listWindow, 44, 6)));
    EXPECT_TRUE(PumpUntil([&] { return TipText(list) == d.Row(0); }, 3000))
        << "the tip says " << testing::PrintToString(TipText(list));
}

TEST(MacroDlg, RepeatCountIsHeldHalfASecondAfterAKeyRelease) {
    MacroDialog d;
    d.Open();
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
    };
    // Each case pairs the text put in the repeat box with what the box shows once the delay after
    // a key release has passed. Out-of-range and empty text are replaced.
    const Case cases[] = {{L"0", L"1"}, {L"70000", L"65534"}, {L"", L"1"}, {L"250", L"250"}};
    for (const Case& c : cases) {
        d.editor.RepeatBox().SetWindowText(c.typed);
        // Aggregate init fills hwnd, message, wParam and lParam in that order.
        MSG keyUp = {d.editor.RepeatBox().GetSafeHwnd(), WM_KEYUP, '0', 0};
        d.dialog.PreTranslateMessage(&keyUp);
        // On failure, the length of the shown text is printed.
        EXPECT_TRUE(PumpUntil([&] { return std::wstring(d.editor.RepeatBox().GetWindowText()) == c.shown; }, 3000))
            << std::wstring(d.editor.RepeatBox().GetWindowText()).size();
    }
    for (WPARAM key : {(WPARAM)VK_ESCAPE, (WPARAM)VK_RETURN}) {
        MSG keyDown = {d.editor.NameBox().GetSafeHwnd(), WM_KEYDOWN, key, 0};
        // Returning true means the dialog consumed the key, so neither key reaches the default
        // dialog handling.
        EXPECT_TRUE(d.dialog.PreTranslateMessage(&keyDown)) << "Esc and Enter close nothing";
    }
}

TEST(MacroDlg, OkSavesUnderTheNewNameAndCancelKeepsTheFile) {
    WriteMacro(L"Macro 1", 3, 4);
    MacroDialog d;
    d.Open();
    d.editor.EventList().SetCurSel(0);
    d.Click(d.editor.DeleteEventButton());
    // CANCEL hides the dialog and clears g_bSubDialogOpen. The file still starts with the press of
    // kCodeA.
    d.Click(d.dialog.CancelButton());
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
    EXPECT_EQ(kCodeA, ReadMacro(L"Macro 1")->Event[0].map) << "CANCEL writes nothing";

    d.Open();
    EXPECT_EQ(4, d.editor.EventList().GetCount()) << "the file's events again";
    d.editor.EventList().SetCurSel(0);
    d.Click(d.editor.DeleteEventButton());
    d.editor.NameBox().SetWindowText(L"Typing");
    d.editor.RepeatBox().SetWindowText(L"7");
    // OK under a new name removes the old file and writes "Typing". Its first event is the former
    // event 1, the release of kCodeA, and three events remain, so Event[3] is the end.
    d.Click(d.dialog.OkButton());
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 1")));
    auto saved = ReadMacro(L"Typing");
    EXPECT_EQ(7, saved->Repeat);
    EXPECT_EQ(kCodeA, saved->Event[0].map);
    EXPECT_FALSE(IsPressEvent(saved->Event[0])) << "the first event was deleted";
    EXPECT_TRUE(IsEndEvent(saved->Event[3]));
}

// Macro 1 (repeat 3, four events) is held by another program with no sharing
// when the dialog opens: the dialog says so, naming the file, and shows an
// empty macro. It used to say nothing, and an OK wrote the empty macro over
// the file once it was free. Now an OK writes only what the user changed, over
// what the file holds once it can be read; while it cannot, the user is told,
// nothing is written and the dialog stays open.
TEST(MacroDlg, AMacroThatCouldNotBeReadIsToldAndOnlyTheUsersChangeIsSaved) {
    struct {
        const char* name;
        bool records;    // the user records two events
        bool freeForOk;  // the other program has let go by the OK
        int events;      // what the file holds after the OK
    } const cases[] = {
        {"nothing changed", false, true, 4},
        {"a recording", true, true, 2},
        {"a recording while the file is still held", true, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMacro(L"Macro 1", 3, 4);
        // A byte snapshot of the file, compared after the OK in the cases where it must be left
        // untouched.
        const std::vector<unsigned char> before = testsupport::ReadFileBytes(MacroPath(L"Macro 1"));
        MacroDialog d;
        // Kept in a unique_ptr, so reset can let the file go at a chosen point: before the OK when
        // freeForOk is set, and always before reading the file back.
        auto held = std::make_unique<testsupport::HeldFile>(MacroPath(L"Macro 1"), 0);
        ASSERT_TRUE(held->Open());
        // Created before Open, so it also answers the box shown while the macro is loading.
        testsupport::MessageBoxAnswer told;
        d.Open();
        // Exactly one box, now closed, before the dialog is used.
        ASSERT_TRUE(PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        EXPECT_NE(told.LastText().find(L"Macro 1.macro"), std::wstring::npos);
        EXPECT_EQ(0, d.editor.EventList().GetCount());
        if (c.records) {
            d.Click(d.editor.RecordButton());
            d.Hook('B', 0);
            d.Hook('B', 0x80);
            d.Click(d.editor.RecordButton());
        }
        if (c.freeForOk) held.reset();
        d.Click(d.dialog.OkButton());
        // A second box appears only when the file is still held at the OK.
        EXPECT_EQ(told.Answered(), c.freeForOk ? 1 : 2) << "told again when it still cannot be read";
        // The dialog stays visible only when the OK could not write.
        EXPECT_EQ(d.dialog.IsWindowVisible() != FALSE, !c.freeForOk);
        held.reset();
        auto saved = ReadMacro(L"Macro 1");
        EXPECT_EQ(saved->Repeat, 3) << "the file's repeat count, which the user left";
        EXPECT_EQ(MacroEvents(*saved), c.events);
        // When nothing changed, or the file was still held, the file must match its earlier bytes
        // exactly.
        if (!c.records || !c.freeForOk) {
            EXPECT_EQ(testsupport::ReadFileBytes(MacroPath(L"Macro 1")), before) << "written over";
        }
    }
}

TEST(MacroDlg, MacroFileButtonsAndTheMenu) {
    MacroDialog d;
    d.Open();
    // Deleting the only macro keeps its file.
    d.Click(d.editor.DeleteMacroButton());
    EXPECT_TRUE(testsupport::FileExists(MacroPath(L"Macro 1"))) << "the only macro stays";

    d.Click(d.editor.NewMacroButton());
    EXPECT_EQ(L"Macro 2", std::wstring(d.editor.NameBox().GetWindowText()));
    EXPECT_EQ(L"1", std::wstring(d.editor.RepeatBox().GetWindowText()));
    EXPECT_EQ(L"Macro 2", d.dialog.ShownMacro());

    d.Click(d.editor.MacroMenuButton());
    ASSERT_TRUE(d.editor.IsMacroMenuOpen());
    // With the macro menu open, this click only closes the menu and creates no "Macro 3".
    d.Click(d.editor.NewMacroButton());
    EXPECT_FALSE(d.editor.IsMacroMenuOpen()) << "a click with the menu open only closes it";
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 3")));

    // Overwrites "Macro 1" while the dialog is open. Selecting it from the menu then loads repeat
    // 5 and two events.
    WriteMacro(L"Macro 1", 5, 2);
    d.Click(d.editor.MacroMenuButton());
    // Looks up which menu index holds "Macro 1" rather than assuming the list order.
    const int first = g_lstMacroNames[0] == L"Macro 1" ? 0 : 1;
    // The selected index goes in the high word of both wParam and lParam.
    d.dialog.SendMessage(WM_BTNMENU_SELECT, first << 16, first << 16);
    EXPECT_FALSE(d.editor.IsMacroMenuOpen());
    EXPECT_EQ(L"Macro 1", std::wstring(d.editor.NameBox().GetWindowText()));
    EXPECT_EQ(L"5", std::wstring(d.editor.RepeatBox().GetWindowText()));
    EXPECT_EQ(2, d.editor.EventList().GetCount());

    // Deleting the shown "Macro 1" removes its file and switches the dialog to "Macro 2".
    d.Click(d.editor.DeleteMacroButton());
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 1")));
    EXPECT_EQ(L"Macro 2", std::wstring(d.editor.NameBox().GetWindowText()));
}
