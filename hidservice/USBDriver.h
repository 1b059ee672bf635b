// Linkward's link to the keyboard through the transport library: the list of
// attached HID collections, the channel lookup, the output-report senders and
// the input-report decoder. A hidden window, so that the library can notify it.
#pragma once
#include <windows.h>

#include <atomic>
#include <list>

#include "DeviceReports.h"
#include "PendingReports.h"
#include "ProfileRecords.h"
#include "Wnd.h"

// One attached collection, laid out as the library's notification payload.
struct _DEVICE_STATE {
    DWORD dwEvent;      // 1 attached, 0 removed
    DWORD dwDeviceID;   // only the low 16 bits are compared and passed on
    DWORD dwUsage;      // usage in the high 16 bits
    DWORD dwUsagePage;  // usage page in the low 16 bits
};

class CUSBDriver : public CWnd {
public:
    static const UINT_PTR kSettleTimer = 65537;
    static const DWORD kUsagePage = 0xFF00;

    CUSBDriver();
    ~CUSBDriver() override;

    // The window that receives WM_DEVICE_PLUG_CHANGED and WM_DEVICE_EVENT.
    void SetOwner(HWND owner) { m_owner = owner; }

    // The window kept painted during the reports' waits (the loading bar), or null.
    void SetPaintedWhileWaiting(HWND window) { m_paintedWhileWaiting = window; }
    // One of the keyboard's fixed waits; none once an upload has stopped.
    void Wait(DWORD ms) const;

    // An upload of one slot's settings, from BeginUpload to EndUpload: it
    // stops before its next report once the keyboard has reported another
    // profile that the window has not handled yet. EndUpload tells whether
    // every report of it reached the keyboard, and if not, why.
    enum UploadEnd { UPLOAD_WHOLE, UPLOAD_STOPPED, UPLOAD_UNREACHED };
    void BeginUpload(int slot);
    UploadEnd EndUpload();
    bool UploadStopped() const { return m_bUploadStopped; }
    // Every report of the upload so far reached the keyboard.
    bool UploadWholeSoFar() const { return !m_bUploadStopped && !m_bUploadIncomplete; }
    // What the keyboard reported and the window has not handled yet.
    const CPendingReports& PendingReports() const { return m_pending; }
    // The window takes a WM_DEVICE_EVENT of these values from its queue.
    void NoteEventHandled(BYTE code, BYTE subCode, BYTE value);
    // Something of the upload under way did not reach the keyboard; 1.
    int NoteNotSent();

    BOOL OpenDevice();
    // Callback cleared, filter cleared, link closed: shut-down and reopen.
    void CloseLink();
    // WM_DEVICE_REOPEN: close, count the link as closed, open again.
    BOOL ReopenDevice();
    BOOL IsOpen() const { return m_bOpen; }
    int GetCommandDelay() const { return m_nCommandDelay; }

    // Low 16 bits of the id of the first listed collection with this usage on
    // the vendor page; 0 when none is listed.
    DWORD GetDeviceIdByUsage(DWORD usage) const;
    // The same lookup, telling "not listed" apart from an id of 0.
    bool FindDeviceId(DWORD usage, DWORD* deviceId) const;
    const std::list<_DEVICE_STATE>& GetDeviceList() const { return m_devices; }

    // Output reports; each returns 0 on success and 1 on failure.
    int ReadFirmwareVersion(BYTE* major, BYTE* minor);
    int SendCmd03();
    int SendReset();
    int SendLighting(tagLIGHT_SETTING lighting);
    int SendSingleColor(COLORREF color, BYTE slot);
    int SendKeyColor(COLORREF color, BYTE slot, BYTE matrixIndex);
    int SendKeyMap(KeyMapTable keyMap);
    int SendMacro(MacroBlock block, BYTE matrixIndex);
    // The 137 key-colour reports of colour set 0 (CHidWnd::UploadKeyColors).
    int UploadKeyColors(const tagPROFILE_DATA& data, BYTE slot);

    // Registered with the library; may run on a thread of the library's.
    static void __stdcall ReportCallback(DWORD deviceId, BYTE* buffer, DWORD length);
    // Decodes one input report into posted messages; changes no state.
    void OnInputReport(const BYTE* buffer, DWORD deviceId, DWORD length);
    void PostDeviceEvent(BYTE eventCode, BYTE value, BYTE subCode);

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnTimer(WPARAM id, LPARAM);
    // WM_HID_NOTIFY: the library's notice of a collection come or gone.
    LRESULT OnHidNotifyMessage(WPARAM kind, LPARAM notice);

private:
    void OnHidNotify(const _DEVICE_STATE& notice);
    void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool EnsureOpen();
    // Writes one report to the collection of that usage; false when it is
    // not listed (nothing is written) or the write failed.
    bool WriteReport(DWORD usage, const BYTE report[8]);
    bool ReadReport(DWORD usage, BYTE report[8]);
    // The header on the command channel, then 6 payload bytes per data report.
    int SendBulk(const BYTE header[8], DWORD dataUsage, BYTE dataKind, const BYTE* payload, int reports);

    std::list<_DEVICE_STATE> m_devices;
    int m_nCommandDelay = 20;
    BOOL m_bOpen = FALSE;
    HWND m_paintedWhileWaiting = nullptr;
    std::atomic<HWND> m_owner{nullptr};
    CPendingReports m_pending;
    int m_uploadSlot = -1;  // the slot of the upload under way; -1 none
    bool m_bUploadStopped = false;
    bool m_bUploadIncomplete = false;
};

// The one driver of the process; the report callback reaches it through this.
extern std::atomic<CUSBDriver*> g_pUSBDriver;
