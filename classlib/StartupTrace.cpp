/*
 * Appends timing marks to the file named by an environment variable; the settings are read once,
 * into a function-local static, on the first StartupMark call. Each mark's time is the process's
 * age at that first call plus the performance-counter time elapsed since then.
 */
#include "StartupTrace.h"

#include <windows.h>

#include <cstdio>

namespace {

struct TraceClock {
    bool on = false;
    wchar_t path[MAX_PATH] = {};
    double launchMs = 0;  // process creation to the first mark
    LARGE_INTEGER first = {};
    LARGE_INTEGER frequency = {};
};

ULONGLONG Ticks(const FILETIME& time) { return ((ULONGLONG)time.dwHighDateTime << 32) | time.dwLowDateTime; }

TraceClock& Clock() {
    static TraceClock clock = [] {
        TraceClock made;
        DWORD length = GetEnvironmentVariableW(L"ORVEK_STARTUP_TRACE", made.path, MAX_PATH);
        // Zero means the variable is unset; MAX_PATH or more means the buffer was too small.
        // Either way tracing stays off.
        made.on = length > 0 && length < MAX_PATH;
        if (!made.on) return made;
        FILETIME created, exited, kernel, user, now;
        GetSystemTimeAsFileTime(&now);
        QueryPerformanceCounter(&made.first);
        QueryPerformanceFrequency(&made.frequency);
        // FILETIME counts 100-nanosecond units, so dividing by 10000 gives milliseconds; if
        // GetProcessTimes fails the offset stays 0.
        if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
            made.launchMs = (double)(Ticks(now) - Ticks(created)) / 10000.0;
        return made;
    }();
    return clock;
}

}  // namespace

void StartupMark(const char* step) {
    TraceClock& clock = Clock();
    if (!clock.on) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    double ms = clock.launchMs + (double)(now.QuadPart - clock.first.QuadPart) * 1000.0 / clock.frequency.QuadPart;
    if (FILE* file = _wfopen(clock.path, L"a")) {
        fprintf(file, "%8.1f %s\n", ms, step);
        fclose(file);
    }
}
