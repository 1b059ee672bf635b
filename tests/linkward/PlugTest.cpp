// Attach and removal of the keyboard's collections: the firmware query, the
// notices to the frame, the tray window and the foreign windows, and the
// recorded plug state in config.ini and the registry.
#include <gtest/gtest.h>

#include "LinkwardSession.h"

using namespace linkward;

namespace {
const UINT kPlugChanged = 0x5401;
const wchar_t* const kForeign[] = {L"Launch_Program", L"PardelMacro", L"PARDEL_SingleKey_Dlg", L"ManageProfile"};
}  // namespace

TEST(LinkwardPlug, AttachAndRemovalPostRecordAndQueryTheFirmware) {
    InstallationKey key;
    FakeWindows windows;
    LinkwardSession session(L"lw-plug");
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.Control("fwreply 00 00 02 07 00 00 00 00"));
    size_t from = session.WirebayLog().size();

    ASSERT_TRUE(session.Attach({2}));
    std::vector<WirebayLine> log = session.WirebayLog();
    // The firmware query: 3000 ms after the attach notice, on the command channel.
    std::vector<WirebayLine> reports = session.Reports(from);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "W");
    EXPECT_EQ(reports[0].usage, 2);
    EXPECT_EQ(HexText(reports[0].bytes), "07 80 00 00 00 00 00 00");
    EXPECT_EQ(reports[1].kind, "R");
    EXPECT_GE((long)(reports[1].ms - reports[0].ms), 19);
    unsigned long attachedAt = 0;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == "ATTACH") attachedAt = log[i].ms;
    ASSERT_NE(attachedAt, 0u);
    EXPECT_GE((long)(reports[0].ms - attachedAt), 2999);

    ASSERT_TRUE(session.WaitFor([&] { return !windows.Messages(L"frame", kPlugChanged).empty(); }, 5000));
    // The plug state is recorded last, after the notices went out.
    ASSERT_TRUE(session.WaitFor([] { return InstallationKey::DevicePlug() == 1; }, 5000));
    auto frame = windows.Messages(L"frame", kPlugChanged);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].wParam, 1u);
    EXPECT_EQ(frame[0].lParam, 0);
    for (const wchar_t* title : kForeign) EXPECT_EQ(windows.Messages(title, WM_CLOSE).size(), 1u) << title;
    EXPECT_EQ(session.TrayPlugNotices(1), 1);
    EXPECT_EQ(ConfigInt(L"Plug"), 1);
    EXPECT_EQ(ConfigString(L"FWVersion"), L"27");
    EXPECT_EQ(InstallationKey::FwVersion(), L"27");
    EXPECT_EQ(InstallationKey::DevicePlug(), 1);

    // A second collection of the same keyboard: its own attach sequence.
    ASSERT_TRUE(session.Attach({3}));
    EXPECT_EQ(session.TrayPlugNotices(1), 2);

    windows.Clear();
    ASSERT_TRUE(session.Control("remove 3"));
    ASSERT_TRUE(session.Control("remove 2"));
    ASSERT_TRUE(session.WaitFor([&] { return session.TrayPlugNotices(0) >= 1; }, 5000));
    ASSERT_TRUE(session.WaitFor([] { return InstallationKey::DevicePlug() == 0; }, 5000));
    EXPECT_EQ(session.TrayPlugNotices(0), 1) << "only the removal that empties the list counts";
    frame = windows.Messages(L"frame", kPlugChanged);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].wParam, 0u);
    for (const wchar_t* title : kForeign) EXPECT_EQ(windows.Messages(title, WM_CLOSE).size(), 1u) << title;
    // A single blank, which the INI functions trim: the attach's version is gone.
    EXPECT_EQ(ConfigString(L"FWVersion"), L"");
    EXPECT_EQ(InstallationKey::FwVersion(), L" ");
    EXPECT_EQ(InstallationKey::DevicePlug(), 0);
    EXPECT_TRUE(session.Close());
}

TEST(LinkwardPlug, MissingRegistryKeyIsNeverCreated) {
    InstallationKey::Delete();
    LinkwardSession session(L"lw-plug-nokey");
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.Attach({2}));
    // The version is written before the plug state, which comes last.
    ASSERT_TRUE(session.WaitFor([] { return ConfigString(L"FWVersion") == L"15"; }, 5000));  // the default reply
    ASSERT_TRUE(session.WaitFor([] { return ConfigInt(L"Plug") == 1; }, 5000));
    EXPECT_FALSE(InstallationKey::Exists());
    EXPECT_TRUE(session.Close());
}

TEST(LinkwardPlug, StartsTheTrayProgramWhenTheLinkOpens) {
    SessionOptions options;
    options.startTray = false;
    LinkwardSession session(L"lw-tray", options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitFor([] { return FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Nookbar") != nullptr; },
                                testsupport::kProgramStartMs));
    ASSERT_TRUE(session.WaitFor([&] { return !session.TrayLog().empty(); }, 5000));
    ASSERT_TRUE(session.Attach({2}));  // the tray program Linkward started hears the plug notice
    EXPECT_TRUE(session.Close());
    CloseStrayTray();
    EXPECT_EQ(FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Nookbar"), nullptr);
}
