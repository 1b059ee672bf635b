// A driver linked to the Wirebay stand-in, with a window that records what is
// posted to it, and a message pump that waits on the stand-in's log.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "USBDriver.h"
#include "WirebayLog.h"

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const PostedMessage& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};
std::ostream& operator<<(std::ostream& out, const PostedMessage& m);

// A top-level (or child) window that keeps every message above WM_USER.
class RecorderWindow {
public:
    explicit RecorderWindow(const wchar_t* title = L"", HWND parent = nullptr);
    ~RecorderWindow();
    HWND Handle() const { return m_wnd; }
    std::vector<PostedMessage> Take();

private:
    static LRESULT CALLBACK WndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_wnd = nullptr;
    std::vector<PostedMessage> m_messages;
};

class DriverTest : public ::testing::Test {
protected:
    // Starts the stand-in (plugged in or not), the owner window and the driver.
    void StartDriver(bool attached, const wchar_t* ownerTitle = L"");
    // Opens the link and waits until the driver lists the announced collections.
    void OpenAndSettle(size_t expectedCollections);
    // Carries out a control command and dispatches what it announced.
    void Control(const std::string& command);
    std::vector<testsupport::WirebayEntry> Writes() const;
    std::vector<DWORD> ListedUsages() const;
    std::wstring TestName() const;

    std::unique_ptr<testsupport::WirebaySession> m_wirebay;
    std::unique_ptr<RecorderWindow> m_owner;
    std::unique_ptr<CUSBDriver> m_driver;
};

// "0A 03 01" -> the 8-byte report, zero-padded.
std::vector<unsigned char> Report(const std::string& hex);
