// Real input through the Tapline stand-in (one test at a time: the keyboard
// and the pointer belong to the whole display): the key assignment dialog
// captures a key, the macro dialog records one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "LibraryState.h"
#include "MacroDlg.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "PageInfoDlg.h"
#include "ProfileFile.h"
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

void Mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// A left click with the real pointer on the middle of a control.
void ClickOn(CWnd& control) {
    RECT rect;
    ::GetWindowRect(control.GetSafeHwnd(), &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
}

void Type(const std::wstring& keys) {
    for (wchar_t c : keys) {
        Key((WORD)c, false);
        Key((WORD)c, true);
    }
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

// The user renames a macro in the macro dialog and presses OK: every key that
// named it, in each profile's file and in the page's records, names the new file.
TEST(DialogHookInput, RenamedMacroIsFollowedByTheKeysThatNamedIt) {
    InstallWithTapline();
    std::unique_ptr<CPageInfoDlg> pageRecords(new CPageInfoDlg());
    InitSettings(pageRecords->m_Settings);
    CreateDirectoryW(testsupport::DataFolder().c_str(), nullptr);
    CreateDirectoryW((testsupport::DataFolder() + L"Profiles").c_str(), nullptr);
    auto data = Zeroed<tagPROFILE_DATA>();
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        ResetProfileData(slot, *data);
        CopyTextField(data->ButtonSet[43 + slot].MacroName, L"Macro 1");
        ASSERT_TRUE(WriteProfileFile(*data, pageRecords->m_Settings.ProfileInfo[slot].ProfileName, nullptr));
    }
    CopyTextField(pageRecords->m_Settings.CurrentData.ButtonSet[44].MacroName, L"Macro 1");
    pageRecords->m_SavedSettings = pageRecords->m_Settings;
    g_pPageInfoDlg = pageRecords.get();
    struct PageGone { ~PageGone() { g_pPageInfoDlg = nullptr; } } pageGone;

    CPageWindow page;
    CMacroDlg dialog;
    dialog.Create(&page, page.GetSafeHwnd());
    dialog.ShowWindow(SW_SHOW);
    dialog.SetForegroundWindow();
    EnsureDefaultMacro();
    dialog.LoadMacro();
    CClrEdit& nameBox = dialog.m_editor.m_editName;
    ClickOn(nameBox);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == nameBox.GetSafeHwnd(); }, 5000));
    Key(VK_END, false);
    Key(VK_END, true);
    for (int k = 0; k < 7; ++k) {
        Key(VK_BACK, false);
        Key(VK_BACK, true);
    }
    Type(L"FIRE");   // letter keys without shift: "fire"
    ASSERT_TRUE(PumpUntil([&] { return nameBox.GetWindowText().Str() == L"fire"; }, 5000));
    ClickOn(dialog.m_btnOK);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000));

    EXPECT_EQ(std::vector<std::wstring>{L"fire"}, g_lstMacroNames);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        ResetProfileData(slot, *data);
        ASSERT_TRUE(ReadProfileFile(pageRecords->m_Settings.ProfileInfo[slot].ProfileName, nullptr, *data));
        EXPECT_STREQ(L"fire", data->ButtonSet[43 + slot].MacroName) << "slot " << slot;
    }
    EXPECT_STREQ(L"fire", pageRecords->m_Settings.CurrentData.ButtonSet[44].MacroName);
    EXPECT_FALSE(IsProfileChanged(pageRecords->m_Settings.CurrentData, pageRecords->m_SavedSettings.CurrentData))
        << "the saved copy follows the file";
}
