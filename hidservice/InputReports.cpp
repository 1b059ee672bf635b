// Decodes the keyboard's input reports into posted messages. Runs on the
// transport library's thread: it reads only the report, the owner window and
// windows found by title, and changes nothing but the note of what it posted.
#include <cstring>

#include "DeviceEvents.h"
#include "DeviceReports.h"
#include "Messages.h"
#include "StringFormat.h"
#include "USBDriver.h"
#include "WindowLookup.h"

namespace {

const BYTE kKeyReport = 0x08;
const BYTE kStateReport = 0x0D;
const BYTE kDeviceFunction = 0xFE;
const int kDecodedBytes = 9;

void PostIfFound(HWND window, UINT message, WPARAM wParam) {
    if (window) PostMessageW(window, message, wParam, 0);
}

// 00 07 00 03 D6 x 00 00 in bytes 1..8; byte 0 does not matter.
bool IsStatusReply(const BYTE* b) {
    static const BYTE before[5] = {0x00, 0x07, 0x00, 0x03, 0xD6};
    return memcmp(b + 1, before, 5) == 0 && b[7] == 0 && b[8] == 0;
}

}  // namespace

void CUSBDriver::PostDeviceEvent(BYTE eventCode, BYTE value, BYTE subCode) {
    // Noted before it is posted, so that the window never handles an event
    // its upload could not have seen coming.
    CPendingReports::Kind kind;
    BYTE noted;
    const bool pending = CPendingReports::KindOf(eventCode, subCode, value, kind, noted);
    if (pending) m_pending.Reported(kind, noted);
    HWND owner = m_owner;
    const bool posted = owner && ::PostMessageW(owner, WM_DEVICE_EVENT, value, ((LPARAM)subCode << 16) | eventCode);
    if (pending && !posted) m_pending.Withdrawn(kind);
}

void CUSBDriver::OnInputReport(const BYTE* buffer, DWORD deviceId, DWORD length) {
    // A short report reads as padded with zeros.
    BYTE b[kDecodedBytes] = {};
    if (buffer) memcpy(b, buffer, length < (DWORD)kDecodedBytes ? length : kDecodedBytes);
    OutputDebugStringW(
        FormatText(L"ID:0x%x,pBuffer=0x%x , Length=0x%x\n", deviceId, (unsigned)(UINT_PTR)buffer, length).c_str());
    OutputDebugStringW(
        FormatText(L"%02x %02x %02x %02x %02x %02x %02x %02x\n", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7])
            .c_str());

    if (IsStatusReply(b)) {
        if (b[6] == 1 || b[6] == 0) {
            PostIfFound(::FindWindowW(nullptr, HID_WINDOW_TITLE), WM_DEVICE_STATUS_REPLY, b[6]);
            return;
        }
    } else if (b[0] == kStateReport && b[1] == 0x03) {
        PostDeviceEvent(DEVICE_EVENT_PROFILE, b[2], 1);
    } else if (b[0] == kStateReport && b[1] == 0x05) {
        PostDeviceEvent(DEVICE_EVENT_STATE_05, b[3], 1);
    } else if (b[2] == 1 && b[3] == 1) {
        PostDeviceEvent(DEVICE_EVENT_EFFECT, b[4], 1);
    } else if (b[1] == 2 && b[2] == 0x0C) {
        PostDeviceEvent(DEVICE_EVENT_DIRECTION, b[3], 1);
    } else if (b[2] == 1 && b[3] == 7) {
        PostDeviceEvent(DEVICE_EVENT_BRIGHTNESS, b[4], 1);
    }

    if (b[0] != kKeyReport || b[3] == DEVICE_CODE_FN) return;
    if (b[1] == kDeviceFunction && (b[2] == 6 || b[2] == 5)) {
        PostIfFound(FindSettingsPage(), WM_DEVICE_TOGGLE_CHANGED, b[2] == 6 ? 1 : 0);
        return;
    }
    PostDeviceEvent(b[1], b[3], b[2]);
}
