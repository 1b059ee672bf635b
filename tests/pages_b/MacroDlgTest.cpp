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
#include "Messages.h"
#include "PagesTestUtil.h"
#include "Rename.h"
#include "TestSupport.h"

using namespace pagestest;

namespace {

const BYTE kCodeA = 0x04;

// The macro dialog as the page opens it.
struct MacroDialog {
    CPageWindow page;
    CMacroDlg dialog;
    CMacroEditor& editor = dialog.m_editor;

    MacroDialog() {
        InstallFixtureLibrary();
        dialog.Create(&page, page.GetSafeHwnd());
    }
    void Open() {
        dialog.ShowWindow(SW_SHOW);
        EnsureDefaultMacro();
        dialog.LoadMacro();
        g_bSubDialogOpen = TRUE;
    }
    void Click(CWnd& button, WPARAM notification = 0) { ClickButton(dialog, button, notification); }
    LRESULT Hook(WPARAM key, LPARAM flags) { return dialog.SendMessage(WM_HOOK_INPUT, key, flags); }
    std::wstring Row(int index) {
        CString text;
        editor.m_listEvents.GetText(index, text);
        return text.Str();
    }
};

void WriteMacro(const std::wstring& name, int repeat, int count) {
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = (WORD)repeat;
    for (int i = 0; i < count; ++i) macro->Event[i] = MakeMacroEvent(i % 2 == 0, 10 + i, (BYTE)(kCodeA + i / 2));
    ASSERT_TRUE(WriteMacroFile(*macro, name.c_str()));
}

std::unique_ptr<tagMACRO_INFO> ReadMacro(const std::wstring& name) {
    auto macro = Zeroed<tagMACRO_INFO>();
    ReadMacroFile(*macro, name.c_str());
    return macro;
}

}  // namespace

TEST(MacroDlg, OpensOnADefaultMacroWithEmptyMacrosFolder) {
    MacroDialog d;
    d.Open();
    EXPECT_EQ(L"Macro 1", std::wstring(d.editor.m_editName.GetWindowText()));
    EXPECT_EQ(L"1", std::wstring(d.editor.m_editRepeat.GetWindowText()));
    EXPECT_EQ(0, d.editor.m_listEvents.GetCount());
    EXPECT_TRUE(testsupport::FileExists(MacroPath(L"Macro 1")));
    wchar_t title[100] = {};
    GetWindowTextW(d.dialog.GetSafeHwnd(), title, 100);
    EXPECT_STREQ(L"Orvek RT-P52 Keyboard_Macro_Dlg", title);
}

TEST(MacroDlg, RecordingDisablesTheEditingControlsAndThePage) {
    MacroDialog d;
    d.Open();
    d.Click(d.editor.m_btnRecord);
    ASSERT_TRUE(d.editor.m_recorder.m_bRecording);
    EXPECT_TRUE(d.editor.m_btnRecord.m_bChecked);
    EXPECT_EQ(L"Stop", std::wstring(d.editor.m_btnRecord.m_strCaption));
    WPARAM flag = 99;
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(0u, flag);
    for (CWnd* control : std::initializer_list<CWnd*>{&d.dialog.m_btnOK, &d.dialog.m_btnCancel, &d.dialog.m_btnExit,
                                                      &d.editor.m_btnUp, &d.editor.m_editName, &d.editor.m_editRepeat})
        EXPECT_FALSE(control->IsWindowEnabled());
    EXPECT_TRUE(d.editor.m_btnRecord.IsWindowEnabled());
    EXPECT_TRUE(d.editor.m_listEvents.IsWindowEnabled());

    EXPECT_EQ(1, d.Hook('A', 0));
    EXPECT_EQ(0, d.Hook('A', 0)) << "a repeated press";
    EXPECT_EQ(1, d.Hook('A', 0x80));
    ASSERT_EQ(2, d.editor.m_listEvents.GetCount());
    EXPECT_EQ(0u, d.Row(0).find(L"A "));
    EXPECT_EQ((DWORD_PTR)MACRO_ICON_KEY_DOWN, d.editor.m_listEvents.GetItemData(0));
    EXPECT_EQ((DWORD_PTR)MACRO_ICON_KEY_UP, d.editor.m_listEvents.GetItemData(1));

    d.Click(d.editor.m_btnRecord);
    EXPECT_FALSE(d.editor.m_recorder.m_bRecording);
    EXPECT_EQ(L"Record", std::wstring(d.editor.m_btnRecord.m_strCaption));
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(1u, flag);
    EXPECT_TRUE(d.dialog.m_btnOK.IsWindowEnabled());
    EXPECT_EQ(0, d.Hook('B', 0)) << "no recording";
}

TEST(MacroDlg, AnEmptyNameBoxStartsNoRecording) {
    MacroDialog d;
    d.Open();
    d.editor.m_editName.SetWindowText(L"");
    d.Click(d.editor.m_btnRecord);
    EXPECT_FALSE(d.editor.m_recorder.m_bRecording);
    EXPECT_FALSE(d.page.Take(WM_PAGE_ENABLE));
}

TEST(MacroDlg, TheEightyFirstEventStopsWithTheWarning) {
    MacroDialog d;
    d.Open();
    d.Click(d.editor.m_btnRecord);
    for (int i = 0; i < MACRO_EVENT_COUNT / 2; ++i) {
        d.Hook('A', 0);
        d.Hook('A', 0x80);
    }
    ASSERT_EQ(MACRO_EVENT_COUNT, d.editor.m_listEvents.GetCount());
    d.page.Take(WM_PAGE_ENABLE);
    {
        CModalCloser closer;
        EXPECT_EQ(0, d.Hook('B', 0));
        EXPECT_TRUE(closer.Closed()) << "the warning was shown";
    }
    EXPECT_FALSE(d.editor.m_recorder.m_bRecording);
    EXPECT_EQ(L"Record", std::wstring(d.editor.m_btnRecord.m_strCaption));
    EXPECT_FALSE(d.editor.m_btnRecord.m_bChecked);
    WPARAM flag = 99;
    ASSERT_TRUE(d.page.Take(WM_PAGE_ENABLE, &flag));
    EXPECT_EQ(1u, flag);
    EXPECT_EQ(MACRO_EVENT_COUNT, d.editor.m_listEvents.GetCount());
}

TEST(MacroDlg, EventButtonsKeepRowsAndEventsTogether) {
    WriteMacro(L"Macro 1", 2, 5);
    MacroDialog d;
    d.Open();
    ASSERT_EQ(5, d.editor.m_listEvents.GetCount());
    const std::wstring row3 = d.Row(3);
    const DWORD_PTR icon3 = d.editor.m_listEvents.GetItemData(3);

    d.editor.m_listEvents.SetCurSel(3);
    d.Click(d.editor.m_btnTop);
    EXPECT_EQ(row3, d.Row(0));
    EXPECT_EQ(icon3, d.editor.m_listEvents.GetItemData(0)) << "the moved row keeps its icon";
    EXPECT_EQ(0, d.editor.m_listEvents.GetCurSel());
    EXPECT_EQ(kCodeA + 1, d.editor.m_events.m_Events[0].map);

    d.Click(d.editor.m_btnUp);   // on row 0: nothing
    EXPECT_EQ(row3, d.Row(0));
    d.Click(d.editor.m_btnBottom, BTN_NOTIFY_RCLICK << 16);   // a right press acts like a click
    EXPECT_EQ(row3, d.Row(4));
    EXPECT_EQ(4, d.editor.m_listEvents.GetCurSel());

    d.Click(d.editor.m_btnDeleteEvent);
    EXPECT_EQ(4, d.editor.m_listEvents.GetCount());
    EXPECT_EQ(3, d.editor.m_listEvents.GetCurSel()) << "the row above the deleted last row";
    EXPECT_EQ(4, d.editor.m_events.m_nCount);

    d.Click(d.editor.m_btnClear);
    EXPECT_EQ(0, d.editor.m_listEvents.GetCount());
    EXPECT_EQ(0, d.editor.m_events.m_nCount);
    d.Click(d.editor.m_btnDeleteEvent);   // nothing left: nothing happens
    EXPECT_EQ(0, d.editor.m_listEvents.GetCount());
}

TEST(MacroDlg, RowEditorsChangeDelayAndKey) {
    WriteMacro(L"Macro 1", 2, 2);
    MacroDialog d;
    d.Open();
    RECT row{};
    d.editor.m_listEvents.GetItemRect(0, &row);
    d.editor.m_listEvents.SetCurSel(0);

    struct Case { const wchar_t* typed; BYTE h, l; };
    const Case cases[] = {{L"0", 0x80, 0x01}, {L"40000", 0xFF, 0xFF}, {L"256", 0x81, 0x00}};
    for (const Case& c : cases) {
        d.dialog.SendMessage(WM_LIST_DBLCLK, 0, MAKELPARAM(row.right - 2, row.top + 1));
        ASSERT_NE(nullptr, d.editor.m_pDelayEditor);
        EXPECT_TRUE(d.editor.m_pDelayEditor->m_numberMode);
        d.editor.m_pDelayEditor->SetText(c.typed, 0);
        d.dialog.SendMessage(WM_RENAME_DONE, (WPARAM)d.editor.m_pDelayEditor, 0);
        EXPECT_EQ(nullptr, d.editor.m_pDelayEditor);
        EXPECT_EQ(c.h, d.editor.m_events.m_Events[0].attributeH) << c.typed;
        EXPECT_EQ(c.l, d.editor.m_events.m_Events[0].attributeL) << c.typed;
        EXPECT_EQ(2, d.editor.m_listEvents.GetCount());
    }

    d.editor.m_listEvents.SetCurSel(1);
    d.dialog.SendMessage(WM_LIST_DBLCLK, 1, MAKELPARAM(row.left + 1, row.top + 1));
    ASSERT_NE(nullptr, d.editor.m_pKeyEditor);
    EXPECT_EQ(kCodeA, (BYTE)d.editor.m_pKeyEditor->m_keyCode);
    d.editor.m_pKeyEditor->m_keyCode = 0x05;
    d.dialog.SendMessage(WM_RENAME_DONE, (WPARAM)d.editor.m_pKeyEditor, 0);
    EXPECT_EQ(0x05, d.editor.m_events.m_Events[1].map);
    EXPECT_FALSE(IsPressEvent(d.editor.m_events.m_Events[1])) << "the release stays a release";
    EXPECT_EQ(11, EventValue(d.editor.m_events.m_Events[1]));

    // A double click that selects no row edits nothing.
    d.dialog.SendMessage(WM_LIST_DBLCLK, (WPARAM)-1, MAKELPARAM(1, 1));
    EXPECT_EQ(nullptr, d.editor.m_pKeyEditor);
    EXPECT_EQ(nullptr, d.editor.m_pDelayEditor);
}

TEST(MacroDlg, RepeatCountIsHeldHalfASecondAfterAKeyRelease) {
    MacroDialog d;
    d.Open();
    struct Case { const wchar_t* typed; const wchar_t* shown; };
    const Case cases[] = {{L"0", L"1"}, {L"70000", L"65534"}, {L"", L"1"}, {L"250", L"250"}};
    for (const Case& c : cases) {
        d.editor.m_editRepeat.SetWindowText(c.typed);
        MSG keyUp = {d.editor.m_editRepeat.GetSafeHwnd(), WM_KEYUP, '0', 0};
        d.dialog.PreTranslateMessage(&keyUp);
        EXPECT_TRUE(PumpUntil([&] { return std::wstring(d.editor.m_editRepeat.GetWindowText()) == c.shown; }, 3000))
            << std::wstring(d.editor.m_editRepeat.GetWindowText()).size();
    }
    for (WPARAM key : {(WPARAM)VK_ESCAPE, (WPARAM)VK_RETURN}) {
        MSG keyDown = {d.editor.m_editName.GetSafeHwnd(), WM_KEYDOWN, key, 0};
        EXPECT_TRUE(d.dialog.PreTranslateMessage(&keyDown)) << "Esc and Enter close nothing";
    }
}

TEST(MacroDlg, OkSavesUnderTheNewNameAndCancelKeepsTheFile) {
    WriteMacro(L"Macro 1", 3, 4);
    MacroDialog d;
    d.Open();
    d.editor.m_listEvents.SetCurSel(0);
    d.Click(d.editor.m_btnDeleteEvent);
    d.Click(d.dialog.m_btnCancel);
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
    EXPECT_EQ(kCodeA, ReadMacro(L"Macro 1")->Event[0].map) << "CANCEL writes nothing";

    d.Open();
    EXPECT_EQ(4, d.editor.m_listEvents.GetCount()) << "the file's events again";
    d.editor.m_listEvents.SetCurSel(0);
    d.Click(d.editor.m_btnDeleteEvent);
    d.editor.m_editName.SetWindowText(L"Typing");
    d.editor.m_editRepeat.SetWindowText(L"7");
    d.Click(d.dialog.m_btnOK);
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 1")));
    auto saved = ReadMacro(L"Typing");
    EXPECT_EQ(7, saved->Repeat);
    EXPECT_EQ(kCodeA, saved->Event[0].map);
    EXPECT_FALSE(IsPressEvent(saved->Event[0])) << "the first event was deleted";
    EXPECT_TRUE(IsEndEvent(saved->Event[3]));
}

TEST(MacroDlg, MacroFileButtonsAndTheMenu) {
    MacroDialog d;
    d.Open();
    d.Click(d.editor.m_btnDeleteMacro);
    EXPECT_TRUE(testsupport::FileExists(MacroPath(L"Macro 1"))) << "the only macro stays";

    d.Click(d.editor.m_btnNewMacro);
    EXPECT_EQ(L"Macro 2", std::wstring(d.editor.m_editName.GetWindowText()));
    EXPECT_EQ(L"1", std::wstring(d.editor.m_editRepeat.GetWindowText()));
    EXPECT_EQ(L"Macro 2", d.dialog.m_strMacroName);

    d.Click(d.editor.m_btnMacroMenu);
    ASSERT_NE(nullptr, d.editor.m_pMacroMenu);
    d.Click(d.editor.m_btnNewMacro);
    EXPECT_EQ(nullptr, d.editor.m_pMacroMenu) << "a click with the menu open only closes it";
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 3")));

    WriteMacro(L"Macro 1", 5, 2);
    d.Click(d.editor.m_btnMacroMenu);
    const int first = g_lstMacroNames[0] == L"Macro 1" ? 0 : 1;
    d.dialog.SendMessage(WM_BTNMENU_SELECT, first << 16, first << 16);
    EXPECT_EQ(nullptr, d.editor.m_pMacroMenu);
    EXPECT_EQ(L"Macro 1", std::wstring(d.editor.m_editName.GetWindowText()));
    EXPECT_EQ(L"5", std::wstring(d.editor.m_editRepeat.GetWindowText()));
    EXPECT_EQ(2, d.editor.m_listEvents.GetCount());

    d.Click(d.editor.m_btnDeleteMacro);
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 1")));
    EXPECT_EQ(L"Macro 2", std::wstring(d.editor.m_editName.GetWindowText()));
}
