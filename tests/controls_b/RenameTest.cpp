// The in-place editor without the hook library beside the program: number
// mode clamps, Enter ends with one notice, Esc posts nothing, reported keys
// become the text and the key code.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "KeyCodes.h"
#include "KeyNames.h"
#include "Messages.h"
#include "Rename.h"

using namespace controltest;

namespace {

struct ClampCase {
    const wchar_t* text;
    int minimum;
    const wchar_t* expected;
};

class RenameNumber : public ::testing::TestWithParam<ClampCase> {};

TEST_P(RenameNumber, EnterEndsWithTheClampedNumber) {
    CRecordingParent owner({WM_RENAME_DONE});
    CRename* editor = new CRename;
    ASSERT_TRUE(editor->Create(&owner));
    editor->m_numberMode = TRUE;
    editor->m_textLimit = 6;
    editor->m_minimum = GetParam().minimum;
    editor->SetText(GetParam().text, 0);
    editor->BeginEdit();
    editor->ShowWindow(SW_SHOW);
    ASSERT_TRUE(editor->m_editBox.IsWindow());
    EXPECT_TRUE(editor->m_editBox.GetStyle() & ES_NUMBER);
    EXPECT_EQ(editor->m_editBox.GetDlgCtrlID(), (int)RENAME_EDIT_ID);
    EXPECT_EQ(editor->m_editBox.GetWindowText(), CString(GetParam().text));
    editor->m_editBox.SendMessage(WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpPending();
    auto done = owner.Of(WM_RENAME_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].wParam, (WPARAM)editor);
    EXPECT_EQ(done[0].lParam, 0);
    EXPECT_FALSE(editor->m_editing);
    EXPECT_EQ(editor->GetText(), CString(GetParam().expected));
    EXPECT_EQ(editor->m_editBox.SendMessage(EM_GETLIMITTEXT), 6);
    // A second release after the end posts nothing more.
    editor->m_editBox.SendMessage(WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpPending();
    EXPECT_EQ(owner.Of(WM_RENAME_DONE).size(), 1u);
    delete editor;
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameNumber,
                         ::testing::Values(ClampCase{L"123456", 0, L"32767"}, ClampCase{L"0", 1, L"1"},
                                           ClampCase{L"", 0, L""}, ClampCase{L"250", 0, L"250"},
                                           ClampCase{L"", 5, L"5"}));

TEST(Rename, EscapeCancelsWithoutNoticeAndKeepsTheText) {
    CRecordingParent owner({WM_RENAME_DONE});
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.m_numberMode = TRUE;
    editor.SetText(L"120", 0);
    editor.BeginEdit();
    editor.m_editBox.SetWindowText(L"999");
    editor.m_editBox.SendMessage(WM_KEYUP, VK_ESCAPE, 0xC0000001);
    PumpPending();
    EXPECT_TRUE(owner.Of(WM_RENAME_DONE).empty());
    EXPECT_FALSE(editor.m_editing);
    EXPECT_EQ(editor.GetText(), CString(L"120"));
}

// The parent deletes an editor whose edit is still open (its dialog closing):
// the edit box loses the focus on the way, but no notice may carry the
// pointer of the editor being deleted.
TEST(Rename, DeletingAnOpenEditorPostsNothing) {
    CRecordingParent owner({WM_RENAME_DONE});
    CEdit elsewhere;
    ASSERT_TRUE(elsewhere.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 200, 224), &owner, 9));
    for (BOOL numberMode : {TRUE, FALSE}) {
        SCOPED_TRACE(numberMode ? "number mode" : "text mode");
        CRename* editor = new CRename;
        ASSERT_TRUE(editor->Create(&owner));
        editor->m_numberMode = numberMode;
        editor->SetText(L"42", 0);
        editor->BeginEdit();
        editor->ShowWindow(SW_SHOW);
        editor->m_editBox.SetFocus();
        ASSERT_EQ(GetFocus(), editor->m_editBox.m_hWnd);
        delete editor;
        PumpPending();
        EXPECT_TRUE(owner.Of(WM_RENAME_DONE).empty());
    }
    // A focus loss of an open edit still ends it as Enter does.
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.SetText(L"42", 0);
    editor.BeginEdit();
    editor.ShowWindow(SW_SHOW);
    editor.m_editBox.SetFocus();
    elsewhere.SetFocus();
    PumpPending();
    EXPECT_EQ(owner.Of(WM_RENAME_DONE).size(), 1u);
    EXPECT_FALSE(editor.m_editing);
}

TEST(Rename, EditBoxCoversTheEditorWithItsFont) {
    CRecordingParent owner({});
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.MoveWindow(30, 40, 120, 22);
    editor.SetText(L"Left Shift", 0);
    editor.BeginEdit();
    CRect client, edit;
    editor.GetClientRect(&client);
    editor.m_editBox.GetWindowRect(&edit);
    editor.ScreenToClient(&edit);
    EXPECT_EQ(edit, client);
    EXPECT_FALSE(editor.m_editBox.GetStyle() & ES_NUMBER);
    LOGFONTW font{};
    GetObjectW(editor.m_editBox.GetFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_EQ(font.lfWeight, 500);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    int start = -1, end = -1;
    editor.m_editBox.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10) << "all of the text selected";
    // A second edit replaces the box and its font.
    HWND first = editor.m_editBox.m_hWnd;
    editor.BeginEdit();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(editor.m_editBox.IsWindow());
}

TEST(Rename, ReportedKeysBecomeTheTextAndTheKeyCodeWithoutTheLibrary) {
    CRecordingParent owner({WM_RENAME_DONE});
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.m_keyCode = 0x2C;
    editor.SetText(L"Space", 0);
    editor.BeginEdit();
    ASSERT_TRUE(editor.m_editBox.IsWindow()) << "text mode opens without the hook library";
    // A plain text edit: typing replaces the selected text.
    editor.m_editBox.PostMessage(WM_CHAR, 'x', 1);
    editor.m_editBox.PostMessage(WM_CHAR, 'y', 1);
    PumpPending();
    editor.m_editBox.SendMessage(WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpPending();
    ASSERT_EQ(owner.Of(WM_RENAME_DONE).size(), 1u);
    EXPECT_EQ(editor.GetText(), CString(L"xy"));
    EXPECT_EQ(editor.m_keyCode, 0x2Cu) << "no key captured";

    // Reports as the hook library posts them: Shift, then A; the last wins.
    editor.BeginEdit();
    editor.PostMessage(WM_HOOK_INPUT, VK_LSHIFT, 0);
    editor.PostMessage(WM_HOOK_INPUT, 'A', 0);
    editor.PostMessage(WM_HOOK_INPUT, 'A', 0x80);
    PumpPending();
    EXPECT_EQ(editor.m_keyCode, 0x04u) << "the keyboard usage of A";
    EXPECT_EQ(editor.m_editBox.GetWindowText(), CString(GetKeyName(KeyCodeToVirtualKey(0x04))));
    EXPECT_FALSE(editor.m_editBox.GetWindowText().IsEmpty());
    editor.m_editBox.SendMessage(WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpPending();
    EXPECT_EQ(owner.Of(WM_RENAME_DONE).size(), 2u);
    EXPECT_EQ(editor.GetText(), CString(GetKeyName(KeyCodeToVirtualKey(0x04))));
    // After the end a late report changes nothing.
    editor.PostMessage(WM_HOOK_INPUT, 'B', 0);
    PumpPending();
    EXPECT_EQ(editor.m_keyCode, 0x04u);
}

}  // namespace
