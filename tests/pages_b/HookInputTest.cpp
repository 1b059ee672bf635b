// Real input through the Tapline stand-in (one test at a time: the keyboard
// and the pointer belong to the whole display): the key assignment dialog
// captures a key, the macro dialog records one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "MacroDlg.h"
#include "PagesTestUtil.h"
#include "TestSupport.h"

using namespace pagestest;

namespace {

void Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// The fixture library with the hook library beside it, as beside Setting.dll.
void InstallWithTapline() {
    const std::wstring folder = InstallFixtureLibrary();
    ASSERT_TRUE(CopyFileW((testsupport::StageDeviceDir() + L"Tapline.dll").c_str(), (folder + L"Tapline.dll").c_str(), FALSE));
}

}  // namespace

TEST(DialogHookInput, SingleKeyModeCapturesAPressedKey) {
    InstallWithTapline();
    CPageWindow page;
    CKeyAssignmentDlg dialog;
    dialog.Create(&page, page.GetSafeHwnd());
    tagKEY_SETTING target{};
    dialog.ShowWindow(SW_SHOW);
    dialog.SetKeyRecord(&target);
    dialog.ShowAssignment();
    Key('C', false);
    Key('C', true);
    EXPECT_TRUE(PumpUntil([&] { return dialog.m_working.byKeyNumber == 0x06; }, 5000)) << "C captured";
    ClickButton(dialog, dialog.m_btnOK);   // removes the hook
    EXPECT_EQ(0x06, target.byKeyNumber);
}

TEST(DialogHookInput, TheMacroDialogRecordsTypedKeys) {
    InstallWithTapline();
    CPageWindow page;
    CMacroDlg dialog;
    dialog.Create(&page, page.GetSafeHwnd());
    dialog.ShowWindow(SW_SHOW);
    EnsureDefaultMacro();
    dialog.LoadMacro();
    ClickButton(dialog, dialog.m_editor.m_btnRecord);
    Key('A', false);
    Key('A', true);
    const bool recorded = PumpUntil([&] { return dialog.m_editor.m_listEvents.GetCount() == 2; }, 5000);
    ClickButton(dialog, dialog.m_editor.m_btnRecord);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(0x04, dialog.m_editor.m_events.m_Events[0].map);
    EXPECT_TRUE(IsPressEvent(dialog.m_editor.m_events.m_Events[0]));
    EXPECT_FALSE(IsPressEvent(dialog.m_editor.m_events.m_Events[1]));
    // After the stop the hook reports nothing more.
    Key('B', false);
    Key('B', true);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(2, dialog.m_editor.m_listEvents.GetCount());
}
