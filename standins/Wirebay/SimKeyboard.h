// The simulated keyboard behind the stand-in's exports: five vendor
// collections, the filter, the notify window, the call log and the commands
// that the control file carries out. Every member is safe to call from any
// thread. What tests may rely on:
// - a collection is seen (announced, written, read, reporting) only while the
//   link is open, it is plugged in and the filter names it;
// - device ids carry the usage in their low 4 bits and a serial above it;
//   every attach, also of a plugged-in collection, gives a new id;
// - "remove" announces a removal whenever the filter names the usage, even
//   when it was not plugged in, so that a stray notice can be replayed;
// - a read fails at once unless it answers a firmware query (07 80) written
//   to usage 2 since the last read;
// - input reports go to the callback from the control thread, in a buffer of
//   exactly their length that ends at an inaccessible page;
// - the log is appended to, never truncated.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "WirebayApi.h"

namespace sim {

const DWORD kVendorId = 0x258A;
const DWORD kProductId = 0x0090;
const DWORD kUsagePage = 0xFF00;
const int kCollections = 5;  // usages 1..5
const DWORD kMaxInput = 64;

// Reads the environment (WIREBAY_LOG, WIREBAY_CTL, WIREBAY_ATTACHED) once,
// on the first call of any export.
void EnsureStarted();

// One line of the call log, stamped with the milliseconds since load.
void Log(const std::string& text);
std::string Hex(const BYTE* bytes, size_t count);

// The exports.
int Open(HWND notifyWnd, UINT notifyMsg);
void Close();
void SetFilter(const DWORD* filter);
void SetCallback(WirebayReportCallback callback);
int Write(DWORD deviceId, const BYTE* buffer, DWORD length);
int Read(DWORD deviceId, BYTE* buffer, DWORD length);

// The control commands.
void Attach(int usage);
void Remove(int usage);
void Input(int usage, const std::vector<BYTE>& report);
void SetFirmwareReply(const BYTE reply[8]);
void SetFailWrite(bool on);
void SetFailOpen(bool on);

// Starts the thread that follows the control file (ControlFile.cpp).
void StartControlThread(const std::wstring& path);

}  // namespace sim
