// Real input through the Tapline stand-in (one test at a time: the keyboard
// and the pointer belong to the whole display): keys pressed on the keyboard
// and clicks with the pointer on the dialogs' own buttons.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "KeyAssignmentDlg.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "KeyNames.h"
#include "LibraryState.h"
#include "MacroDlg.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "MessageBoxAnswer.h"
#include "Messages.h"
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

// Keys whose virtual key is the same on every layout, with the extended flag
// a real keyboard sets, and the device codes of their own rows. Wine gives
// Print Screen the scan code of keypad * and keypad / that of the slash.
struct tagLAYOUT_FREE_KEY {
    WORD virtualKey;
    bool extended;
    BYTE code;
};
const tagLAYOUT_FREE_KEY kLayoutFreeKeys[] = {
    {VK_SNAPSHOT, true, 0x46}, {VK_MULTIPLY, false, 0x55}, {VK_DIVIDE, true, 0x54}, {VK_PAUSE, false, 0x48},
    {VK_RCONTROL, true, 0xE4}, {VK_INSERT, true, 0x49},    {VK_HOME, true, 0x4A},   {VK_F13, false, 0x68},
};

void TapKey(const tagLAYOUT_FREE_KEY& key) {
    testsupport::RealInput().KeyDown(key.virtualKey, key.extended).KeyUp(key.virtualKey, key.extended).Send();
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
    // On the macro tab of a key that plays no macro yet: "+" (a new macro),
    // RECORD, then 1 2 3 typed. The new macro's name.
    std::wstring RecordOneTwoThree() {
        Open(tagKEY_SETTING{});
        const CMacroEditor& editor = dialog.Editor();
        if (!ClickTab(KEY_MODE_MACRO) || !RealClick(editor.NewMacroButton())) return L"";
        const std::wstring name = editor.NameBox().GetWindowText().Str();
        if (!RealClick(editor.RecordButton()) || !PumpUntil([&] { return editor.IsRecording() != FALSE; }, 5000))
            return L"";
        for (WORD key : {'1', '2', '3'}) TypeKey(key);
        if (!PumpUntil([&] { return editor.Events().m_nCount == 6; }, 5000)) return L"";
        return name;
    }
};

// The events of 1 2 3 typed: each digit pressed and released.
void ExpectOneTwoThree(const tagMACRO_EVENT* events, int count) {
    ASSERT_EQ(6, count);
    const BYTE codes[] = {0x1E, 0x1E, 0x1F, 0x1F, 0x20, 0x20};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(codes[i], events[i].map) << "event " << i;
        EXPECT_EQ(i % 2 == 0, IsPressEvent(events[i])) << "event " << i;
    }
}

// Types the name over the name box's text with the real keyboard.
bool RetypeName(const CMacroEditor& editor, const std::wstring& name) {
    const HWND box = editor.NameBox().GetSafeHwnd();
    if (!testsupport::ClickWindow(box) || !PumpUntil([&] { return ::GetFocus() == box; }, 5000)) return false;
    TypeKey(VK_END);
    for (int k = 0; k < 20; ++k) TypeKey(VK_BACK);
    testsupport::TypeText(name);
    return PumpUntil([&] { return editor.NameBox().GetWindowText().Str() == name; }, 5000);
}

// A click on OK that cannot save: a message tells why, naming the macro.
testing::AssertionResult OkTellsWhyNotSaved(const CWnd& ok, const std::wstring& name) {
    CModalCloser closer;
    if (!RealClick(ok)) return testing::AssertionFailure() << "OK did not take the click";
    if (!PumpUntil([&] { return closer.Closed(); }, 5000)) return testing::AssertionFailure() << "no message";
    PumpMessages();
    if (closer.Text().find(L"\u201C" + name + L"\u201D") == std::wstring::npos)
        return testing::AssertionFailure()
               << "the message does not name the macro: " << testing::PrintToString(closer.Text());
    if (closer.Text().find(L"cannot name a file") == std::wstring::npos)
        return testing::AssertionFailure() << "the message does not say why: " << testing::PrintToString(closer.Text());
    return testing::AssertionSuccess();
}

// The macro dialog opened on the first macro, as the page opens it.
struct RealMacroDialog {
    CPageWindow page;
    CMacroDlg dialog;

    RealMacroDialog() {
        dialog.Create(&page, page.GetSafeHwnd());
        dialog.ShowWindow(SW_SHOW);
        dialog.SetForegroundWindow();
        EnsureDefaultMacro();
        dialog.LoadMacro();
    }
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

// A key pressed in single-key mode is stored as its own device code, and the
// dialog names the key it shows when captured and when opened again.
TEST(DialogHookInput, SingleKeysNoLayoutMovesAreStoredAsThemselves) {
    RealKeyDialog d;
    for (const tagLAYOUT_FREE_KEY& key : kLayoutFreeKeys) {
        SCOPED_TRACE(testing::Message() << std::hex << "vk " << key.virtualKey);
        d.Open(tagKEY_SETTING{});
        TapKey(key);
        ASSERT_TRUE(PumpUntil([&] { return d.dialog.WorkingRecord().byKeyNumber != 0; }, 5000));
        EXPECT_EQ(key.code, d.dialog.WorkingRecord().byKeyNumber);
        const std::wstring name = GetKeyName(key.virtualKey);
        EXPECT_EQ(name, d.Caption(d.dialog.CapturedKeyField()));
        ASSERT_TRUE(d.ClickOK());
        EXPECT_EQ(key.code, d.target.byKeyNumber);
        d.Open(d.target);
        EXPECT_EQ(name, d.Caption(d.dialog.CapturedKeyField())) << "opened again";
    }
}

// The recorder stores the same codes and names the rows by the keys pressed.
TEST(DialogHookInput, RecordedKeysNoLayoutMovesAreTheKeysPressed) {
    InstallWithTapline();
    RealMacroDialog d;
    CMacroDlg& dialog = d.dialog;
    const CMacroEditor& editor = dialog.Editor();
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    for (const tagLAYOUT_FREE_KEY& key : kLayoutFreeKeys) TapKey(key);
    const int expected = 2 * (int)std::size(kLayoutFreeKeys);
    const bool recorded = PumpUntil([&] { return editor.Events().m_nCount == expected; }, 5000);
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    ASSERT_TRUE(recorded) << editor.Events().m_nCount << " events";
    for (int i = 0; i < expected; ++i) {
        const tagLAYOUT_FREE_KEY& key = kLayoutFreeKeys[i / 2];
        SCOPED_TRACE(testing::Message() << "event " << i << std::hex << " vk " << key.virtualKey);
        EXPECT_EQ(key.code, editor.Events().m_Events[i].map);
        CString row;
        editor.EventList().GetText(i, row);
        const std::wstring name = GetKeyName(key.virtualKey);
        EXPECT_EQ(name, std::wstring(row.GetString()).substr(0, name.size()));
    }
}

// Ctrl+Pause comes as Break (VK_CANCEL with the extended flag), as a real
// keyboard sends it, and the host's loop shows it to the dialog first: the
// dialog manager would end the dialog with it as with Esc. The dialog stays
// open and takes the key pressed, Pause; Enter and Esc close nothing either.
TEST(DialogHookInput, BreakIsCapturedAsPauseAndNoKeyClosesTheDialog) {
    const BYTE kCodePause = 0x48;
    RealKeyDialog d;
    struct Case {
        const char* what;
        std::vector<std::pair<WORD, bool>> keys;  // pressed in order, released in reverse; extended
        WORD reportedLast;                        // the last release the hook reports, if not as lastUp
        WORD lastUp;                              // the WM_KEYUP that comes last
        BYTE code;
        WORD named;
    };
    const Case cases[] = {
        {"Ctrl+Pause", {{VK_CONTROL, false}, {VK_CANCEL, true}}, VK_LCONTROL, VK_CONTROL, kCodePause, VK_PAUSE},
        {"Enter", {{VK_RETURN, false}}, VK_RETURN, VK_RETURN, 0x28, VK_RETURN},
        {"Esc", {{VK_ESCAPE, false}}, VK_ESCAPE, VK_ESCAPE, 0x29, VK_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.Open(tagKEY_SETTING{});
        ::SetFocus(d.dialog.GetSafeHwnd());
        // The hook's report of the last release comes whatever has the focus;
        // the key's own messages reach the dialog while it is open.
        bool reported = false, keyUp = false;
        testsupport::QueueWatch watch([&](const MSG& msg) {
            const bool last = msg.wParam == c.reportedLast || msg.wParam == c.lastUp;
            if (msg.message == WM_HOOK_INPUT && last && (msg.lParam & 0x80)) reported = true;
            if (msg.message == WM_KEYUP && msg.wParam == c.lastUp) keyUp = true;
            return false;
        });
        ASSERT_TRUE(watch.Installed());
        testsupport::RealInput input;
        for (const auto& key : c.keys) input.KeyDown(key.first, key.second);
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key) input.KeyUp(key->first, key->second);
        ASSERT_TRUE(input.Send());
        ASSERT_TRUE(PumpAsHostUntil([&] { return reported; }));
        PumpAsHostUntil([&] { return keyUp; }, 2000);
        ASSERT_TRUE(d.dialog.IsWindowVisible()) << "the key closed the dialog";
        EXPECT_EQ(c.code, d.dialog.WorkingRecord().byKeyNumber);
        EXPECT_EQ(GetKeyName(c.named), d.Caption(d.dialog.CapturedKeyField()));
        ASSERT_TRUE(d.ClickOK());
        EXPECT_EQ(c.code, d.target.byKeyNumber);
        EXPECT_EQ(KEYFUNC_SINGLE_KEY, d.target.byBtnFun);
    }
}

// The key beside left Shift of 102-key layouts (VK_OEM_102) has no code in
// the keyboard's table: stored, it would do nothing. Pressing it leaves the
// key captured before, in the field and in what OK stores.
TEST(DialogHookInput, AKeyTheTableHasNoCodeForIsNotCaptured) {
    RealKeyDialog d;
    ASSERT_EQ(0, VirtualKeyToKeyCode(VK_OEM_102)) << "the table knows the key";
    d.Open(tagKEY_SETTING{});
    ASSERT_TRUE(d.TypeCaptured('C', kCodeC));
    ASSERT_TRUE(TypeKeyAndWait(VK_OEM_102));
    EXPECT_EQ(kCodeC, d.dialog.WorkingRecord().byKeyNumber);
    EXPECT_EQ(L"C", d.Caption(d.dialog.CapturedKeyField()));
    ASSERT_TRUE(d.ClickOK());
    EXPECT_EQ(kCodeC, d.target.byKeyNumber);
    EXPECT_EQ(KEYFUNC_SINGLE_KEY, d.target.byBtnFun);
    EXPECT_EQ(KEYCLASS_KEYBOARD, d.target.bySelFunc);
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

// Any click that stops a recording is no part of it: the record button's,
// another tab's, RESET's.
TEST(DialogHookInput, AClickThatStopsTheRecordingIsNoPartOfIt) {
    struct Case {
        const char* what;
        const CWnd& (*control)(const CKeyAssignmentDlg& dialog);
    };
    const Case cases[] = {
        {"record", [](const CKeyAssignmentDlg& dialog) -> const CWnd& { return dialog.Editor().RecordButton(); }},
        {"single key", [](const CKeyAssignmentDlg& dialog) -> const CWnd& { return dialog.Tab(KEY_MODE_SINGLE_KEY); }},
        {"media", [](const CKeyAssignmentDlg& dialog) -> const CWnd& { return dialog.Tab(KEY_MODE_MEDIA); }},
        {"launch", [](const CKeyAssignmentDlg& dialog) -> const CWnd& { return dialog.Tab(KEY_MODE_LAUNCH); }},
        {"reset", [](const CKeyAssignmentDlg& dialog) -> const CWnd& { return dialog.ResetButton(); }},
    };
    RealKeyDialog d;
    const CMacroEditor& editor = d.dialog.Editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(d.RecordOneTwoThree().empty());
        ASSERT_TRUE(RealClick(c.control(d.dialog)));
        ASSERT_TRUE(PumpUntil([&] { return !editor.IsRecording(); }, 5000));
        PumpMessages();
        ExpectOneTwoThree(editor.Events().m_Events, editor.Events().m_nCount);
        ASSERT_TRUE(d.ClickTab(KEY_MODE_MACRO));
        EXPECT_EQ(6, editor.EventList().GetCount());
    }
}

// OK on another tab than the macro's: a key that will play the new macro gets
// it with what was recorded; a key given another function is no macro key.
TEST(DialogHookInput, OkOnAnotherTabKeepsTheRecordingOfTheMacroTheKeyPlays) {
    RealKeyDialog d;
    {
        SCOPED_TRACE("media tab, no media function chosen");
        const std::wstring name = d.RecordOneTwoThree();
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(d.ClickTab(KEY_MODE_MEDIA));
        ASSERT_TRUE(d.ClickOK());
        EXPECT_EQ(KEYFUNC_MACRO, d.target.byBtnFun);
        EXPECT_EQ(name, std::wstring(d.target.MacroName));
        auto saved = Zeroed<tagMACRO_INFO>();
        ReadMacroByName(name, *saved);
        CMacroEvents events;
        events.Load(saved->Event);
        ExpectOneTwoThree(saved->Event, events.CountStored());
    }
    {
        SCOPED_TRACE("single-key tab, a key pressed");
        const std::wstring name = d.RecordOneTwoThree();
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(d.ClickTab(KEY_MODE_SINGLE_KEY));
        ASSERT_TRUE(d.TypeCaptured('B', kCodeB));
        ASSERT_TRUE(d.ClickOK());
        EXPECT_EQ(KEYFUNC_SINGLE_KEY, d.target.byBtnFun);
        EXPECT_EQ(kCodeB, d.target.byKeyNumber);
    }
}

// A macro name that can be no file name: OK tells why and keeps the dialog
// open with the recording; the key is unchanged until a usable name is saved.
TEST(DialogHookInput, OkWithAnUnusableMacroNameKeepsTheDialogAndTheRecording) {
    RealKeyDialog d;
    const CMacroEditor& editor = d.dialog.Editor();
    const std::wstring first = d.RecordOneTwoThree();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    ASSERT_TRUE(PumpUntil([&] { return !editor.IsRecording(); }, 5000));
    ASSERT_TRUE(RetypeName(editor, L"Combo?2"));
    EXPECT_TRUE(OkTellsWhyNotSaved(d.dialog.OkButton(), L"Combo?2"));
    EXPECT_TRUE(d.dialog.IsWindowVisible());
    EXPECT_EQ(0, d.target.byBtnFun) << "the key is unchanged";
    ExpectOneTwoThree(editor.Events().m_Events, editor.Events().m_nCount);

    ASSERT_TRUE(RetypeName(editor, L"Combo2"));
    ASSERT_TRUE(d.ClickOK());
    EXPECT_EQ(KEYFUNC_MACRO, d.target.byBtnFun);
    EXPECT_STREQ(L"Combo2", d.target.MacroName);
    auto saved = Zeroed<tagMACRO_INFO>();
    ReadMacroByName(L"Combo2", *saved);
    ExpectOneTwoThree(saved->Event, 6);
    EXPECT_FALSE(testsupport::FileExists(MacroPath(first))) << "renamed";
}

// The macro dialog's OK with such a name: the same message, the dialog stays.
TEST(DialogHookInput, TheMacroDialogKeepsAnUnusableNameOpen) {
    InstallWithTapline();
    RealMacroDialog d;
    ASSERT_TRUE(RetypeName(d.dialog.Editor(), L"Macro 1?"));
    EXPECT_TRUE(OkTellsWhyNotSaved(d.dialog.OkButton(), L"Macro 1?"));
    EXPECT_TRUE(d.dialog.IsWindowVisible());
    EXPECT_EQ(std::vector<std::wstring>{L"Macro 1"}, g_lstMacroNames);
}

TEST(DialogHookInput, TheMacroDialogRecordsTypedKeys) {
    InstallWithTapline();
    RealMacroDialog d;
    CMacroDlg& dialog = d.dialog;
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

// Folders named like macro files stand in Macros: the dialog opens on a real
// macro beside them, and OK keeps the typed keys in its file, telling nothing.
TEST(DialogHookInput, TheMacroDialogBesideFoldersNamedLikeMacrosSavesTheRecording) {
    InstallWithTapline();
    const std::wstring macros = testsupport::DataFolder() + L"Macros\\";
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (macros + L"Macro 1.macro").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((macros + L"Zdir.macro").c_str(), nullptr));
    RealMacroDialog d;
    const CMacroEditor& editor = d.dialog.Editor();
    const std::wstring name = editor.NameBox().GetWindowText().Str();
    EXPECT_EQ(L"Macro 2", name) << "the first name no folder takes";
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    ASSERT_TRUE(PumpUntil([&] { return editor.IsRecording() != FALSE; }, 5000));
    for (WORD key : {'1', '2', '3'}) TypeKey(key);
    ASSERT_TRUE(PumpUntil([&] { return editor.Events().m_nCount == 6; }, 5000));
    ASSERT_TRUE(RealClick(editor.RecordButton()));
    ASSERT_TRUE(PumpUntil([&] { return !editor.IsRecording(); }, 5000));

    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(RealClick(d.dialog.OkButton()));
    EXPECT_TRUE(PumpUntil([&] { return !d.dialog.IsWindowVisible(); }, 5000)) << "OK saved and closed";
    EXPECT_EQ(0, told.Answered()) << testing::PrintToString(told.LastText());
    auto saved = Zeroed<tagMACRO_INFO>();
    ReadMacroByName(name, *saved);
    ExpectOneTwoThree(saved->Event, 6);
    EXPECT_EQ(std::vector<std::wstring>{name}, g_lstMacroNames);
}

namespace {

// The page's records for the rename tests: every slot's profile file has its
// key 43 + slot on "Macro 1", and the live record key 44.
class PageRecordsNamingMacro1 {
public:
    PageRecordsNamingMacro1() {
        auto settings = Zeroed<tagSETTING_INFO>();
        InitSettings(*settings);
        m_written = WriteProfileFiles(*settings, [](int slot, tagPROFILE_DATA& data) {
            CopyTextField(data.ButtonSet[43 + slot].MacroName, L"Macro 1");
        });
        CopyTextField(settings->CurrentData.ButtonSet[44].MacroName, L"Macro 1");
        m_page->UseSettings(*settings);
        g_pPageInfoDlg = m_page.get();
    }
    ~PageRecordsNamingMacro1() { g_pPageInfoDlg = nullptr; }
    bool Written() const { return m_written; }
    const CPageInfoDlg& Page() const { return *m_page; }
    std::wstring ProfilePath(int slot) const {
        return ProfileFilePath(m_page->Settings().ProfileInfo[slot].ProfileName);
    }
    // The macro the slot's key 43 + slot names in its file.
    std::wstring KeyMacro(int slot) const {
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(slot, *data);
        ReadProfileFile(m_page->Settings().ProfileInfo[slot].ProfileName, nullptr, *data);
        return data->ButtonSet[43 + slot].MacroName;
    }

private:
    std::unique_ptr<CPageInfoDlg> m_page{new CPageInfoDlg()};
    bool m_written = false;
};

}  // namespace

// The user renames a macro in the macro dialog and presses OK: every key that
// named it, in each profile's file and in the page's records, names the new file.
TEST(DialogHookInput, RenamedMacroIsFollowedByTheKeysThatNamedIt) {
    InstallWithTapline();
    PageRecordsNamingMacro1 records;
    ASSERT_TRUE(records.Written());
    RealMacroDialog d;
    CMacroDlg& dialog = d.dialog;
    ASSERT_TRUE(RetypeName(dialog.Editor(), L"fire"));
    ASSERT_TRUE(RealClick(dialog.OkButton()));
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000));

    EXPECT_EQ(std::vector<std::wstring>{L"fire"}, g_lstMacroNames);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) EXPECT_EQ(L"fire", records.KeyMacro(slot)) << "slot " << slot;
    EXPECT_STREQ(L"fire", records.Page().Settings().CurrentData.ButtonSet[44].MacroName);
    EXPECT_FALSE(IsProfileChanged(records.Page().Settings().CurrentData, records.Page().SavedSettings().CurrentData))
        << "the saved copy follows the file";
}

// Slot 2's profile cannot be rewritten: the user is told which file, the
// macro is saved under its new name, and slot 2's key still finds it under
// the old one.
TEST(DialogHookInput, ARenameAProfileCannotFollowIsToldAndKeepsTheOldMacro) {
    InstallWithTapline();
    PageRecordsNamingMacro1 records;
    ASSERT_TRUE(records.Written());
    const std::wstring stuck = records.ProfilePath(2);
    RealMacroDialog d;
    CMacroDlg& dialog = d.dialog;
    ASSERT_TRUE(RetypeName(dialog.Editor(), L"fire"));
    {
        testsupport::ReadOnlyFile unwritable(stuck);
        ASSERT_TRUE(unwritable.Ok());
        // The page of these records has no window: its message has no owner.
        testsupport::MessageBoxAnswer told;
        ASSERT_TRUE(RealClick(dialog.OkButton()));
        ASSERT_TRUE(PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000)) << "nothing was told";
        EXPECT_NE(told.LastText().find(stuck), std::wstring::npos) << testing::PrintToString(told.LastText());
    }
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsWindowVisible(); }, 5000)) << "the macro itself was saved";
    std::vector<std::wstring> names = g_lstMacroNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Macro 1", L"fire"}), names);
    EXPECT_EQ(L"Macro 1", records.KeyMacro(2));
    EXPECT_EQ(L"fire", records.KeyMacro(3));
}
