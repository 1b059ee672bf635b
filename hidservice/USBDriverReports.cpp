// The output reports, each with its channel and the keyboard's fixed waits.
// A report is only ever written to a listed collection; any failed write
// makes the sender return 1.
#include <cstring>

#include "KeyCodes.h"
#include "PaintingWait.h"
#include "USBDriver.h"
#include "WirebayApi.h"

namespace {

// Usages on the vendor page; FindDeviceId turns each into the collection's id.
const DWORD kCommandChannel = 2;
const DWORD kKeyMapChannel = 3;
const DWORD kMacroChannel = 4;

const DWORD kFirmwareSettleMs = 3000;
const DWORD kCommandWaitMs = 200;
const DWORD kDataWaitMs = 60;
// An 8-byte report less its two leading bytes, the data kind and the report number.
const int kPayloadPerReport = 6;

const BYTE kKeyMapData = 0x0B;
const BYTE kMacroData = 0x0C;

// Effects whose colour preset goes to the keyboard; every other sends preset 7.
bool EffectTakesColorType(BYTE effect) {
    // For example, effect 3 sends 7 whatever byLightColorType holds.
    switch (effect) {
    case 1:
    case 2:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: return true;
    default: return false;
    }
}

// Maps success to the senders' 0 and failure to their 1.
int Result(bool ok) { return ok ? 0 : 1; }

}  // namespace

void CUSBDriver::Wait(DWORD ms) const {
    // Once an upload has stopped, the rest of its reports fail at once instead of waiting.
    if (!m_bUploadStopped) WaitPainting(ms, m_paintedWhileWaiting);
}

void CUSBDriver::BeginUpload(int slot) {
    m_uploadSlot = slot;
    m_bUploadStopped = false;
    m_bUploadIncomplete = false;
}

CUSBDriver::UploadEnd CUSBDriver::EndUpload() {
    // A report the keyboard's choice stopped was never tried.
    const UploadEnd end = m_bUploadStopped ? UPLOAD_STOPPED : m_bUploadIncomplete ? UPLOAD_UNREACHED : UPLOAD_WHOLE;
    // With no slot set, WriteReport skips the profile check for reports outside an upload.
    m_uploadSlot = -1;
    m_bUploadStopped = false;
    m_bUploadIncomplete = false;
    return end;
}

void CUSBDriver::NoteEventHandled(BYTE code, BYTE subCode, BYTE value) {
    CPendingReports::Kind kind;
    BYTE noted;
    // Codes KindOf does not recognise leave the pending reports unchanged.
    if (CPendingReports::KindOf(code, subCode, value, kind, noted)) m_pending.Handled(kind);
}

int CUSBDriver::NoteNotSent() {
    m_bUploadIncomplete = true;
    // Returns 1, so a sender can return this call as its failure.
    return 1;
}

bool CUSBDriver::EnsureOpen() {
    // An unplug clears m_bOpen, so the next sender tries to open again; a failed open counts as
    // not sent.
    if (m_bOpen || OpenDevice()) return true;
    NoteNotSent();
    return false;
}

bool CUSBDriver::WriteReport(DWORD usage, const BYTE report[8]) {
    // Every report of an upload is for the profile the keyboard is on.
    if (m_uploadSlot >= 0 && !m_bUploadStopped && m_pending.OtherProfilePending(m_uploadSlot)) m_bUploadStopped = true;
    DWORD deviceId;
    if (m_bUploadStopped || !FindDeviceId(usage, &deviceId)) {
        NoteNotSent();
        return false;
    }
    BYTE buffer[8];
    // Copied because WirebayWrite takes a writable buffer.
    memcpy(buffer, report, 8);
    if (WirebayWrite(deviceId, buffer, 8, 0) != 0) return true;
    NoteNotSent();
    return false;
}

bool CUSBDriver::ReadReport(DWORD usage, BYTE report[8]) {
    DWORD deviceId;
    if (!FindDeviceId(usage, &deviceId)) return false;
    // A failed read does not mark the upload incomplete.
    return WirebayRead(deviceId, report, 8, 0) != 0;
}

int CUSBDriver::ReadFirmwareVersion(BYTE* major, BYTE* minor) {
    *major = *minor = 0;
    if (!EnsureOpen()) return 1;
    Wait(kFirmwareSettleMs);
    BYTE buffer[8] = {0x07, 0x80};
    bool written = WriteReport(kCommandChannel, buffer);
    Wait(m_nCommandDelay);
    // The reply overwrites the request buffer; both results are checked only after all the waits
    // have passed.
    bool read = ReadReport(kCommandChannel, buffer);
    Wait(m_nCommandDelay);
    if (!written || !read) return 1;
    *major = buffer[2];
    *minor = buffer[3];
    return 0;
}

int CUSBDriver::SendCmd03() {
    // This sender does not try to open the link, so with no listed command channel it returns 1.
    const BYTE report[8] = {0x0A, 0x03, 0x01};
    bool ok = WriteReport(kCommandChannel, report);
    Wait(m_nCommandDelay);
    return Result(ok);
}

int CUSBDriver::SendReset() {
    if (!EnsureOpen()) return 1;
    const BYTE report[8] = {0x0A, 0x0F};
    bool ok = WriteReport(kCommandChannel, report);
    Wait(kCommandWaitMs);
    return Result(ok);
}

int CUSBDriver::SendLighting(tagLIGHT_SETTING lighting) {
    if (!EnsureOpen()) return 1;
    BYTE effect = lighting.byLightEffect;
    const BYTE report[8] = {0x0A,
                            0x0A,
                            effect,
                            lighting.byLightBright,
                            lighting.byLightSpeed,
                            (BYTE)(EffectTakesColorType(effect) ? lighting.byLightColorType : 7)};
    bool ok = WriteReport(kCommandChannel, report);
    Wait(kCommandWaitMs);
    return Result(ok);
}

int CUSBDriver::SendSingleColor(COLORREF color, BYTE slot) {
    if (!EnsureOpen()) return 1;
    const BYTE report[8] = {0x0A, 0x0B, slot, 0x04, GetRValue(color), GetGValue(color), GetBValue(color)};
    bool ok = WriteReport(kCommandChannel, report);
    Wait(kCommandWaitMs);
    return Result(ok);
}

int CUSBDriver::SendKeyColor(COLORREF color, BYTE slot, BYTE matrixIndex) {
    if (!EnsureOpen()) return 1;
    const BYTE report[8] = {0x0A, 0x0C, slot, matrixIndex, GetRValue(color), GetGValue(color), GetBValue(color)};
    bool ok = WriteReport(kCommandChannel, report);
    // The short command delay (20 ms by default), not the 200 ms wait of the other command
    // senders.
    Wait(m_nCommandDelay);
    return Result(ok);
}

int CUSBDriver::UploadKeyColors(const tagPROFILE_DATA& data, BYTE slot) {
    DWORD deviceId;
    if (!EnsureOpen()) return 1;
    // Checked once up front, so a missing channel fails the whole upload without sending any
    // report.
    if (!FindDeviceId(kCommandChannel, &deviceId)) return NoteNotSent();
    const COLORREF* colors = data.ColorSet[0].Color;
    bool ok = true;
    // Slot 110 sits at position 0, which the column-0 pass below sends black.
    for (int slotIndex = 0; slotIndex < PROFILE_KEY_COUNT; ++slotIndex) {
        int position = KeyMatrixIndex(slotIndex);
        // The call comes before && ok, so every report is still tried after a failure, and one
        // failure makes the result 1.
        if (position != 0) ok = SendKeyColor(colors[slotIndex], slot, (BYTE)position) == 0 && ok;
    }
    for (BYTE position : g_ColumnZeroPositions) ok = SendKeyColor(0, slot, position) == 0 && ok;
    for (BYTE position : g_FreePositions) ok = SendKeyColor(0, slot, position) == 0 && ok;
    return Result(ok);
}

int CUSBDriver::SendBulk(const BYTE header[8], DWORD dataUsage, BYTE dataKind, const BYTE* payload, int reports) {
    DWORD deviceId;
    if (!EnsureOpen()) return 1;
    // The data channel is checked before the header goes out, so a missing data channel sends
    // nothing.
    if (!FindDeviceId(dataUsage, &deviceId)) return NoteNotSent();
    // A transfer whose header the keyboard did not take goes no further.
    if (!WriteReport(kCommandChannel, header)) return 1;
    Wait(kCommandWaitMs);
    bool ok = true;
    for (int n = 1; n <= reports; ++n) {
        BYTE report[8] = {dataKind, (BYTE)n};
        // Report n carries payload bytes 6(n-1) to 6n-1: report 2 sends bytes 6 to 11 after
        // {dataKind, 2}, so payload must hold 6 times reports bytes.
        memcpy(report + 2, payload + kPayloadPerReport * (n - 1), kPayloadPerReport);
        ok = WriteReport(dataUsage, report) && ok;
        Wait(kDataWaitMs);
    }
    return Result(ok);
}

int CUSBDriver::SendKeyMap(KeyMapTable keyMap) {
    const BYTE header[8] = {0x0A, 0x04, 0x01};
    return SendBulk(header, kKeyMapChannel, kKeyMapData, keyMap.byCode, KEY_MAP_DATA_REPORTS);
}

int CUSBDriver::SendMacro(MacroBlock block, BYTE matrixIndex) {
    // The header carries matrixIndex plus one, so index 0 is sent as 1.
    const BYTE header[8] = {0x0A, 0x05, 0x01, (BYTE)(matrixIndex + 1), 0x01};
    return SendBulk(header, kMacroChannel, kMacroData, block.byData, MACRO_DATA_REPORTS);
}
