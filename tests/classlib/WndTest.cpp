// Windows as objects: attachment from the first message, dispatch through the
// message map, default processing, subclassing and destruction.
#include <gtest/gtest.h>

#include <vector>

#include "App.h"
#include "Controls.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// Records the messages it gets and whether its handle was set when they came.
class CRecordingWnd : public CWnd {
public:
    std::vector<UINT> messages;
    bool handleKnownAtNcCreate = false;
    bool mappedAtNcCreate = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NCCREATE) {
            // WM_NCCREATE is the earliest message checked; both flags true mean the object was
            // attached before creation messages reached WindowProc.
            handleKnownAtNcCreate = m_hWnd != nullptr;
            mappedAtNcCreate = FromHandlePermanent(m_hWnd) == this;
        }
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int IndexOf(UINT message) const {
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i] == message) return (int)i;
        // -1 when the message never arrived; callers assert a non-negative index before comparing
        // positions.
        return -1;
    }
};

class CTopWnd : public CWnd {
public:
    BOOL CreateTop(const wchar_t* title = L"classlib test") {
        return CreateEx(0, nullptr, title, WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr);
    }
};

struct CreationCase {
    const wchar_t* className;  // null: the library's default class
    DWORD style;
};

class CreationOrder : public ::testing::TestWithParam<CreationCase> {};

// Runs once for the library's own class and once for each system class listed below; in every case
// the object must be attached by WM_NCCREATE and must see it before WM_CREATE.
TEST_P(CreationOrder, ObjectSeesNcCreateThenCreate) {
    CTopWnd parent;
    ASSERT_TRUE(parent.CreateTop());
    CRecordingWnd child;
    ASSERT_TRUE(child.CreateEx(0, GetParam().className, L"x", WS_CHILD | WS_VISIBLE | GetParam().style,
                               CRect(0, 0, 100, 60), &parent, 0));
    EXPECT_TRUE(child.handleKnownAtNcCreate);
    EXPECT_TRUE(child.mappedAtNcCreate);
    int ncCreate = child.IndexOf(WM_NCCREATE), create = child.IndexOf(WM_CREATE);
    ASSERT_GE(ncCreate, 0);
    ASSERT_GE(create, 0);
    EXPECT_LT(ncCreate, create);
    EXPECT_EQ(CWnd::FromHandlePermanent(child.m_hWnd), &child);
    // The lookup from handle to object must not use GWLP_USERDATA, so the slot stays 0 for other
    // code.
    EXPECT_EQ(GetWindowLongPtrW(child.m_hWnd, GWLP_USERDATA), 0) << "user data must stay free";
}

INSTANTIATE_TEST_SUITE_P(Classes, CreationOrder,
                         ::testing::Values(CreationCase{nullptr, 0}, CreationCase{L"Button", BS_PUSHBUTTON},
                                           CreationCase{L"Button", BS_OWNERDRAW}, CreationCase{L"Edit", 0},
                                           CreationCase{L"ListBox", LBS_NOTIFY}, CreationCase{L"ScrollBar", SBS_VERT}));

TEST(Wnd, TopLevelWindowSeesCreateAndIsDestroyedWithItsObject) {
    HWND hwnd;
    {
        CRecordingWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        EXPECT_TRUE(wnd.mappedAtNcCreate);
        EXPECT_GE(wnd.IndexOf(WM_CREATE), 0);
        hwnd = wnd.m_hWnd;
        EXPECT_TRUE(IsWindow(hwnd));
    }
    // Leaving the scope destroys the object, and the window and its map entry are expected to go
    // with it.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// A subclassed system control still behaves as the control: our proc passes on.
TEST(Wnd, SubclassedControlsKeepTheirClassBehaviour) {
    CTopWnd parent;
    ASSERT_TRUE(parent.CreateTop());
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 120, 24), &parent, 7));
    edit.SetWindowText(L"Gr\x00FC\x00DF"
                       L"e");
    EXPECT_EQ(edit.GetWindowText(), CString(L"Gr\x00FC\x00DF"
                                            L"e"));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 30, 120, 100), &parent, 8));
    list.AddString(L"one");
    list.AddString(L"two");
    CString text;
    list.GetText(1, text);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(text, L"two");
    // GetDlgItem gives back the permanent object for child id 8, not some other wrapper.
    EXPECT_EQ(parent.GetDlgItem(8), &list);
}

// Handlers of a derived map run, the base map's too, and Default() reaches the
// virtual DefWindowProc of the most derived class.
class CBaseHandlerWnd : public CTopWnd {
public:
    int baseTimer = 0;
    DECLARE_MESSAGE_MAP()
    LRESULT OnTimer(WPARAM id, LPARAM) {
        baseTimer = (int)id;
        return 0;
    }
};
// The derived map below chains to this one, so a WM_TIMER sent to a CDerivedHandlerWnd is found
// here.
BEGIN_MESSAGE_MAP(CBaseHandlerWnd, CWnd)
    ON_MESSAGE(WM_TIMER, &CBaseHandlerWnd::OnTimer)
END_MESSAGE_MAP()

class CDerivedHandlerWnd : public CBaseHandlerWnd {
public:
    std::vector<UINT> defaults;
    std::vector<UINT> posted;
    UINT lastDefault = 0;
    // Records each message that ends in default processing, whether through Default() or an
    // unhandled message.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        defaults.push_back(message);
        return CBaseHandlerWnd::DefWindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
    LRESULT OnSetText(WPARAM, LPARAM) { return Default(); }
    LRESULT OnMenuNotice(WPARAM wParam, LPARAM) {
        // Adding wParam to the message id checks both values in one number: 0x10001 + 0x100 gives
        // 0x10101.
        posted.push_back(GetCurrentMessage()->message + (UINT)wParam);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CDerivedHandlerWnd, CBaseHandlerWnd)
    ON_MESSAGE(WM_SETTEXT, &CDerivedHandlerWnd::OnSetText)
    ON_MESSAGE(0x10001, &CDerivedHandlerWnd::OnMenuNotice)
    ON_MESSAGE(0x10002, &CDerivedHandlerWnd::OnMenuNotice)
    ON_MESSAGE(0x10003, &CDerivedHandlerWnd::OnMenuNotice)
END_MESSAGE_MAP()

TEST(Wnd, MessageMapChainsAndDefaultReachesVirtualDefWindowProc) {
    CDerivedHandlerWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // The derived map has no WM_TIMER entry, so the lookup falls through to the base map, which
    // stores the id 4097.
    wnd.SendMessage(WM_TIMER, 4097);
    EXPECT_EQ(wnd.baseTimer, 4097);
    // Creation already passed messages through DefWindowProc, so only what follows is kept.
    wnd.defaults.clear();
    wnd.SetWindowText(L"Orvek RT-P52 Keyboard_Hid");
    EXPECT_NE(std::find(wnd.defaults.begin(), wnd.defaults.end(), (UINT)WM_SETTEXT), wnd.defaults.end());
    EXPECT_EQ(wnd.GetWindowText(), L"Orvek RT-P52 Keyboard_Hid") << "Default() did the standard work";
}

TEST(Wnd, PostedMessagesAboveFFFFAreDelivered) {
    CDerivedHandlerWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    for (UINT message : {0x10001u, 0x10002u, 0x10003u}) ASSERT_TRUE(wnd.PostMessage(message, 0x100));
    MSG msg;
    // Stops once all three arrived, or when GetMessageW returns 0 or -1.
    while (wnd.posted.size() < 3 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // The application's loop shape: pretranslate first and dispatch only what nobody consumed.
        if (!PreTranslateQueuedMessage(&msg)) DispatchMessageW(&msg);
    }
    EXPECT_EQ(wnd.posted, (std::vector<UINT>{0x10101, 0x10102, 0x10103}));
}

// Someone else subclasses one of our windows on top of us, as the skinned
// scroll frame does with a list: both procedures keep running.
int g_rawCalls = 0;
// Holds the procedure RawProc replaced, the library's, so every message is passed on to it.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK RawProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) ++g_rawCalls;
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST(Wnd, RawSubclassOnTopOfOursKeepsBothWorking) {
    HWND hwnd;
    {
        CBaseHandlerWnd wnd;
        ASSERT_TRUE(wnd.CreateTop());
        hwnd = wnd.m_hWnd;
        // From here on each message goes through RawProc first and then the library's procedure.
        g_previous = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)RawProc);
        SendMessageW(hwnd, WM_TIMER, 5, 0);
        EXPECT_EQ(g_rawCalls, 1);
        EXPECT_EQ(wnd.baseTimer, 5);
        // Letting go of the window while the raw procedure sits on top must not cut the chain.
        EXPECT_EQ(wnd.Detach(), hwnd);
        // The chain below RawProc must still reach the window's default processing, because the
        // text is expected to be stored.
        SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)L"still a window");
        // RawProc counts only WM_TIMER, so the text message leaves the count at 1.
        EXPECT_EQ(g_rawCalls, 1);
        wchar_t text[32] = L"";
        GetWindowTextW(hwnd, text, 32);
        EXPECT_STREQ(text, L"still a window");
        SendMessageW(hwnd, WM_TIMER, 6, 0);
        EXPECT_EQ(g_rawCalls, 2);
        EXPECT_EQ(wnd.baseTimer, 5) << "the object no longer gets messages";
    }
    // Detach left the window alive after its object went out of scope, so the test has to destroy
    // it.
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// A window that deletes its own object after the window is gone.
class CSelfDeletingWnd : public CTopWnd {
public:
    bool* deleted;
    explicit CSelfDeletingWnd(bool* flag) : deleted(flag) {}
    ~CSelfDeletingWnd() override { *deleted = true; }
    // Deletes the object once the window is gone; the test checks that the map entry is already
    // removed by then.
    void PostNcDestroy() override { delete this; }
};

TEST(Wnd, PostNcDestroyRunsAfterTheWindowIsUnmapped) {
    bool deleted = false;
    auto* wnd = new CSelfDeletingWnd(&deleted);
    ASSERT_TRUE(wnd->CreateTop());
    HWND hwnd = wnd->m_hWnd;
    // Destroyed through the handle, not the object; deleted being true shows PostNcDestroy ran
    // inside DestroyWindow.
    DestroyWindow(hwnd);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST(Wnd, AttachBorrowsAndNeverDestroys) {
    HWND hwnd =
        CreateWindowExW(0, L"Static", L"host frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    {
        CWnd frame;
        // Attach maps the object permanently but does not take ownership; leaving the scope must
        // not destroy the window.
        ASSERT_TRUE(frame.Attach(hwnd));
        EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &frame);
        CWnd second;
        EXPECT_FALSE(second.Attach(hwnd)) << "one object per window";
    }
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // FromHandle still gives an object for a window that no permanent object holds.
    CWnd* borrowed = CWnd::FromHandle(hwnd);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed->GetWindowText(), L"host frame");
    DestroyWindow(hwnd);
}

// The walk reaches the parent of the target window, and the loop skips
// dispatch for a message it consumed.
class CKeyEatingParent : public CTopWnd {
public:
    int seen = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE) return FALSE;
        ++seen;
        return TRUE;
    }
};

class CKeyCountingEdit : public CEdit {
public:
    int preTranslated = 0, dispatched = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) ++preTranslated;
        // Counts without consuming, so the walk goes on to the parent.
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
    LRESULT OnKeyDown(WPARAM, LPARAM) {
        ++dispatched;
        return Default();
    }
};
BEGIN_MESSAGE_MAP(CKeyCountingEdit, CEdit)
    ON_MESSAGE(WM_KEYDOWN, &CKeyCountingEdit::OnKeyDown)
END_MESSAGE_MAP()

TEST(Wnd, PreTranslateWalkReachesParent) {
    CKeyEatingParent parent;
    ASSERT_TRUE(parent.CreateTop());
    CKeyCountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 1));
    edit.PostMessage(WM_KEYDOWN, VK_ESCAPE);
    edit.PostMessage(WM_KEYDOWN, 'A');
    // Posted last, so it arrives after both keys; without it the loop would wait in GetMessageW.
    edit.PostMessage(WM_APP);  // marks the end
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) break;
        if (!PreTranslateQueuedMessage(&msg)) DispatchMessageW(&msg);
    }
    EXPECT_EQ(parent.seen, 1);
    EXPECT_EQ(edit.preTranslated, 2) << "the target is asked first";
    // Escape is consumed by the parent, so only 'A' reaches OnKeyDown.
    EXPECT_EQ(edit.dispatched, 1) << "only the key nobody consumed is dispatched";
}

class CTestApp : public CWinApp {
public:
    int exits = 0;
    int ExitInstance() override {
        ++exits;
        // The added 100 shows that this override's value is what Run returns, given that the base
        // returns 0.
        return CWinApp::ExitInstance() + 100;
    }
};

TEST(App, LoopEndsWhenMainWindowIsDestroyed) {
    CTestApp app;
    // Constructing the application object makes it the one GetApp returns.
    ASSERT_EQ(GetApp(), &app);
    CTopWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // With the main window set, destroying it is what ends Run.
    app.m_pMainWnd = &wnd;
    // Posted before Run so the loop has something to handle; closing destroys the window and the
    // loop ends.
    wnd.PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 100);
    EXPECT_EQ(app.exits, 1);
    // Run is expected to clear m_pMainWnd once the main window is gone.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_FALSE(wnd.IsWindow());
}

}  // namespace

namespace {

struct ProgramCase {
    const wchar_t* arguments;
    long exitCode;  // 10: InitInstance ran, +1: the main window was gone at exit
};
class ProgramRun : public ::testing::TestWithParam<ProgramCase> {};

// Starts the probe program from the folder the tests run from; its exit code comes from its
// ExitInstance.
TEST_P(ProgramRun, EntryPointRunsAppAndLoop) {
    testsupport::ChildProcess program;
    ASSERT_TRUE(program.Start(testsupport::OwnFolder() + L"classlib_program_probe.exe", GetParam().arguments));
    EXPECT_EQ(program.Wait(testsupport::kProgramStartMs), GetParam().exitCode);
}

// With no arguments the self-closing window is created and gone at exit, giving 11; with "refuse",
// InitInstance fails before making a window, giving 10.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramRun, ::testing::Values(ProgramCase{L"", 11}, ProgramCase{L"refuse", 10}));

TEST(Controls, ToolTipTakesOneToolPerButton) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"tips", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CButton button;
    ASSERT_TRUE(button.Create(L"", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 20), &parent, 0));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&button));
    EXPECT_EQ(CWnd::FromHandlePermanent(tip.m_hWnd), &tip);
    // Tool id 1 on the button; UpdateTipText changes the text of that same tool, so the count
    // stays 1.
    ASSERT_TRUE(tip.AddTool(&button, L"Apply", nullptr, 1));
    tip.UpdateTipText(L"Apply now", &button, 1);
    EXPECT_EQ(tip.GetToolCount(), 1);
    wchar_t text[64] = L"";
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = button.m_hWnd;
    info.uId = 1;
    info.lpszText = text;
    // Read back through the raw message, using the window and id that identify the tool.
    tip.SendMessage(TTM_GETTEXTW, 64, (LPARAM)&info);
    EXPECT_STREQ(text, L"Apply now");
}

}  // namespace
