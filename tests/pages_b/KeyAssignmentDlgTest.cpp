// The key assignment dialog on fixture skins: the mode chosen from a key's
// record, single-key capture from hook reports, the tabs, RESET, the media
// menu, macro mode and what OK gives back to the page.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "KeyFunctions.h"
#include "LibraryState.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "MessageBoxAnswer.h"
#include "Messages.h"
#include "PagesTestUtil.h"
#include "RealInput.h"
#include "TestSupport.h"

using namespace pagestest;

namespace {

// Key code the dialog stores for the letter A; in the capture test the next letter, 'B', gives
// 0x05.
const BYTE kCodeA = 0x04;

// Harness holding a page window, a dialog created on it and one record that the dialog reads for
// every slot, because the lookup ignores its slot index; tests set target before each Open.
struct KeyDialog {
    CPageWindow page;
    CKeyAssignmentDlg dialog;
    // The page's copy of the key record, zero-initialised; the capture test checks that it changes
    // only on OK, never while editing.
    tagKEY_SETTING target{};

    // The fixture library is installed and the record lookup set before the dialog is created on
    // the page.
    KeyDialog() {
        InstallFixtureLibrary();
        dialog.SetKeyRecords([this](int) { return &target; });
        dialog.Create(&page, page.GetSafeHwnd());
    }
    // Opening for a key slot, as the page does it.
    void Open(int slot = 44) {
        // The macro tab is enabled only for slots 43 to 47 inclusive: the default 44 and slot 47
        // enable it, slot 10 does not.
        dialog.EnableMacroTab(slot >= 43 && slot <= 47);
        dialog.ShowWindow(SW_SHOW);
        dialog.EditKey(slot);
        // Marks a sub-dialog as open, as the page does; the capture test sees OK clear it again.
        g_bSubDialogOpen = TRUE;
    }
    ~KeyDialog() { testsupport::ParkPointer(); }
    // ASSERT_TRUE inside a void helper returns only from the helper on failure, so the calling
    // test carries on after a failed click.
    void Click(const CWnd& button) { ASSERT_TRUE(RealClick(button)); }
    void RightClick(const CWnd& button) { ASSERT_TRUE(RealClick(button, true)); }
    // SendMessage is synchronous, so the working record is already updated when Hook returns;
    // flags 0 is a press and 0x80 the release, as these tests use them.
    void Hook(WPARAM key, LPARAM flags) { dialog.SendMessage(WM_HOOK_INPUT, key, flags); }
    std::wstring Caption(const CBitmapBtn& button) { return std::wstring(button.m_strCaption); }
};

// repeatTime is fixed at 3 so a test can see it carried unchanged through OK; both text fields are
// always copied, empty by default.
tagKEY_SETTING Record(BYTE selFunc, int btnFun, BYTE keyNumber, const wchar_t* launch = L"",
                      const wchar_t* macro = L"") {
    tagKEY_SETTING record{};
    record.bySelFunc = selFunc;
    record.byBtnFun = btnFun;
    record.byKeyNumber = keyNumber;
    CopyTextField(record.launch, launch);
    CopyTextField(record.MacroName, macro);
    record.repeatTime = 3;
    return record;
}

}  // namespace

// For each record: the mode, that only the mode's tab is checked, which field and title are
// visible, and the shown field's caption.
TEST(KeyAssignmentDlg, TheRecordChoosesTheMode) {
    struct Case {
        const char* what;
        tagKEY_SETTING record;
        int mode;
        std::wstring field;  // the shown field's caption
    };
    const Case cases[] = {
        {"single key whatever the class", Record('W', KEYFUNC_SINGLE_KEY, kCodeA), KEY_MODE_SINGLE_KEY, L"A"},
        {"macro", Record('R', KEYFUNC_MACRO, 0, L"", L"Macro 1"), KEY_MODE_MACRO, L""},
        {"media", Record('W', KEYFUNC_MUTE, 0), KEY_MODE_MEDIA, L"Mute"},
        {"launch", Record('T', KEYFUNC_LAUNCH_PROGRAM, 0, L"C:\\Tools\\edit.exe"), KEY_MODE_LAUNCH, L"edit.exe"},
        {"default", Record(0, 0, kCodeA), KEY_MODE_SINGLE_KEY, L""},
    };
    KeyDialog d;
    for (const Case& c : cases) {
        // One dialog is reopened for every case, so each Open must rebuild everything from the
        // record; Cancel between cases closes it without writing target.
        d.target = c.record;
        d.Open();
        EXPECT_EQ(c.mode, d.dialog.Mode()) << c.what;
        for (int i = 0; i < KEY_MODE_COUNT; ++i) EXPECT_EQ(i == c.mode, d.dialog.Tab(i).m_bChecked != FALSE) << c.what;
        EXPECT_EQ(c.mode == KEY_MODE_SINGLE_KEY, d.dialog.CapturedKeyField().IsWindowVisible() != FALSE) << c.what;
        EXPECT_EQ(c.mode == KEY_MODE_MEDIA, d.dialog.MediaField().IsWindowVisible() != FALSE) << c.what;
        EXPECT_EQ(c.mode == KEY_MODE_LAUNCH, d.dialog.LaunchField().IsWindowVisible() != FALSE) << c.what;
        EXPECT_EQ(c.mode == KEY_MODE_MACRO, d.dialog.Editor().EventList().IsWindowVisible() != FALSE) << c.what;
        EXPECT_EQ(c.mode == KEY_MODE_MACRO, d.dialog.MacroTitleLabel().IsWindowVisible() != FALSE) << c.what;
        EXPECT_EQ(c.mode != KEY_MODE_MACRO, d.dialog.TitleLabel().IsWindowVisible() != FALSE) << c.what;
        // Indexed by mode; the null entry skips the caption check for the mode that has no caption
        // field.
        const CBitmapBtn* fields[] = {&d.dialog.CapturedKeyField(), nullptr, &d.dialog.MediaField(),
                                      &d.dialog.LaunchField()};
        if (fields[c.mode]) {
            EXPECT_EQ(c.field, d.Caption(*fields[c.mode])) << c.what;
        }
        d.Click(d.dialog.CancelButton());
    }
}

TEST(KeyAssignmentDlg, SingleKeyCaptureFromHookReports) {
    KeyDialog d;
    d.target = Record(0, 0, 0);
    d.Open();
    // The first press captures A: caption "A", code kCodeA, single-key function and keyboard class
    // all come from one report.
    d.Hook('A', 0);
    EXPECT_EQ(L"A", d.Caption(d.dialog.CapturedKeyField()));
    EXPECT_EQ(kCodeA, d.dialog.WorkingRecord().byKeyNumber);
    EXPECT_EQ(KEYFUNC_SINGLE_KEY, d.dialog.WorkingRecord().byBtnFun);
    EXPECT_EQ(KEYCLASS_KEYBOARD, d.dialog.WorkingRecord().bySelFunc);

    // The media keys are never captured; the field keeps the last key.
    for (WPARAM key : {(WPARAM)0xAD, (WPARAM)0xAE, (WPARAM)0xAF, (WPARAM)0xB0, (WPARAM)0xB1, (WPARAM)0xB2, (WPARAM)0xB3,
                       (WPARAM)0xCD}) {
        // Each of these codes leaves the captured code at kCodeA.
        d.Hook(key, 0);
        EXPECT_EQ(kCodeA, d.dialog.WorkingRecord().byKeyNumber) << key;
    }
    // A is released first, so B's press is a new key and replaces the capture.
    d.Hook('A', 0x80);
    d.Hook('B', 0);
    EXPECT_EQ(L"B", d.Caption(d.dialog.CapturedKeyField()));
    d.Click(d.dialog.ResetButton());  // the key stays, its function goes
    d.Hook('B', 0);                   // held: its repeat changes nothing
    EXPECT_EQ(KEYFUNC_NONE, d.dialog.WorkingRecord().byBtnFun);
    // Only after the release does B count as pressed again, taking back the single-key function
    // with B's code, 0x05.
    d.Hook('B', 0x80);
    d.Hook('B', 0);  // pressed again
    EXPECT_EQ(KEYFUNC_SINGLE_KEY, d.dialog.WorkingRecord().byBtnFun);
    EXPECT_EQ(0x05, d.dialog.WorkingRecord().byKeyNumber);
    EXPECT_EQ(0, d.target.byKeyNumber) << "only OK touches the page's record";

    d.RightClick(d.dialog.OkButton());  // a right click acts like a click
    EXPECT_EQ(0x05, d.target.byKeyNumber);
    EXPECT_EQ(KEYCLASS_KEYBOARD, d.target.bySelFunc);
    EXPECT_EQ(3, d.target.repeatTime) << "carried unchanged";
    // Zeroed first so the check below can only pass if Take filled it.
    WPARAM notice = 0;
    // OK notifies the page with WM_KEY_ASSIGNED; here its wParam is the single-key function.
    ASSERT_TRUE(d.page.Take(WM_KEY_ASSIGNED, &notice));
    EXPECT_EQ((WPARAM)KEYFUNC_SINGLE_KEY, notice);
    // OK also hides the dialog and clears the flag that Open set.
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_FALSE(g_bSubDialogOpen);
}

// Starts from a media record that also keeps a key code, to see how each tab sets the class.
TEST(KeyAssignmentDlg, TabsAndResetSetTheClass) {
    KeyDialog d;
    d.target = Record('W', KEYFUNC_MUTE, kCodeA);
    d.Open();
    d.Click(d.dialog.Tab(KEY_MODE_SINGLE_KEY));
    EXPECT_EQ(KEYCLASS_KEYBOARD, d.dialog.WorkingRecord().bySelFunc) << "a stored key code makes it a single key";
    EXPECT_EQ(KEYFUNC_MUTE, d.dialog.WorkingRecord().byBtnFun) << "without changing the function";
    d.Click(d.dialog.Tab(KEY_MODE_MEDIA));
    EXPECT_EQ(KEYCLASS_MEDIA, d.dialog.WorkingRecord().bySelFunc);
    // The record's launch path is empty here.
    d.Click(d.dialog.Tab(KEY_MODE_LAUNCH));
    EXPECT_EQ(KEYCLASS_MEDIA, d.dialog.WorkingRecord().bySelFunc) << "no program: the class stays";

    // Giving the page's record a program path and an old macro name, then reopening, reloads the
    // working record from it.
    CopyTextField(d.target.launch, L"C:\\Tools\\edit.exe");
    CopyTextField(d.target.MacroName, L"Old");
    d.Open();
    // With a program stored, the launch tab now sets the launch class.
    d.Click(d.dialog.Tab(KEY_MODE_LAUNCH));
    EXPECT_EQ(KEYCLASS_LAUNCH_PROGRAM, d.dialog.WorkingRecord().bySelFunc);
    // RESET clears class and function, but after OK the key code, program path and macro name are
    // still in the page's record.
    d.Click(d.dialog.ResetButton());
    EXPECT_EQ(KEY_MODE_SINGLE_KEY, d.dialog.Mode());
    EXPECT_EQ(L"", d.Caption(d.dialog.CapturedKeyField()));
    d.Click(d.dialog.OkButton());
    EXPECT_EQ(KEYCLASS_DEFAULT, d.target.bySelFunc);
    EXPECT_EQ(KEYFUNC_NONE, d.target.byBtnFun);
    EXPECT_EQ(kCodeA, d.target.byKeyNumber);
    EXPECT_STREQ(L"C:\\Tools\\edit.exe", d.target.launch);
    EXPECT_STREQ(L"Old", d.target.MacroName);
}

// A media pick with the menu open and closed, from a blank record.
TEST(KeyAssignmentDlg, MediaMenuPickAndClicksWhileItIsOpen) {
    KeyDialog d;
    d.target = Record(0, 0, 0);
    d.Open();
    d.Click(d.dialog.Tab(KEY_MODE_MEDIA));
    // Clicking the media field opens the media menu.
    d.Click(d.dialog.MediaField());
    ASSERT_TRUE(d.dialog.IsMediaMenuOpen());
    // While the menu is open, a click on another tab only closes it.
    d.Click(d.dialog.Tab(KEY_MODE_LAUNCH));
    EXPECT_FALSE(d.dialog.IsMediaMenuOpen());
    EXPECT_EQ(KEY_MODE_MEDIA, d.dialog.Mode()) << "the click only closed the menu";

    d.Click(d.dialog.MediaField());
    // Stands in for a pick from the menu; handling it closes the menu and sets caption, function
    // and media class at once.
    d.dialog.SendMessage(WM_MEDIAMENU_SELECT, 7 << 16, KEYFUNC_MUTE << 16);
    EXPECT_FALSE(d.dialog.IsMediaMenuOpen());
    EXPECT_EQ(L"Mute", d.Caption(d.dialog.MediaField()));
    EXPECT_EQ(KEYFUNC_MUTE, d.dialog.WorkingRecord().byBtnFun);
    EXPECT_EQ(KEYCLASS_MEDIA, d.dialog.WorkingRecord().bySelFunc);
    d.Click(d.dialog.OkButton());
    EXPECT_EQ(KEYFUNC_MUTE, d.target.byBtnFun);
    WPARAM notice = 0;
    ASSERT_TRUE(d.page.Take(WM_KEY_ASSIGNED, &notice));
    EXPECT_EQ((WPARAM)KEYFUNC_SINGLE_KEY, notice) << "0x1D1 whatever the function";
}

// Whether the macro tab is enabled depends on the slot passed to Open; the mode comes from the
// record.
TEST(KeyAssignmentDlg, TheMacroTabOnlyForMacroKeys) {
    KeyDialog d;
    d.target = Record(0, 0, 0);
    d.Open(10);
    EXPECT_FALSE(d.dialog.Tab(KEY_MODE_MACRO).IsWindowEnabled());
    d.Open(47);
    EXPECT_TRUE(d.dialog.Tab(KEY_MODE_MACRO).IsWindowEnabled());
    d.target = Record('R', KEYFUNC_MACRO, 0, L"", L"Macro 1");
    // Slot 10 disables the macro tab, yet a macro record still opens in macro mode.
    d.Open(10);
    EXPECT_EQ(KEY_MODE_MACRO, d.dialog.Mode()) << "a record holding a macro still opens in macro mode";
}

// Two macro files: "Second" with repeat 4 and one event, and "Macro 1" written after the event is
// cleared, so with repeat 4 and no events.
TEST(KeyAssignmentDlg, MacroModeEditsAndSavesTheKeysMacro) {
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = 4;
    macro->Event[0] = MakeMacroEvent(true, 9, kCodeA);
    WriteMacroFile(*macro, L"Second");
    macro->Event[0] = tagMACRO_EVENT{};
    WriteMacroFile(*macro, L"Macro 1");
    KeyDialog d;
    d.target = Record('R', KEYFUNC_MACRO, 0, L"", L"Second");
    d.Open();
    ASSERT_EQ(KEY_MODE_MACRO, d.dialog.Mode());
    const CMacroEditor& editor = d.dialog.Editor();
    EXPECT_EQ(L"Second", std::wstring(editor.NameBox().GetWindowText()));
    EXPECT_EQ(L"4", std::wstring(editor.RepeatBox().GetWindowText()));
    EXPECT_EQ(1, editor.EventList().GetCount());

    // A pick from the macro menu becomes the key's macro.
    const int first = g_lstMacroNames[0] == L"Macro 1" ? 0 : 1;
    d.dialog.SendMessage(WM_MACROMENU_SELECT, first << 16, first << 16);
    EXPECT_STREQ(L"Macro 1", d.dialog.WorkingRecord().MacroName);
    // The pick loads Macro 1's file, which holds no events.
    EXPECT_EQ(0, editor.EventList().GetCount());

    // With Macro 1 already on disk, New names the new macro Macro 2 and sets the macro function.
    d.Click(editor.NewMacroButton());
    EXPECT_STREQ(L"Macro 2", d.dialog.WorkingRecord().MacroName);
    EXPECT_EQ(KEYFUNC_MACRO, d.dialog.WorkingRecord().byBtnFun);

    // Recording works in this dialog too; then OK under a new name.
    d.Click(editor.RecordButton());
    // A press and a release of A while recording give the two events counted below.
    d.Hook('A', 0);
    d.Hook('A', 0x80);
    d.Click(editor.RecordButton());
    EXPECT_EQ(2, editor.EventList().GetCount());
    // Renaming before OK: the macro is saved under the new name and no Macro 2 file is written.
    editor.NameBox().SetWindowText(L"Typing");
    d.Click(d.dialog.OkButton());
    EXPECT_EQ(KEYCLASS_MACRO, d.target.bySelFunc);
    EXPECT_EQ(KEYFUNC_MACRO, d.target.byBtnFun);
    EXPECT_FALSE(testsupport::FileExists(MacroPath(L"Macro 2")));
    EXPECT_TRUE(testsupport::FileExists(MacroPath(L"Typing")));
    EXPECT_STREQ(L"Typing", d.target.MacroName) << "the key names the file that holds its macro";
}

// A key names its macro's file as the file system matches names: in other
// capitals (after a case-only rename its profile could not follow) it still
// opens on that macro, as Linkward plays it, not on another.
// The key's macro file is held by another program with no sharing when the
// dialog opens on the key: the dialog says so, naming the file. An OK once it
// is free, with nothing changed, writes nothing over it and keeps the key on
// it; the empty macro shown used to be written there.
TEST(KeyAssignmentDlg, AKeysMacroThatCouldNotBeReadIsToldAndNotWrittenOver) {
    // A two-event macro with repeat 5, so the file's bytes are not those of an empty macro.
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = 5;
    macro->Event[0] = MakeMacroEvent(true, 9, kCodeA);
    macro->Event[1] = MakeMacroEvent(false, 9, kCodeA);
    ASSERT_TRUE(WriteMacroFile(*macro, L"Macro 1"));
    // Snapshot compared after OK to prove the file was not rewritten.
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(MacroPath(L"Macro 1"));
    KeyDialog d;
    d.target = Record('R', KEYFUNC_MACRO, 0, L"", L"Macro 1");
    {
        // Opened with share mode 0; the scope's end releases the file before OK is clicked.
        testsupport::HeldFile held(MacroPath(L"Macro 1"), 0);
        ASSERT_TRUE(held.Open());
        // Answers the message box raised while the file cannot be read.
        testsupport::MessageBoxAnswer told;
        d.Open();
        // Pumps up to 10 seconds until exactly one box was answered and has closed.
        ASSERT_TRUE(PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        // The text must name the file, extension included.
        EXPECT_NE(told.LastText().find(L"Macro 1.macro"), std::wstring::npos)
            << testing::PrintToString(told.LastText());
        EXPECT_EQ(KEY_MODE_MACRO, d.dialog.Mode());
    }
    d.Click(d.dialog.OkButton());
    EXPECT_FALSE(d.dialog.IsWindowVisible());
    EXPECT_EQ(testsupport::ReadFileBytes(MacroPath(L"Macro 1")), before);
    EXPECT_STREQ(L"Macro 1", d.target.MacroName);
    EXPECT_EQ(KEYFUNC_MACRO, d.target.byBtnFun);
}

TEST(KeyAssignmentDlg, AKeyNamingItsMacroInOtherCapitalsOpensOnIt) {
    // Two files with different repeats, 4 and 1, so the repeat box shows which one was loaded.
    auto macro = Zeroed<tagMACRO_INFO>();
    macro->Repeat = 4;
    WriteMacroFile(*macro, L"Fire");
    macro->Repeat = 1;
    WriteMacroFile(*macro, L"Another");
    KeyDialog d;
    // The same editor is shown across both Opens, so its name box keeps what the last Open showed.
    const CMacroEditor& editor = d.dialog.Editor();
    // The dialog last showed the other macro, whatever the folder's order.
    d.target = Record('R', KEYFUNC_MACRO, 0, L"", L"Another");
    d.Open();
    ASSERT_EQ(L"Another", std::wstring(editor.NameBox().GetWindowText()));
    // The key names its macro in capitals the file on disk does not have.
    d.target = Record('R', KEYFUNC_MACRO, 0, L"", L"FIRE");
    d.Open();
    ASSERT_EQ(KEY_MODE_MACRO, d.dialog.Mode());
    // The name box shows the file's own capitals, and repeat 4 is Fire's, not Another's.
    EXPECT_EQ(L"Fire", std::wstring(editor.NameBox().GetWindowText()));
    EXPECT_EQ(L"4", std::wstring(editor.RepeatBox().GetWindowText()));
}

// A picture that does not load leaves the controls cut from it without looks
// (not with the looks of the pictures loaded before it) and, for the
// background, the template's own size instead of a 0 x 0 window.
TEST(KeyAssignmentDlg, MissingPicturesLeaveEmptyLooks) {
    InstallFixtureLibrary();
    CPageWindow page;
    // A plain dialog from the same template gives the size to expect when the background picture
    // is missing.
    CDialog plain(IDD_POPUP);
    ASSERT_TRUE(plain.Create(IDD_POPUP, &page));
    RECT templateRect{};
    plain.GetWindowRect(&templateRect);
    const SIZE templateSize = {templateRect.right - templateRect.left, templateRect.bottom - templateRect.top};
    const SIZE pictureSize = {1060, 452};  // the fixture's key.bmp
    struct Case {
        const char* section;
        bool keyLooks, macroLooks;
        SIZE size;
    };
    // Missing KEY_ASSIGNMENT pictures give the template size and strip OK's looks but keep the
    // record button's; missing MACRO pictures keep the picture size and OK's looks but strip the
    // record button's.
    const Case cases[] = {
        {"KEY_ASSIGNMENT", false, true, templateSize},
        {"MACRO", true, false, pictureSize},
    };
    for (const Case& c : cases) {
        NameMissingPictures(c.section, {"MAIN_BASE", "MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN"});
        // A fresh dialog per case, created after that case's pictures are named missing.
        CKeyAssignmentDlg dialog;
        ASSERT_TRUE(dialog.Create(&page, page.GetSafeHwnd()));
        RECT placed{};
        dialog.GetWindowRect(&placed);
        EXPECT_EQ(c.size.cx, placed.right - placed.left) << c.section;
        EXPECT_EQ(c.size.cy, placed.bottom - placed.top) << c.section;
        for (int look : {CBitmapBtn::LOOK_NORMAL, CBitmapBtn::LOOK_DOWN}) {
            EXPECT_EQ(c.keyLooks, dialog.OkButton().m_bmpFirst[look].GetSafeHandle() != nullptr) << c.section << look;
            EXPECT_EQ(c.macroLooks, dialog.Editor().RecordButton().m_bmpFirst[look].GetSafeHandle() != nullptr)
                << c.section << look;
        }
    }
}
