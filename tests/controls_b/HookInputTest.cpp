// Real input on the shared display (one test at a time): the hook stand-ins
// loaded through the same lookup the dialogs use, the in-place editor with
// Tapline_B beside this program, focus loss, and the track repeat that
// follows the real pointer.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "HookLibrary.h"
#include "KeyNames.h"
#include "KeyCodes.h"
#include "Messages.h"
#include "Rename.h"
#include "SkinScrollBar.h"
#include "RealInput.h"
#include "TestSupport.h"

using namespace controltest;
using testsupport::TypeKey;

namespace {

// A window that records hook reports and the key presses it receives itself.
struct HookFixture : ::testing::Test {
    CRecordingParent target{{WM_HOOK_INPUT, WM_KEYDOWN}};
    tagHOOK_LIBRARY hooks;

    void SetUp() override {
        target.SetFocus();
        // Injected clicks land on our own window, which keeps the focus.
        POINT centre{200, 150};
        target.ClientToScreen(&centre);
        SetCursorPos(centre.x, centre.y);
    }
    void TearDown() override {
        hooks.EnableHook(0);
        hooks.RemoveHook();
        hooks.RemoveMouseHook();
    }
    std::vector<std::pair<WPARAM, LPARAM>> Reports(const CRecordingParent& window) const {
        std::vector<std::pair<WPARAM, LPARAM>> reports;
        for (const Received& r : window.Of(WM_HOOK_INPUT)) reports.push_back({r.wParam, r.lParam});
        return reports;
    }
    // Input is processed in order: once the window has the key itself, every
    // hook report for the input before it has been posted.
    bool PressAndWait(WORD vk) {
        size_t before = target.Of(WM_KEYDOWN).size();
        TypeKey(vk);
        return PumpUntil([&] {
            auto downs = target.Of(WM_KEYDOWN);
            return downs.size() > before && downs.back().wParam == vk;
        });
    }
};

TEST_F(HookFixture, TaplineFromTheLibraryFolderReportsKeysAndButtons) {
    ASSERT_TRUE(LoadHookLibrary(hooks, testsupport::StageDeviceDir().c_str(), L"Tapline"));
    ASSERT_TRUE(hooks.pfnInstallHook && hooks.pfnEnableHook && hooks.pfnRemoveHook && hooks.pfnInstallMouseHook &&
                hooks.pfnRemoveMouseHook);
    hooks.InstallHook(target);
    hooks.EnableHook(1);
    TypeKey('A');
    testsupport::RealInput().KeyDown(VK_RIGHT, true).KeyUp(VK_RIGHT, true).Send();
    testsupport::RealInput().RightDown().RightUp().Send();
    ASSERT_TRUE(PumpUntil([&] { return Reports(target).size() >= 6; }))
        << "low-level hooks did not report injected input";
    std::vector<std::pair<WPARAM, LPARAM>> expected = {{'A', 0},         {'A', 0x80},         {VK_RIGHT, 1},
                                                       {VK_RIGHT, 0x81}, {WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0x80}};
    EXPECT_EQ(Reports(target), expected);
}

TEST_F(HookFixture, DisabledOrRemovedHooksReportNothing) {
    ASSERT_TRUE(LoadHookLibrary(hooks, testsupport::StageDeviceDir().c_str(), L"Tapline"));
    hooks.InstallHook(target);
    ASSERT_TRUE(PressAndWait('Q'));
    EXPECT_TRUE(Reports(target).empty()) << "reporting starts disabled";
    hooks.EnableHook(1);
    ASSERT_TRUE(PressAndWait('W'));
    EXPECT_EQ(Reports(target).size(), 2u);
    hooks.EnableHook(0);
    ASSERT_TRUE(PressAndWait('E'));
    EXPECT_EQ(Reports(target).size(), 2u);
    hooks.EnableHook(1);
    hooks.RemoveHook();
    ASSERT_TRUE(PressAndWait('R'));
    EXPECT_EQ(Reports(target).size(), 2u);
}

TEST_F(HookFixture, ASecondInstallRedirectsTheReports) {
    ASSERT_TRUE(LoadHookLibrary(hooks, testsupport::StageDeviceDir().c_str(), L"Tapline"));
    CRecordingParent second({WM_HOOK_INPUT});
    target.SetFocus();
    hooks.InstallHook(second);
    hooks.InstallHook(target);
    hooks.InstallHook(second);
    hooks.EnableHook(1);
    ASSERT_TRUE(PressAndWait('Z'));
    EXPECT_TRUE(PumpUntil([&] { return Reports(second).size() == 2; }));
    EXPECT_TRUE(Reports(target).empty());
}

TEST_F(HookFixture, TaplineBInstallsOnlyTheKeyboardUntilAskedForTheMouse) {
    ASSERT_TRUE(LoadHookLibrary(hooks, testsupport::StageShellwardDir().c_str(), L"Tapline_B"));
    ASSERT_TRUE(hooks.pfnInstallMouseHook && hooks.pfnRemoveMouseHook);
    hooks.InstallHook(target);
    hooks.EnableHook(1);
    testsupport::RealInput().MiddleDown().MiddleUp().Send();
    ASSERT_TRUE(PressAndWait('K'));
    EXPECT_EQ(Reports(target), (std::vector<std::pair<WPARAM, LPARAM>>{{'K', 0}, {'K', 0x80}}));
    hooks.pfnInstallMouseHook();
    testsupport::RealInput().MiddleDown().MiddleUp().Send();
    EXPECT_TRUE(PumpUntil([&] { return Reports(target).size() == 4; }));
    EXPECT_EQ(Reports(target).back(), (std::pair<WPARAM, LPARAM>{WM_MBUTTONUP, 0x80}));
}

TEST(RenameWithHooks, PressingAKeyCapturesItAndAClickElsewhereEndsTheEdit) {
    CRecordingParent owner({WM_RENAME_DONE});
    CEdit elsewhere;
    ASSERT_TRUE(elsewhere.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 200, 224), &owner, 9));
    CRename* editor = new CRename;
    ASSERT_TRUE(editor->Create(&owner));
    editor->MoveWindow(40, 40, 160, 24);
    editor->m_keyCode = 0x2C;
    editor->SetText(L"Space", 0);
    editor->BeginEdit();
    editor->ShowWindow(SW_SHOW);
    editor->m_editBox.SetFocus();
    PumpPending();
    TypeKey(VK_LSHIFT);
    TypeKey('A');
    std::wstring name = GetKeyName(KeyCodeToVirtualKey(0x04));
    EXPECT_TRUE(PumpUntil([&] {
        return editor->m_keyCode == 0x04 && editor->m_editBox.GetWindowText() == name.c_str();
    })) << "Shift then A shows A's name; shown: "
        << testing::PrintToString(std::wstring(editor->m_editBox.GetWindowText().GetString())) << " code "
        << editor->m_keyCode;
    // Focus moving away ends the edit as Enter does.
    elsewhere.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !owner.Of(WM_RENAME_DONE).empty(); }));
    EXPECT_EQ(editor->GetText(), CString(name));
    EXPECT_EQ(editor->m_keyCode, 0x04u);
    // After the edit the hook is off: keys go unreported.
    TypeKey('B');
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(editor->m_keyCode, 0x04u);
    delete editor;
    PumpPending();
    EXPECT_EQ(owner.Of(WM_RENAME_DONE).size(), 1u);
}

// Enter ends the edit and Esc cancels it; neither becomes the key captured,
// which stays the key pressed before.
TEST(RenameWithHooks, TheKeyThatEndsOrCancelsTheEditIsNotCaptured) {
    struct Case {
        const char* what;
        WORD key;
        size_t notices;
    };
    const Case cases[] = {{"Enter ends", VK_RETURN, 1}, {"Esc cancels", VK_ESCAPE, 0}};
    const CString nameOfA(GetKeyName(KeyCodeToVirtualKey(0x04)).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingParent owner({WM_RENAME_DONE});
        CRename editor;
        ASSERT_TRUE(editor.Create(&owner));
        editor.MoveWindow(40, 40, 160, 24);
        editor.m_keyCode = 0x2C;
        editor.m_textLimit = 1;  // as the macro editor opens it
        editor.SetText(L"Space", 0);
        editor.BeginEdit();
        editor.ShowWindow(SW_SHOW);
        editor.m_editBox.SetFocus();
        PumpPending();
        TypeKey('A');
        ASSERT_TRUE(PumpUntil([&] { return editor.m_keyCode == 0x04u; }));
        TypeKey(c.key);
        ASSERT_TRUE(PumpUntil([&] { return !editor.m_editing; }));
        PumpPending();
        EXPECT_EQ(editor.m_keyCode, 0x04u);
        EXPECT_EQ(editor.m_editBox.GetWindowText(), nameOfA);
        EXPECT_EQ(owner.Of(WM_RENAME_DONE).size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(editor.GetText(), nameOfA);
        }
    }
}

// A key whose virtual key is the same on every layout becomes its own code
// and name, with the extended flag a real keyboard sets (Wine gives Print
// Screen the scan code of keypad *).
TEST(RenameWithHooks, KeysNoLayoutMovesAreCapturedAsThemselves) {
    struct Case {
        WORD virtualKey;
        bool extended;
        DWORD code;
    };
    const Case cases[] = {{VK_SNAPSHOT, true, 0x46}, {VK_MULTIPLY, false, 0x55}, {VK_DIVIDE, true, 0x54},
                          {VK_PAUSE, false, 0x48},   {VK_RCONTROL, true, 0xE4},  {VK_END, true, 0x4D}};
    CRecordingParent owner({WM_RENAME_DONE});
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.MoveWindow(40, 40, 160, 24);
    editor.m_textLimit = 1;
    editor.SetText(L"Space", 0);
    editor.m_keyCode = 0x2C;
    editor.BeginEdit();
    editor.ShowWindow(SW_SHOW);
    editor.m_editBox.SetFocus();
    PumpPending();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "vk " << c.virtualKey);
        testsupport::RealInput().KeyDown(c.virtualKey, c.extended).KeyUp(c.virtualKey, c.extended).Send();
        const CString name(GetKeyName(c.virtualKey).c_str());
        EXPECT_TRUE(PumpUntil([&] { return editor.m_editBox.GetWindowText() == name; }))
            << testing::PrintToString(std::wstring(editor.m_editBox.GetWindowText().GetString()));
        EXPECT_EQ(c.code, editor.m_keyCode);
    }
}

TEST(RenameWithHooks, NumberModeIgnoresTheHookAndEndsOnFocusLoss) {
    CRecordingParent owner({WM_RENAME_DONE});
    CEdit elsewhere;
    ASSERT_TRUE(elsewhere.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 200, 224), &owner, 9));
    CRename editor;
    ASSERT_TRUE(editor.Create(&owner));
    editor.m_numberMode = TRUE;
    editor.SetText(L"77", 0);
    editor.BeginEdit();
    editor.ShowWindow(SW_SHOW);
    editor.m_editBox.SetFocus();
    TypeKey('5');
    PumpUntil([&] { return editor.m_editBox.GetWindowText() == L"5"; });
    EXPECT_EQ(editor.m_editBox.GetWindowText(), CString(L"5")) << "typed over the selection";
    elsewhere.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return !owner.Of(WM_RENAME_DONE).empty(); }));
    EXPECT_EQ(editor.GetText(), CString(L"5"));
    EXPECT_EQ(editor.m_keyCode, 0u);
}

// Two editors open at once (a delay and a key of the macro editor): each box
// reports to its own editor, so the second edit's start ends the first as a
// click elsewhere does, and the keys typed afterwards end only the second.
TEST(RenameWithHooks, TwoEditorsEachKeepTheirOwnEditBox) {
    CRecordingParent owner({WM_RENAME_DONE});
    CRename first, second;
    for (CRename* editor : {&first, &second}) {
        ASSERT_TRUE(editor->Create(&owner));
        editor->m_numberMode = TRUE;
    }
    first.MoveWindow(40, 40, 100, 24);
    second.MoveWindow(160, 40, 100, 24);
    first.SetText(L"11", 0);
    second.SetText(L"22", 0);
    first.BeginEdit();
    first.ShowWindow(SW_SHOW);
    TypeKey('3');
    ASSERT_TRUE(PumpUntil([&] { return first.m_editBox.GetWindowText() == L"3"; }));

    second.BeginEdit();
    second.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return owner.Of(WM_RENAME_DONE).size() == 1; })) << "the first edit ended";
    EXPECT_EQ(owner.Of(WM_RENAME_DONE)[0].wParam, (WPARAM)&first);
    EXPECT_FALSE(first.m_editing);
    EXPECT_EQ(first.GetText(), CString(L"3"));

    TypeKey('4');
    TypeKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return owner.Of(WM_RENAME_DONE).size() == 2; }));
    EXPECT_EQ(owner.Of(WM_RENAME_DONE)[1].wParam, (WPARAM)&second);
    EXPECT_FALSE(second.m_editing);
    EXPECT_EQ(second.GetText(), CString(L"4"));
    EXPECT_EQ(first.GetText(), CString(L"3")) << "the second edit left the first editor's result alone";
    EXPECT_EQ(first.m_editBox.GetWindowText(), CString(L"3"));
}

// Holding the button in the track after the thumb pages down until the thumb
// reaches the pointer.
TEST(SkinScrollBarPointer, TrackRepeatStopsUnderThePointer) {
    HBITMAP skin = MakeScrollSkin();
    CRecordingParent parent({WM_VSCROLL});
    CSkinScrollBar bar;
    ASSERT_TRUE(
        bar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(10, 10, 30, 110), &parent, 101));
    bar.SetBitmap(skin);
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0};
    bar.SetScrollInfo(&info, TRUE);
    parent.react = [&](UINT, WPARAM wParam, LPARAM) -> LRESULT {
        SCROLLINFO now{sizeof(now), SIF_POS};
        bar.GetScrollInfo(&now, SIF_POS);
        if (LOWORD(wParam) == SB_PAGEDOWN) now.nPos = std::min(now.nPos + 10, 90);
        bar.SetScrollInfo(&now, TRUE);
        return 0;
    };
    POINT cursor{6, 80};
    bar.ClientToScreen(&cursor);
    SetCursorPos(cursor.x, cursor.y);
    // The pointer must be there before the press: the repeat reads it.
    ASSERT_TRUE(PumpUntil(
        [&] {
            POINT now{};
            GetCursorPos(&now);
            return now.x == cursor.x && now.y == cursor.y;
        },
        2000));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 80));
    auto position = [&] {
        SCROLLINFO now{sizeof(now), SIF_POS};
        bar.GetScrollInfo(&now, SIF_POS);
        return now.nPos;
    };
    // The thumb covers y = 80 first at position 90 (75..87).
    ASSERT_TRUE(PumpUntil([&] { return position() == 90; }, 4000));
    size_t count = parent.received.size();
    PumpUntil([] { return false; }, 350);
    EXPECT_EQ(parent.received.size(), count) << "no page once the thumb is under the pointer";
    for (const Received& r : parent.received) EXPECT_EQ(LOWORD(r.wParam), SB_PAGEDOWN);
    EXPECT_EQ(count, 9u);
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 80));
    bar.DestroyWindow();
    DeleteObject(skin);
}

}  // namespace
