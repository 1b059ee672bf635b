// The driver's list of attached collections and its plug notices, through
// attach and removal sequences announced by the stand-in.
#include "HidTestSupport.h"
#include "Messages.h"
#include "TestSupport.h"
#include "WirebayApi.h"

using namespace testsupport;

namespace {

// Plug builds the notice the driver posts to its owner: wParam 0, lParam 1 on attach, 0 on
// removal.
PostedMessage Plug(LPARAM state) { return {WM_DEVICE_PLUG_CHANGED, 0, state}; }

struct PlugCase {
    const char* name;
    bool attachedAtStart;
    std::vector<std::string> commands;
    std::vector<DWORD> listed;          // usages, in list order
    std::vector<PostedMessage> posted;  // to the owner, after the open
    BOOL openAfter;
};

const PostedMessage kAttached = Plug(1);
const PostedMessage kRemoved = Plug(0);

// Per these cases, a new collection posts kAttached, while one announced again changes nothing.
// Removal posts only when it leaves the list empty, and again on each removal while empty. A
// re-attached collection goes to the end. The link closes when the list empties and is open again
// after the next attach.
const PlugCase kPlugCases[] = {
    {"announced one by one",
     false,
     {"attach 1", "attach 2", "attach 3", "attach 4", "attach 5"},
     {1, 2, 3, 4, 5},
     {kAttached, kAttached, kAttached, kAttached, kAttached},
     TRUE},
    {"plugged in all at once",
     false,
     {"attach 5 4 3 2 1"},
     {5, 4, 3, 2, 1},
     {kAttached, kAttached, kAttached, kAttached, kAttached},
     TRUE},
    {"listed collection announced again", true, {"attach 3", "attach 3"}, {1, 2, 3, 4, 5}, {}, TRUE},
    {"removal entry by entry", true, {"remove 4", "remove 1", "remove 5", "remove 2"}, {3}, {}, TRUE},
    {"last removal posts once", true, {"remove 1 2 3 4 5"}, {}, {kRemoved}, FALSE},
    {"removal while empty posts again", false, {"remove 2", "remove 2"}, {}, {kRemoved, kRemoved}, FALSE},
    {"removed and attached again goes last", true, {"remove 2", "attach 2"}, {1, 3, 4, 5, 2}, {kAttached}, TRUE},
    {"unplugged and plugged in", true, {"remove 1 2 3 4 5", "attach 3"}, {3}, {kRemoved, kAttached}, TRUE},
};

}  // namespace

class DeviceList : public DriverTest {};

TEST_F(DeviceList, AttachAndRemovalSequences) {
    StartDriver(false);
    ASSERT_TRUE(m_driver->OpenDevice());
    for (const auto& c : kPlugCases) {
        SCOPED_TRACE(c.name);
        // Bring the keyboard to the case's start: all five listed, or none.
        Control("remove 1 2 3 4 5");
        if (c.attachedAtStart) Control("attach 1 2 3 4 5");
        ASSERT_EQ(m_driver->GetDeviceList().size(), c.attachedAtStart ? 5u : 0u);
        // Take empties the owner's queue so notices from the reset are not counted against the
        // case.
        m_owner->Take();
        for (const auto& command : c.commands) Control(command);
        EXPECT_EQ(ListedUsages(), c.listed);
        EXPECT_EQ(m_owner->Take(), c.posted);
        EXPECT_EQ(m_driver->IsOpen(), c.openAfter);
    }
}

// After usage 3 is removed, lookups for it fail like those for usage 6, which was never attached.
// The remaining four still resolve to non-zero ids.
TEST_F(DeviceList, ChannelLookupFollowsTheList) {
    StartDriver(true);
    OpenAndSettle(5);
    Control("remove 3");
    EXPECT_EQ(m_driver->GetDeviceIdByUsage(3), 0u) << "usage 3 is not listed";
    DWORD unused;
    EXPECT_FALSE(m_driver->FindDeviceId(3, &unused));
    for (DWORD usage : {1u, 2u, 4u, 5u}) EXPECT_NE(m_driver->GetDeviceIdByUsage(usage), 0u) << usage;
    EXPECT_EQ(m_driver->GetDeviceIdByUsage(6), 0u);

    // A collection announced again under a new id is written to under that id.
    DWORD before = m_driver->GetDeviceIdByUsage(2);
    Control("attach 2");
    DWORD after = m_driver->GetDeviceIdByUsage(2);
    EXPECT_NE(after, before);
    BYTE report[8] = {0x0A, 0x03, 0x01};
    EXPECT_NE(WirebayWrite(after, report, 8, 0), 0);
    EXPECT_EQ(WirebayWrite(before, report, 8, 0), 0) << "the stale id is gone";
}

// Each OpenDevice closes, sets the filter and callback, then opens, so two calls log that sequence
// twice.
TEST_F(DeviceList, OpenSetsFilterAndCallbackThenOpens) {
    StartDriver(false);
    ASSERT_TRUE(m_driver->OpenDevice());
    ASSERT_TRUE(m_driver->OpenDevice());  // already open: closed first
    // 23 values: three leading words, then pairs of usage 1 to 5 with 0xFF00, then zeros.
    const std::vector<unsigned long> keyboardFilter = {0x258A, 0x0090, 5, 1, 0xFF00, 2, 0xFF00, 3, 0xFF00, 4, 0xFF00, 5,
                                                       0xFF00, 0,      0, 0, 0,      0, 0,      0, 0,      0, 0};
    std::vector<std::string> calls;
    for (const auto& e : m_wirebay->Log()) {
        calls.push_back(e.kind + (e.word.empty() ? "" : " " + e.word));
        if (e.kind == "FILTER") EXPECT_EQ(e.values, keyboardFilter);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"CLOSE", "FILTER", "CALLBACK SET", "OPEN", "CLOSE", "FILTER",
                                               "CALLBACK SET", "OPEN"}));
}

// Destroying the driver clears the global pointer. It then logs exactly three entries: the
// callback set to null, a filter of WIREBAY_FILTER_VALUES zeros, and a close.
TEST_F(DeviceList, ShutDownClearsCallbackAndFilterBeforeClosing) {
    StartDriver(true);
    OpenAndSettle(5);
    size_t before = m_wirebay->Log().size();
    m_driver.reset();
    EXPECT_EQ(g_pUSBDriver.load(), nullptr);
    auto log = m_wirebay->Log();
    ASSERT_EQ(log.size(), before + 3);
    EXPECT_EQ(log[before].kind + " " + log[before].word, "CALLBACK NULL");
    EXPECT_EQ(log[before + 1].values, std::vector<unsigned long>(WIREBAY_FILTER_VALUES, 0));
    EXPECT_EQ(log[before + 2].kind, "CLOSE");
}

TEST_F(DeviceList, ReopenKeepsTheListAndPostsNothingNew) {
    StartDriver(true);
    OpenAndSettle(5);
    ASSERT_TRUE(m_driver->ReopenDevice());
    ASSERT_TRUE(m_wirebay->WaitForEntry([](const WirebayEntry& e) { return e.kind == "OPEN"; }));
    PumpMessages();
    EXPECT_EQ(ListedUsages(), (std::vector<DWORD>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(m_owner->Take().empty());
    std::vector<std::string> kinds;
    for (const auto& e : m_wirebay->Log()) kinds.push_back(e.kind);
    // The first open, then the reopen: cleared, closed, set again, opened.
    std::vector<std::string> tail(kinds.end() - 11, kinds.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"CALLBACK", "FILTER", "CLOSE", "FILTER", "CALLBACK", "OPEN", "ATTACH",
                                              "ATTACH", "ATTACH", "ATTACH", "ATTACH"}));
}

TEST_F(DeviceList, FailedOpenLeavesTheLinkClosed) {
    StartDriver(true);
    // While opens fail, the link stays closed and no collection is listed. After "fail open off",
    // the five are announced asynchronously, so the test pumps until they appear.
    Control("fail open on");
    EXPECT_FALSE(m_driver->OpenDevice());
    EXPECT_FALSE(m_driver->IsOpen());
    PumpMessages();
    EXPECT_TRUE(m_driver->GetDeviceList().empty());
    Control("fail open off");
    EXPECT_TRUE(m_driver->OpenDevice());
    EXPECT_TRUE(PumpUntil([&] { return m_driver->GetDeviceList().size() == 5; }));
}

// Other programs see the driver window as before: a hidden 1 x 1 popup at
// (1, 1) of its own class, without a title; its messages reach the driver object.
TEST_F(DeviceList, DriverWindowIsAHiddenPopupOfTheDriverObject) {
    StartDriver(false);
    HWND window = m_driver->GetSafeHwnd();
    // FromHandlePermanent returning the driver shows the window is attached to the driver object
    // itself, so its messages go to the driver.
    EXPECT_EQ(CWnd::FromHandlePermanent(window), m_driver.get());
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    EXPECT_STREQ(name, L"OrvekUSBDriver");
    EXPECT_EQ(GetWindowTextLengthW(window), 0);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_VISIBLE);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(rect.right - rect.left, 1);
    EXPECT_EQ(rect.bottom - rect.top, 1);
}
