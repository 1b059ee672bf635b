#include "SimKeyboard.h"

#include <cstring>

namespace sim {
namespace {

struct Collection {
    bool present = false;
    DWORD deviceId = 0;  // the id of its latest attach; kept after removal
};

// The four values posted with each announcement; the library keeps them
// alive after the post, so they come from a ring that is reused only much later.
struct Announcement {
    DWORD dwEvent, dwDeviceID, dwUsage, dwUsagePage;
};
const int kRingSize = 4096;

SRWLOCK g_stateLock = SRWLOCK_INIT;
SRWLOCK g_callbackLock = SRWLOCK_INIT;  // held while a report is delivered
SRWLOCK g_logLock = SRWLOCK_INIT;

Collection g_collections[kCollections + 1];  // index = usage
DWORD g_filter[WIREBAY_FILTER_VALUES] = {};
bool g_open = false;
HWND g_notifyWnd = nullptr;
UINT g_notifyMsg = 0;
bool g_failWrite = false;
bool g_failOpen = false;
bool g_replyPending = false;
BYTE g_firmwareReply[8] = {0x07, 0x80, 0x01, 0x05, 0, 0, 0, 0};  // version 1.5
DWORD g_nextSerial = 1;
Announcement g_ring[kRingSize];
int g_ringNext = 0;
WirebayReportCallback g_callback = nullptr;

HANDLE g_logFile = INVALID_HANDLE_VALUE;
LARGE_INTEGER g_loadTime, g_frequency;

struct LoadTime {
    LoadTime() {
        QueryPerformanceFrequency(&g_frequency);
        QueryPerformanceCounter(&g_loadTime);
    }
} g_loadTimeInit;

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return (n > 0 && n < MAX_PATH * 2) ? std::wstring(value) : std::wstring();
}

BOOL CALLBACK StartOnce(PINIT_ONCE, PVOID, PVOID*) {
    std::wstring logPath = Env(L"WIREBAY_LOG");
    if (!logPath.empty())
        g_logFile =
            CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool attached = Env(L"WIREBAY_ATTACHED") != L"0";
    for (int usage = 1; usage <= kCollections; ++usage) {
        g_collections[usage].present = attached;
        g_collections[usage].deviceId = (g_nextSerial++ << 4) | (DWORD)usage;
    }
    std::wstring controlPath = Env(L"WIREBAY_CTL");
    if (!controlPath.empty()) StartControlThread(controlPath);
    return TRUE;
}

bool IsUsage(int usage) { return usage >= 1 && usage <= kCollections; }

// Only the low bits name the usage; the rest is a serial per attach.
int UsageOfId(DWORD deviceId) {
    int usage = (int)(deviceId & 0xF);
    return IsUsage(usage) ? usage : 0;
}

bool MatchesFilter(int usage) {
    if (g_filter[0] != kVendorId || g_filter[1] != kProductId) return false;
    DWORD pairs = g_filter[2] < 10 ? g_filter[2] : 10;
    for (DWORD i = 0; i < pairs; ++i)
        if (g_filter[3 + 2 * i] == (DWORD)usage && g_filter[4 + 2 * i] == kUsagePage) return true;
    return false;
}

// Seen by the host: the link is open, the collection is plugged in and watched.
bool Visible(int usage) { return g_open && IsUsage(usage) && g_collections[usage].present && MatchesFilter(usage); }

bool IsCurrentId(DWORD deviceId) {
    int usage = UsageOfId(deviceId);
    return usage && Visible(usage) && g_collections[usage].deviceId == deviceId;
}

// Caller holds the state lock.
void Announce(DWORD event, int usage) {
    Announcement& a = g_ring[g_ringNext];
    g_ringNext = (g_ringNext + 1) % kRingSize;
    a.dwEvent = event;
    a.dwDeviceID = g_collections[usage].deviceId;
    a.dwUsage = (DWORD)usage << 16;
    a.dwUsagePage = kUsagePage;
    PostMessageW(g_notifyWnd, g_notifyMsg, 1, (LPARAM)&a);
    Log((event ? "ATTACH u" : "REMOVE u") + std::to_string(usage));
}

class StateLock {
public:
    StateLock() { AcquireSRWLockExclusive(&g_stateLock); }
    ~StateLock() { ReleaseSRWLockExclusive(&g_stateLock); }
};

std::string HexValue(DWORD value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return text;
}

// A copy of the report at the very end of a page followed by an inaccessible
// page, so that a host reading past the length faults instead of reading junk.
class GuardedBuffer {
public:
    explicit GuardedBuffer(const std::vector<BYTE>& bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_page = info.dwPageSize;
        m_base = (BYTE*)VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!m_base) return;
        DWORD old;
        VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
        m_data = m_base + m_page - bytes.size();
        if (!bytes.empty()) memcpy(m_data, bytes.data(), bytes.size());
    }
    ~GuardedBuffer() {
        if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
    }
    BYTE* Data() const { return m_data; }

private:
    DWORD m_page = 0;
    BYTE* m_base = nullptr;
    BYTE* m_data = nullptr;
};

}  // namespace

void EnsureStarted() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(&once, StartOnce, nullptr, nullptr);
}

std::string Hex(const BYTE* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

void Log(const std::string& text) {
    if (g_logFile == INVALID_HANDLE_VALUE) return;
    AcquireSRWLockExclusive(&g_logLock);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    long long ms = (now.QuadPart - g_loadTime.QuadPart) * 1000 / g_frequency.QuadPart;
    std::string line = std::to_string(ms) + " " + text + "\n";
    DWORD written = 0;
    WriteFile(g_logFile, line.data(), (DWORD)line.size(), &written, nullptr);
    ReleaseSRWLockExclusive(&g_logLock);
}

int Open(HWND notifyWnd, UINT notifyMsg) {
    StateLock lock;
    if (g_failOpen) {
        Log("OPEN FAIL");
        return 0;
    }
    g_open = true;
    g_notifyWnd = notifyWnd;
    g_notifyMsg = notifyMsg;
    Log("OPEN");
    for (int usage = 1; usage <= kCollections; ++usage)
        if (Visible(usage)) Announce(1, usage);
    return 1;
}

void Close() {
    StateLock lock;
    g_open = false;
    g_notifyWnd = nullptr;
    g_replyPending = false;
    Log("CLOSE");
}

void SetFilter(const DWORD* filter) {
    StateLock lock;
    std::string text = "FILTER";
    for (int i = 0; i < WIREBAY_FILTER_VALUES; ++i) {
        g_filter[i] = filter ? filter[i] : 0;
        text += " " + HexValue(g_filter[i]);
    }
    Log(text);
}

void SetCallback(WirebayReportCallback callback) {
    // Waits for a report being delivered: after a clear, no call is under way.
    AcquireSRWLockExclusive(&g_callbackLock);
    g_callback = callback;
    ReleaseSRWLockExclusive(&g_callbackLock);
    Log(callback ? "CALLBACK SET" : "CALLBACK NULL");
}

int Write(DWORD deviceId, const BYTE* buffer, DWORD length) {
    StateLock lock;
    bool ok = !g_failWrite && buffer && length == 8 && IsCurrentId(deviceId);
    if (ok && UsageOfId(deviceId) == 2 && buffer[0] == 0x07 && buffer[1] == 0x80) g_replyPending = true;
    DWORD shown = buffer ? (length < kMaxInput ? length : kMaxInput) : 0;
    Log("W u" + std::to_string(UsageOfId(deviceId)) + " " + Hex(buffer, shown) + (ok ? "" : " FAIL"));
    return ok ? 1 : 0;
}

int Read(DWORD deviceId, BYTE* buffer, DWORD length) {
    StateLock lock;
    bool ok = buffer && length == 8 && IsCurrentId(deviceId) && UsageOfId(deviceId) == 2 && g_replyPending;
    if (buffer) {
        if (ok) memcpy(buffer, g_firmwareReply, 8);
        else memset(buffer, 0, length);
    }
    if (ok) g_replyPending = false;
    DWORD shown = buffer ? (length < kMaxInput ? length : kMaxInput) : 0;
    Log("R u" + std::to_string(UsageOfId(deviceId)) + " " + Hex(buffer, shown) + (ok ? "" : " FAIL"));
    return ok ? 1 : 0;
}

void Attach(int usage) {
    StateLock lock;
    if (!IsUsage(usage)) return;
    // Attaching a present collection re-enumerates it under a new id.
    g_collections[usage].present = true;
    g_collections[usage].deviceId = (g_nextSerial++ << 4) | (DWORD)usage;
    if (Visible(usage)) Announce(1, usage);
}

void Remove(int usage) {
    StateLock lock;
    if (!IsUsage(usage)) return;
    g_collections[usage].present = false;
    // Announced even when it was not plugged in, so that a stray notice can be replayed.
    if (g_open && MatchesFilter(usage)) Announce(0, usage);
}

void Input(int usage, const std::vector<BYTE>& report) {
    DWORD deviceId = 0;
    {
        StateLock lock;
        if (!Visible(usage)) return;
        deviceId = g_collections[usage].deviceId;
    }
    AcquireSRWLockExclusive(&g_callbackLock);
    if (g_callback) {
        GuardedBuffer buffer(report);
        if (buffer.Data()) {
            g_callback(deviceId, buffer.Data(), (DWORD)report.size());
            Log("INPUT u" + std::to_string(usage) + (report.empty() ? "" : " ") + Hex(report.data(), report.size()));
        }
    }
    ReleaseSRWLockExclusive(&g_callbackLock);
}

void SetFirmwareReply(const BYTE reply[8]) {
    StateLock lock;
    memcpy(g_firmwareReply, reply, 8);
}

void SetFailWrite(bool on) {
    StateLock lock;
    g_failWrite = on;
}
void SetFailOpen(bool on) {
    StateLock lock;
    g_failOpen = on;
}

}  // namespace sim
