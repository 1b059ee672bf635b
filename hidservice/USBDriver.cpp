/*
 * Keeps the list of keyboard HID collections that the transport library announces to a hidden
 * window, and finds a collection's id by its usage on the vendor page. The constructor creates the
 * window and publishes the driver in g_pUSBDriver, which ReportCallback reads, possibly on a
 * library thread. Attach and removal notices update the list, set m_bOpen and post
 * WM_DEVICE_PLUG_CHANGED to the owner. CloseLink must run before the global is cleared, as the
 * destructor does.
 */
#include "USBDriver.h"

#include "Messages.h"
#include "Module.h"
#include "StringFormat.h"
#include "WirebayApi.h"

// Atomic because ReportCallback may read it on a library thread while the window's thread sets or
// clears it.
std::atomic<CUSBDriver*> g_pUSBDriver{nullptr};

namespace {

const wchar_t kDriverWindowClass[] = L"OrvekUSBDriver";
const UINT kSettleTimerMs = 1000;

// The keyboard and its five vendor collections; the rest of the table stays 0.
const DWORD kDeviceFilter[WIREBAY_FILTER_VALUES] = {0x258A,
                                                    0x0090,
                                                    5,
                                                    1,
                                                    CUSBDriver::kUsagePage,
                                                    2,
                                                    CUSBDriver::kUsagePage,
                                                    3,
                                                    CUSBDriver::kUsagePage,
                                                    4,
                                                    CUSBDriver::kUsagePage,
                                                    5,
                                                    CUSBDriver::kUsagePage};
// Passed by CloseLink so that the library stops reporting anything.
const DWORD kNoFilter[WIREBAY_FILTER_VALUES] = {};

// Usage sits in the high 16 bits, so a dwUsage of 0x00020000 gives 2.
DWORD UsageOf(const _DEVICE_STATE& device) { return device.dwUsage >> 16; }
DWORD UsagePageOf(const _DEVICE_STATE& device) { return device.dwUsagePage & 0xFFFF; }

}  // namespace

CUSBDriver::CUSBDriver() {
    // A class of its own with default attributes; our procedure takes over at creation.
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = GetModuleInstance();
    wc.lpszClassName = kDriverWindowClass;
    RegisterClassW(&wc);  // fails harmlessly when a second driver registers it again
    CreateEx(0, kDriverWindowClass, L"", WS_POPUP, 1, 1, 1, 1, nullptr, nullptr);
    // Last, once the window exists, so a report reaching the callback finds a driver that has its
    // window.
    g_pUSBDriver = this;
}

CUSBDriver::~CUSBDriver() {
    CloseLink();
    // Only after the callback is cleared, so that no report reaches a driver being destroyed.
    CUSBDriver* self = this;
    // Clears the global only while it still names this driver, so a driver registered later is not
    // cut off.
    g_pUSBDriver.compare_exchange_strong(self, nullptr);
    m_devices.clear();
    DestroyWindow();  // while our handlers exist
}

BEGIN_MESSAGE_MAP(CUSBDriver, CWnd)
    ON_MESSAGE(WM_TIMER, &CUSBDriver::OnTimer)
    ON_MESSAGE(WM_HID_NOTIFY, &CUSBDriver::OnHidNotifyMessage)
END_MESSAGE_MAP()

LRESULT CUSBDriver::OnHidNotifyMessage(WPARAM kind, LPARAM notice) {
    // The payload arrives as a pointer in LPARAM and is read during this call only; other kinds go
    // to default handling.
    if (kind != 1 || !notice) return Default();
    OnHidNotify(*(const _DEVICE_STATE*)notice);
    return 0;
}

LRESULT CUSBDriver::OnTimer(WPARAM id, LPARAM) {
    if (id != kSettleTimer) return Default();
    // The settle timer runs once: its tick only stops it.
    KillTimer(kSettleTimer);
    return 0;
}

BOOL CUSBDriver::OpenDevice() {
    // A link left open is closed first so that Open is not called twice.
    if (m_bOpen) WirebayClose(0);
    // Filter and callback go in before Open, so the first notices and reports are already filtered
    // and delivered.
    WirebaySetFilter(kDeviceFilter, 0);
    WirebaySetCallback(ReportCallback, 0);
    m_bOpen = WirebayOpen(m_hWnd, WM_HID_NOTIFY, 0) ? TRUE : FALSE;
    return m_bOpen;
}

void CUSBDriver::CloseLink() {
    // Callback first, so no report is delivered while the filter and link are torn down.
    WirebaySetCallback(nullptr, 0);
    WirebaySetFilter(kNoFilter, 0);
    WirebayClose(0);
}

BOOL CUSBDriver::ReopenDevice() {
    CloseLink();
    // Cleared so that OpenDevice does not close the link a second time.
    m_bOpen = FALSE;
    return OpenDevice();
}

void CUSBDriver::OnHidNotify(const _DEVICE_STATE& notice) {
    DWORD deviceId = notice.dwDeviceID & 0xFFFF;
    DWORD usage = UsageOf(notice);
    DWORD usagePage = UsagePageOf(notice);
    if (notice.dwEvent == 1) {
        OutputDebugStringW(
            FormatText(L"MONITOROPEN:dwDeviceID=%x,usage:0x%x,uagePage:0x%x\n", deviceId, usage, usagePage).c_str());
        // A collection is matched by usage and page, not by id; a re-announced one is replaced in
        // place, with no post and no timer.
        for (auto& device : m_devices) {
            if (UsageOf(device) == usage && UsagePageOf(device) == usagePage) {
                device = notice;  // the same collection under a new id
                return;
            }
        }
        // Each new collection posts its own plug notice, so five attaching collections post five
        // notices; SetTimer on the same id restarts the one-second timer.
        m_devices.push_back(notice);
        m_bOpen = TRUE;
        PostToOwner(WM_DEVICE_PLUG_CHANGED, 0, 1);
        SetTimer(kSettleTimer, kSettleTimerMs);
    } else if (notice.dwEvent == 0) {
        OutputDebugStringW(
            FormatText(L"MONITORCLOSE:dwDeviceID=%x,usage:0x%x,uagePage:0x%x\n", deviceId, usage, usagePage).c_str());
        bool wasEmpty = m_devices.empty();
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            // Only the first entry with that low 16-bit id is removed.
            if ((it->dwDeviceID & 0xFFFF) == deviceId) {
                m_devices.erase(it);
                break;
            }
        }
        // With two collections listed, removing one posts nothing; removing the last posts
        // unplugged, and clearing m_bOpen makes the next send reopen through EnsureOpen.
        if (wasEmpty || (m_devices.empty() && m_bOpen)) {
            m_bOpen = FALSE;
            KillTimer(kSettleTimer);
            PostToOwner(WM_DEVICE_PLUG_CHANGED, 0, 0);
        }
    }
}

void CUSBDriver::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND owner = m_owner;
    // With no owner set, the notice is dropped.
    if (owner) ::PostMessageW(owner, message, wParam, lParam);
}

bool CUSBDriver::FindDeviceId(DWORD usage, DWORD* deviceId) const {
    for (const auto& device : m_devices) {
        if (UsageOf(device) == usage && UsagePageOf(device) == kUsagePage) {
            *deviceId = device.dwDeviceID & 0xFFFF;
            return true;
        }
    }
    return false;
}

DWORD CUSBDriver::GetDeviceIdByUsage(DWORD usage) const {
    DWORD deviceId = 0;
    // An id of 0 and no match look the same here.
    return FindDeviceId(usage, &deviceId) ? deviceId : 0;
}

void __stdcall CUSBDriver::ReportCallback(DWORD deviceId, BYTE* buffer, DWORD length) {
    // Read once; a report that arrives while no driver is published is dropped.
    CUSBDriver* driver = g_pUSBDriver;
    if (driver) driver->OnInputReport(buffer, deviceId, length);
}
