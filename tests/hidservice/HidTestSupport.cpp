/*
 * Provides shared helpers for the HID driver tests: a window class that records every message at
 * or above WM_USER, and a gtest fixture that builds a Wirebay session, an owner window and a
 * CUSBDriver, in that order. StartDriver must run first, because the other fixture helpers use the
 * session and driver it creates.
 */
#include "HidTestSupport.h"

#include <map>
#include <ostream>

#include "StringFormat.h"
#include "TestSupport.h"
#include "WirebayApi.h"

using namespace testsupport;

std::ostream& operator<<(std::ostream& out, const PostedMessage& m) {
    return out << std::hex << "{0x" << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}" << std::dec;
}

namespace {
const wchar_t kRecorderClass[] = L"HidTestRecorder";
}

RecorderWindow::RecorderWindow(const wchar_t* title, HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kRecorderClass;
    // Every RecorderWindow registers the same class, so later registrations fail because the class
    // already exists, and creation uses the first registration.
    RegisterClassW(&wc);
    // Passing this as the creation parameter lets WndProc find the object from WM_NCCREATE on.
    m_wnd = CreateWindowExW(0, kRecorderClass, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                            wc.hInstance, this);
}

RecorderWindow::~RecorderWindow() {
    if (m_wnd) DestroyWindow(m_wnd);
}

// Swapping empties the recorder, so each call returns only what arrived since the previous call.
std::vector<PostedMessage> RecorderWindow::Take() {
    std::vector<PostedMessage> taken;
    taken.swap(m_messages);
    return taken;
}

LRESULT CALLBACK RecorderWindow::WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_NCCREATE find no pointer in GWLP_USERDATA and go to DefWindowProcW
    // unrecorded.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(wnd, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTW*)lParam)->lpCreateParams);
    auto* self = (RecorderWindow*)GetWindowLongPtrW(wnd, GWLP_USERDATA);
    if (self && message >= WM_USER) {
        self->m_messages.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

std::wstring DriverTest::TestName() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets a session named like "InputReports-EachReportPostsItsMessages", so logs of
    // different tests stay apart; the narrow-to-wide copy is per character and suits ASCII names.
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    return std::wstring(name.begin(), name.end());
}

void DriverTest::StartDriver(bool attached, const wchar_t* ownerTitle) {
    m_wirebay = std::make_unique<WirebaySession>(TestName(), attached);
    m_wirebay->ExportToThisProcess();
    WirebayClose(0);  // the stand-in reads the environment on its first call
    m_owner = std::make_unique<RecorderWindow>(ownerTitle);
    m_driver = std::make_unique<CUSBDriver>();
    ASSERT_NE(m_driver->GetSafeHwnd(), nullptr);
    m_driver->SetOwner(m_owner->Handle());
}

void DriverTest::OpenAndSettle(size_t expectedCollections) {
    ASSERT_TRUE(m_driver->OpenDevice());
    ASSERT_TRUE(PumpUntil([&] { return m_driver->GetDeviceList().size() == expectedCollections; }));
    // Discards what the owner received while the device opened, so tests see only their own
    // messages.
    m_owner->Take();
}

void DriverTest::Control(const std::string& command) {
    ASSERT_TRUE(m_wirebay->Command(command)) << command;
    // Dispatches whatever the command made the library post before the caller inspects recorders.
    PumpMessages();
}

std::vector<WirebayEntry> DriverTest::Writes() const { return EntriesOfKind(m_wirebay->Log(), "W"); }

std::vector<DWORD> DriverTest::ListedUsages() const {
    std::vector<DWORD> usages;
    // Only the upper 16 bits of dwUsage are kept, so 0x00020000 lists as 2.
    for (const auto& device : m_driver->GetDeviceList()) usages.push_back(device.dwUsage >> 16);
    return usages;
}

std::vector<unsigned char> Report(const std::string& hex) {
    std::vector<unsigned char> bytes = HexBytes(hex);
    // Shorter input is zero-padded to 8 bytes and longer input is cut to 8.
    bytes.resize(8, 0);
    return bytes;
}
