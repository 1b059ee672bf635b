// Real input through the Tapline stand-in (one test at a time: the keyboard
// and the pointer belong to the whole display): keys pressed on the keyboard
// and clicks with the pointer on the dialogs' own buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "KeyFunctions.h"
#include "LibraryState.h"
#include "MacroDlg.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "MessageBoxAnswer.h"
#include "PageInfoDlg.h"
#include "ProfileFile.h"
#include "PagesTestUtil.h"
#include "QueueWatch.h"
#include "RealInput.h"
#include "TestSupport.h"

using namespace pagestest;
using testsupport::TypeKey;

namespace {

const BYTE kCodeA = 0x04;
const BYTE kCodeB = 0x05;
const BYTE kCodeC = 0x06;

// The fixture library with the hook library beside it, as beside Setting.dll.
void InstallWithTapline() {
    const std::wstring folder = InstallFixtureLibrary();
    ASSERT_TRUE(
        CopyFileW((testsupport::StageDeviceDir() + L"Tapline.dll").c_str(), (folder + L"Tapline.dll").c_str(), FALSE));
}

// Types the key into this thread's foreground window and waits until its
// release leaves the queue: the hook library's notices of the key were posted
// before it and are handled by then.
bool TypeKeyAndWait(WORD key) {
    testsupport::QueueWatch release([key](const MSG& msg) { return msg.message == WM_KEYUP && msg.wParam == key; });
    TypeKey(key);
    return release.Installed() && PumpUntil([&] { return release.Seen() > 0; }, 5000);
}

struct RealKeyDialog {
    CPageWindow page;
    CKeyAssignmentDlg dialog;
    tagKEY_SETTING target{};

    RealKeyDialog() {
        InstallWithTapline();
        dialog.SetKeyRecords([this](int) { return &target; });
        dialog.Create(&page, page.GetSafeHwnd());
    }
    // Opening for a key that may carry a macro, as the page does it.
    void Open(const tagKEY_SETTING& record) {
        target = record;
        dialog.EnableMacroTab(TRUE);
        dialog.ShowWindow(SW_SHOW);
        dialog.SetForegroundWindow();
        dialog.EditKey(44);
    }
    bool ClickTab(int mode) {
        return RealClick(dialog.Tab(mode)) && PumpUntil([&] { return dialog.Mode() == mode; }, 5000);
    }
    bool ClickOK() {
        return RealClick(dialog.OkButton()) && PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000);
    }
    bool TypeCaptured(WORD key, BYTE code) {
        TypeKey(key);
        return PumpUntil([&] { return dialog.WorkingRecord().byKeyNumber == code; }, 5000);
    }
    std::wstring Caption(const CBitmapBtn& button) { return std::wstring(button.m_strCaption); }
};

}  // namespace

// Clicks after the key was pressed are no keys: OK, RESET and the tabs leave
// the captured key as it is.
TEST(DialogHookInput, ClicksAfterAPressedKeyKeepIt) {
    struct Case {
        const char* what;
        bool reset;           // RESET before OK
        bool toMediaAndBack;  // the media tab, then the single-key tab, before OK
        BYTE selFunc;
        int btnFun;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {"OK", false, false, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY, L"C"},
        {"RESET keeps the key number", true, false, KEYCLASS_DEFAULT, KEYFUNC_NONE, L""},
        {"media tab and back", false, true, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY, L"C"},
    };
    RealKeyDialog d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.Open(tagKEY_SETTING{});
        ASSERT_TRUE(d.TypeCaptured('C', kCodeC));
        if (c.reset) {
            ASSERT_TRUE(RealClick(d.dialog.ResetButton()));
            ASSERT_TRUE(PumpUntil([&] { return d.dialog.WorkingRecord().byBtnFun == KEYFUNC_NONE; }, 5000));
        }
        if (c.toMediaAndBack) {
            ASSERT_TRUE(d.ClickTab(KEY_MODE_MEDIA));
            ASSERT_TRUE(d.ClickTab(KEY_MODE_SINGLE_KEY));
        }
        ASSERT_TRUE(d.ClickOK());
        EXPECT_EQ(kCodeC, d.target.byKeyNumber);
        EXPECT_EQ(c.selFunc, d.target.bySelFunc);
        EXPECT_EQ(c.btnFun, d.target.byBtnFun);
        EXPECT_EQ(c.caption, d.Caption(d.dialog.CapturedKeyField()));
    }
}

// Going to another tab while recording stops the recording as STOP does, and
// coming back shows what was recorded; OK saves it.
TEST(DialogHookInput, LeavingTheMacroTabStopsTheRecordingAndKeepsIt) {
    RealKeyDialog d;
    EnsureDefaultMacro();
    const std::wstring name = MacroNameAt(0);
    tagKEY_SETTING record{};
    record.bySelFunc = KEYCLASS_MACRO;
    record.byBtnFun = KEYFUNC_MACRO;
    CopyTextField(record.MacroName, name.c_str());
    d.Open(record);
    const CMacroEditor& editor = d.dialog.Editor();
    ASSERT_EQ(KEY_MODE_MACRO, d.dialog.Mode());
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    ASSERT_TRUE(PumpUntil([&] { return editor.IsRecording() != FALSE; }, 5000));
    TypeKey('A');
    ASSERT_TRUE(PumpUntil([&] { return editor.Events().m_nCount == 2; }, 5000));

    ASSERT_TRUE(d.ClickTab(KEY_MODE_SINGLE_KEY));
    EXPECT_FALSE(editor.IsRecording());
    EXPECT_EQ(L"Record", d.Caption(editor.RecordButton()));
    EXPECT_FALSE(editor.RecordButton().m_bChecked);
    EXPECT_TRUE(d.dialog.OkButton().IsWindowEnabled());
    // The single key's capture has the hook now; the recorder has not.
    const int recorded = editor.Events().m_nCount;
    EXPECT_TRUE(d.TypeCaptured('B', kCodeB));
    EXPECT_EQ(recorded, editor.Events().m_nCount);

    ASSERT_TRUE(d.ClickTab(KEY_MODE_MACRO));
    EXPECT_EQ(L"Record", d.Caption(editor.RecordButton()));
    ASSERT_EQ(recorded, editor.Events().m_nCount) << "the recording is kept";
    EXPECT_EQ(recorded, editor.EventList().GetCount());
    EXPECT_EQ(kCodeA, editor.Events().m_Events[0].map);
    EXPECT_TRUE(IsPressEvent(editor.Events().m_Events[0]));
    EXPECT_FALSE(IsPressEvent(editor.Events().m_Events[1]));

    ASSERT_TRUE(d.ClickOK());
    EXPECT_EQ(KEYCLASS_MACRO, d.target.bySelFunc);
    auto saved = Zeroed<tagMACRO_INFO>();
    ReadMacroByName(name, *saved);
    EXPECT_EQ(kCodeA, saved->Event[0].map);
    EXPECT_EQ(kCodeA, saved->Event[1].map);
}

TEST(DialogHookInput, TheMacroDialogRecordsTypedKeys) {
    InstallWithTapline();
    CPageWindow page;
    CMacroDlg dialog;
    dialog.Create(&page, page.GetSafeHwnd());
    dialog.ShowWindow(SW_SHOW);
    dialog.SetForegroundWindow();
    EnsureDefaultMacro();
    dialog.LoadMacro();
    ASSERT_TRUE(RealClick(dialog.Editor().RecordButton()));
    TypeKey('A');
    const bool recorded = PumpUntil([&] { return dialog.Editor().EventList().GetCount() == 2; }, 5000);
    ASSERT_TRUE(RealClick(dialog.Editor().RecordButton()));
    ASSERT_TRUE(recorded);
    EXPECT_EQ(kCodeA, dialog.Editor().Events().m_Events[0].map);
    EXPECT_TRUE(IsPressEvent(dialog.Editor().Events().m_Events[0]));
    EXPECT_FALSE(IsPressEvent(dialog.Editor().Events().m_Events[1]));
    // After the stop the hook reports nothing more.
    ASSERT_TRUE(TypeKeyAndWait('B'));
    EXPECT_EQ(2, dialog.Editor().EventList().GetCount());
}

namespace {

// Every slot's profile has its key 43 + slot on "Macro 1"; the page's live
// record has key 44 on it too.
class MacroRename : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWithTapline();
        auto settings = Zeroed<tagSETTING_INFO>();
        InitSettings(*settings);
        ASSERT_TRUE(WriteProfileFiles(*settings, [](int slot, tagPROFILE_DATA& data) {
            CopyTextField(data.ButtonSet[43 + slot].MacroName, L"Macro 1");
        }));
        CopyTextField(settings->CurrentData.ButtonSet[44].MacroName, L"Macro 1");
        pageRecords->UseSettings(*settings);
        g_pPageInfoDlg = pageRecords.get();
    }
    void TearDown() override { g_pPageInfoDlg = nullptr; }

    // In the macro dialog, the user types the new name into the name box and clicks OK.
    void RenameAndClickOk(const wchar_t* newName) {
        dialog.Create(&page, page.GetSafeHwnd());
        dialog.ShowWindow(SW_SHOW);
        dialog.SetForegroundWindow();
        EnsureDefaultMacro();
        dialog.LoadMacro();
        const CClrEdit& nameBox = dialog.Editor().NameBox();
        ASSERT_TRUE(testsupport::ClickWindow(nameBox.GetSafeHwnd()));
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == nameBox.GetSafeHwnd(); }, 5000));
        TypeKey(VK_END);
        for (int k = 0; k < 7; ++k) TypeKey(VK_BACK);
        testsupport::TypeText(newName);
        ASSERT_TRUE(PumpUntil([&] { return nameBox.GetWindowText().Str() == newName; }, 5000));
        ASSERT_TRUE(RealClick(dialog.OkButton()));
    }
    // The macro each slot's key names in its file.
    std::wstring KeyMacro(int slot) {
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(slot, *data);
        EXPECT_TRUE(ReadProfileFile(pageRecords->Settings().ProfileInfo[slot].ProfileName, nullptr, *data));
        return data->ButtonSet[43 + slot].MacroName;
    }

    std::unique_ptr<CPageInfoDlg> pageRecords{new CPageInfoDlg()};
    CPageWindow page;
    CMacroDlg dialog;
};

}  // namespace

// The user renames a macro in the macro dialog and presses OK: every key that
// named it, in each profile's file and in the page's records, names the new file.
TEST_F(MacroRename, TheKeysThatNamedTheMacroFollowIt) {
    RenameAndClickOk(L"fire");
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000));
    EXPECT_EQ(std::vector<std::wstring>{L"fire"}, g_lstMacroNames);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) EXPECT_EQ(L"fire", KeyMacro(slot)) << "slot " << slot;
    EXPECT_STREQ(L"fire", pageRecords->Settings().CurrentData.ButtonSet[44].MacroName);
    EXPECT_FALSE(IsProfileChanged(pageRecords->Settings().CurrentData, pageRecords->SavedSettings().CurrentData))
        << "the saved copy follows the file";
}

// Slot 2's profile cannot be rewritten: the user is told which, and its key
// still finds its macro under the old name.
TEST_F(MacroRename, AProfileThatCannotFollowIsToldAndKeepsTheOldFile) {
    const std::wstring stuck = ProfileFilePath(pageRecords->Settings().ProfileInfo[2].ProfileName);
    ASSERT_TRUE(SetFileAttributesW(stuck.c_str(), FILE_ATTRIBUTE_READONLY));
    testsupport::MessageBoxAnswer told;
    RenameAndClickOk(L"fire");
    ASSERT_TRUE(PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    SetFileAttributesW(stuck.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(told.LastText().find(stuck), std::wstring::npos);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000)) << "the macro itself was saved";
    std::vector<std::wstring> names = g_lstMacroNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Macro 1", L"fire"}), names);
    EXPECT_EQ(L"Macro 1", KeyMacro(2));
    EXPECT_EQ(L"fire", KeyMacro(3));
}
