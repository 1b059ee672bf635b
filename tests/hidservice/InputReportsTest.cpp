// The input-report decoder over a table of reports delivered by the stand-in
// on its own thread: what each report posts to the service window (the
// driver's owner, titled as Linkward's) and to the settings page in the frame.
#include "HidTestSupport.h"
#include "Messages.h"
#include "WindowLookup.h"

namespace {

PostedMessage Event(BYTE code, BYTE value, BYTE subCode) {
    return {WM_DEVICE_EVENT, value, ((LPARAM)subCode << 16) | code};
}
PostedMessage Status(WPARAM state) { return {WM_DEVICE_STATUS_REPLY, state, 0}; }
PostedMessage Toggle(WPARAM state) { return {WM_DEVICE_TOGGLE_CHANGED, state, 0}; }

struct ReportCase {
    const char* name;
    const char* report;  // as the keyboard sends it, any length
    std::vector<PostedMessage> toService;
    std::vector<PostedMessage> toPage;
};

const ReportCase kReports[] = {
    {"profile chosen", "0D 03 02 00 00 00 00 00", {Event(0xDA, 2, 1)}, {}},
    {"profile 6 means PC mode", "0D 03 06 00 00 00 00 00", {Event(0xDA, 6, 1)}, {}},
    {"state 05", "0D 05 00 09 00 00 00 00", {Event(0xDE, 9, 1)}, {}},
    {"effect", "00 00 01 01 05 00 00 00", {Event(0xDF, 5, 1)}, {}},
    {"effect out of range is passed on", "00 00 01 01 0F 00 00 00", {Event(0xDF, 0x0F, 1)}, {}},
    {"direction", "00 02 0C 01 00 00 00 00", {Event(0xDB, 1, 1)}, {}},
    {"brightness", "00 00 01 07 03 00 00 00", {Event(0xDC, 3, 1)}, {}},
    {"brightness in a state report", "0D 00 01 07 02 00 00 00", {Event(0xDC, 2, 1)}, {}},
    {"key pressed", "08 10 01 29 00 00 00 00", {Event(0x10, 0x29, 1)}, {}},
    {"key released", "08 10 00 29 00 00 00 00", {Event(0x10, 0x29, 0)}, {}},
    {"key report that also reads as brightness",
     "08 05 01 07 04 00 00 00",
     {Event(0xDC, 4, 1), Event(0x05, 0x07, 1)},
     {}},
    {"Fn key", "08 10 01 AC 00 00 00 00", {}, {}},
    {"device function: choose profile", "08 FE 04 03 00 00 00 00", {Event(0xFE, 3, 4)}, {}},
    {"toggle on", "08 FE 06 00 00 00 00 00", {}, {Toggle(1)}},
    {"toggle off", "08 FE 05 00 00 00 00 00", {}, {Toggle(0)}},
    {"status reply 1", "00 00 07 00 03 D6 01 00 00", {Status(1)}, {}},
    {"status reply 0 whatever byte 0", "5A 00 07 00 03 D6 00 00 00", {Status(0)}, {}},
    {"status reply 2 goes on to the key test", "00 00 07 00 03 D6 02 00 00", {}, {}},
    {"status reply 2 in a key report", "08 00 07 00 03 D6 02 00 00", {Event(0x00, 0x00, 0x07)}, {}},
    {"status reply with a non-zero byte 8", "00 00 07 00 03 D6 01 00 01", {}, {}},
    {"unknown report", "05 01 02 03 04 05 06 07", {}, {}},
    {"3-byte report", "0D 03 01", {Event(0xDA, 1, 1)}, {}},
    {"3-byte toggle", "08 FE 06", {}, {Toggle(1)}},
    {"1-byte key report", "08", {Event(0x00, 0x00, 0x00)}, {}},
    {"empty report", "", {}, {}},
    {"long report", "08 20 01 04 01 01 01 01 01 01 01 01 01 01 01 01", {Event(0x20, 0x04, 1)}, {}},
};

}  // namespace

class InputReports : public DriverTest {
protected:
    void SetUp() override {
        m_frame = std::make_unique<RecorderWindow>(FRAME_WINDOW_TITLE);
        m_page = std::make_unique<RecorderWindow>(FRAME_WINDOW_TITLE, m_frame->Handle());
        StartDriver(true, HID_WINDOW_TITLE);
        OpenAndSettle(5);
        ASSERT_EQ(FindSettingsPage(), m_page->Handle());
        ASSERT_EQ(FindWindowW(nullptr, HID_WINDOW_TITLE), m_owner->Handle());
    }
    void TearDown() override {
        m_driver.reset();
        m_page.reset();
        m_frame.reset();
    }
    std::unique_ptr<RecorderWindow> m_frame, m_page;
};

TEST_F(InputReports, EachReportPostsItsMessages) {
    for (const auto& c : kReports) {
        SCOPED_TRACE(c.name);
        Control(std::string("input 2 ") + c.report);
        EXPECT_EQ(m_owner->Take(), c.toService);
        EXPECT_EQ(m_page->Take(), c.toPage);
        EXPECT_TRUE(m_frame->Take().empty());
    }
}

TEST_F(InputReports, MissingWindowsAreSkipped) {
    m_driver->SetOwner(nullptr);
    m_page.reset();
    for (const char* report : {"0D 03 02", "08 10 01 29", "08 FE 06", "00 00 07 00 03 D6 01 00 00"})
        Control(std::string("input 3 ") + report);
    // Only the status reply, which finds the service window by its title.
    EXPECT_EQ(m_owner->Take(), std::vector<PostedMessage>{Status(1)});
    EXPECT_TRUE(m_frame->Take().empty());
}

// A message box of the frame's process may carry the frame's title and come
// first among the top-level windows: the page is still found inside the frame.
TEST_F(InputReports, ThePageIsFoundBesideAnotherWindowOfTheFramesTitle) {
    RecorderWindow sameTitle(FRAME_WINDOW_TITLE);
    ASSERT_EQ(FindWindowW(nullptr, FRAME_WINDOW_TITLE), sameTitle.Handle()) << "the newer window comes first";
    EXPECT_EQ(FindSettingsPage(), m_page->Handle());
    Control("input 2 08 FE 06 00 00 00 00 00");
    EXPECT_EQ(m_page->Take().size(), 1u) << "the toggle went elsewhere";
}
