// Starts a program and waits until its window is on the screen and painted:
// shown, the program idle (its paint messages handled), and the screen inside
// the window no longer one flat colour.
//   startwatch open <program> [arguments]
//       starts it once and leaves it running; fails when it does not show
//   startwatch bench <starts> <program> <yardstick>
//       starts each that many times in turn (after one start of each not
//       counted) and prints the medians and their ratio; the yardstick is
//       given the program's window size as its two arguments, and is also
//       timed with as many plain child windows as the program's window shows
//       (a third argument), which is what the window count alone costs, and
//       with as many owner-drawn push buttons ("buttons" after the count).
//       The program and the buttons are also timed until ready: shown, and
//       from then on, watched until 4 s after launch, answering every sent
//       WM_NULL within 20 ms; the ratio of those times is the last line.
//       With ORVEK_STARTUP_TRACE naming a file, the program's own start-up
//       marks are gathered from it too and printed as medians.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ScreenGrab.h"

namespace {

const DWORD kShowTimeoutMs = 60000;
const DWORD kExitTimeoutMs = 30000;
// Ready: every probe from the window's showing until this long after launch
// is answered within the limit.
const double kWatchSeconds = 4.0;
const double kAnswerLimitMs = 20.0;
const UINT kProbeTimeoutMs = 10000;

struct Started {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    double seconds = 0;        // launch to shown and painted
    double readySeconds = 0;   // launch to ready, when watched
    double longestWaitMs = 0;  // the longest a probe waited once the window showed
};

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

struct WindowSearch {
    DWORD processId;
    HWND best;
    LONG bestArea;
};

BOOL CALLBACK KeepLargestWindow(HWND window, LPARAM data) {
    WindowSearch& search = *(WindowSearch*)data;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    RECT r;
    if (owner != search.processId || !IsWindowVisible(window) || !GetWindowRect(window, &r)) return TRUE;
    LONG area = (r.right - r.left) * (r.bottom - r.top);
    if (area > search.bestArea) search.best = window, search.bestArea = area;
    return TRUE;
}

// The largest visible top-level window of the process.
HWND ShownWindow(DWORD processId) {
    WindowSearch search = {processId, nullptr, 0};
    EnumWindows(KeepLargestWindow, (LPARAM)&search);
    return search.best;
}

// True when the screen inside the rectangle holds more than one colour.
bool ScreenShowsPicture(const RECT& area) {
    DWORD* bits = nullptr;
    BITMAPINFOHEADER header = {};
    HBITMAP dib = GrabScreen(area, 32, (void**)&bits, &header);
    if (!dib) return false;
    bool picture = false;
    const size_t count = (size_t)header.biWidth * header.biHeight;
    for (size_t i = 1; i < count && !picture; ++i) picture = (bits[i] & 0xFFFFFF) != (bits[0] & 0xFFFFFF);
    DeleteObject(dib);
    return picture;
}

BOOL CALLBACK CountVisibleChild(HWND window, LPARAM count) {
    if (IsWindowVisible(window)) ++*(int*)count;
    return TRUE;
}

// The visible windows inside the window, at any depth.
int VisibleChildWindows(HWND window) {
    int count = 0;
    EnumChildWindows(window, CountVisibleChild, (LPARAM)&count);
    return count;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Sends WM_NULL and waits for the answer; how long that took, in ms.
double ProbeWaitMs(HWND window) {
    const double sent = Now();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kProbeTimeoutMs, &result);
    return (Now() - sent) * 1000.0;
}

// Starts the program and waits until its window is shown and painted; when
// watched, goes on probing it until kWatchSeconds after launch.
bool Start(const std::wstring& program, const std::wstring& arguments, Started& started, bool watch = false) {
    // The program's own folder is its working folder, as when started from Explorer.
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    const std::wstring commandLine = Quoted(program) + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    const double begin = Now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started.process)) {
        fwprintf(stderr, L"cannot start %ls (error %lu)\n", commandLine.c_str(), GetLastError());
        return false;
    }
    HWND probed = nullptr;
    const DWORD startTick = GetTickCount();
    while (GetTickCount() - startTick < kShowTimeoutMs) {
        if (WaitForSingleObject(started.process.hProcess, 0) == WAIT_OBJECT_0) break;
        HWND window = started.window ? started.window : ShownWindow(started.process.dwProcessId);
        if (watch && window && !probed) {
            probed = window;
            started.readySeconds = Now() - begin;
        }
        RECT area;
        if (!started.window && window && WaitForInputIdle(started.process.hProcess, 0) == 0 &&
            GetWindowRect(window, &area) && ScreenShowsPicture(area)) {
            started.window = window;
            started.seconds = Now() - begin;
        }
        if (probed) {
            const double waitMs = ProbeWaitMs(probed);
            started.longestWaitMs = std::max(started.longestWaitMs, waitMs);
            if (waitMs > kAnswerLimitMs) started.readySeconds = Now() - begin;
        }
        if (started.window && (!watch || Now() - begin >= kWatchSeconds)) return true;
        Sleep(probed ? 1 : 2);
    }
    fwprintf(stderr, L"%ls did not show a painted window\n", commandLine.c_str());
    return false;
}

void Close(Started& started) {
    if (started.window) PostMessageW(started.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.process.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(started.process.hProcess, 1);
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRow(const wchar_t* name, const std::vector<double>& times, const wchar_t* unit = L"s", int digits = 3) {
    wprintf(L"%-13ls median %.*f %ls  (", name, digits, Median(times), unit);
    for (size_t i = 0; i < times.size(); ++i) wprintf(L"%ls%.*f", i ? L" " : L"", digits, times[i]);
    wprintf(L")\n");
}

// The program's start-up marks ("<ms> <step>" lines), gathered per step in
// the order the steps first came.
class StartupTrace {
public:
    StartupTrace() {
        wchar_t path[MAX_PATH] = L"";
        DWORD length = GetEnvironmentVariableW(L"ORVEK_STARTUP_TRACE", path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) m_path = path;
    }
    bool On() const { return !m_path.empty(); }
    void Forget() const {
        if (On()) DeleteFileW(m_path.c_str());
    }
    void Gather() {
        FILE* file = On() ? _wfopen(m_path.c_str(), L"r") : nullptr;
        if (!file) return;
        double ms = 0;
        char step[200];
        while (fscanf(file, "%lf %199[^\n]", &ms, step) == 2) {
            if (!m_times.count(step)) m_order.push_back(step);
            m_times[step].push_back(ms);
        }
        fclose(file);
        Forget();
    }
    void Print() const {
        if (m_order.empty()) return;
        wprintf(L"Shellward's start-up steps, ms from process creation (medians):\n");
        for (const std::string& step : m_order) wprintf(L"  %8.1f  %hs\n", Median(m_times.at(step)), step.c_str());
    }

private:
    std::wstring m_path;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<double>> m_times;
};

int Bench(int starts, const std::wstring& program, const std::wstring& yardstick) {
    StartupTrace trace;
    // One start of each first: files cached, the window size and its number
    // of child windows known.
    Started first;
    if (!Start(program, L"", first)) return 1;
    RECT frame;
    GetWindowRect(first.window, &frame);
    const int children = VisibleChildWindows(first.window);
    Close(first);
    trace.Forget();
    const std::wstring size =
        L" " + std::to_wstring(frame.right - frame.left) + L" " + std::to_wstring(frame.bottom - frame.top);
    const std::wstring withChildren = size + L" " + std::to_wstring(children);
    const std::wstring withButtons = withChildren + L" buttons";
    for (const std::wstring* arguments : {&size, &withChildren, &withButtons}) {
        Started warm;
        if (!Start(yardstick, *arguments, warm)) return 1;
        Close(warm);
    }

    std::vector<double> programTimes, yardstickTimes, childrenTimes, buttonsTimes;
    std::vector<double> programReady, buttonsReady, programLongestWait;
    for (int i = 0; i < starts; ++i) {
        struct {
            const std::wstring& program;
            const std::wstring& arguments;
            std::vector<double>& times;
            std::vector<double>* ready;
            std::vector<double>* longestWait;
        } const turns[] = {{yardstick, size, yardstickTimes, nullptr, nullptr},
                           {yardstick, withChildren, childrenTimes, nullptr, nullptr},
                           {yardstick, withButtons, buttonsTimes, &buttonsReady, nullptr},
                           {program, std::wstring(), programTimes, &programReady, &programLongestWait}};
        for (const auto& turn : turns) {
            Started run;
            if (!Start(turn.program, turn.arguments, run, turn.ready != nullptr)) return 1;
            Close(run);
            turn.times.push_back(run.seconds);
            if (turn.ready) turn.ready->push_back(run.readySeconds);
            if (turn.longestWait) turn.longestWait->push_back(run.longestWaitMs);
            if (&turn.program == &program) trace.Gather();
        }
    }
    const std::wstring childrenName = L"+" + std::to_wstring(children) + L" plain";
    const std::wstring buttonsName = L"+" + std::to_wstring(children) + L" buttons";
    wprintf(L"from start until the window is shown and painted, %d starts each:\n", starts);
    PrintRow(L"one window", yardstickTimes);
    PrintRow(childrenName.c_str(), childrenTimes);
    PrintRow(buttonsName.c_str(), buttonsTimes);
    PrintRow(L"Shellward", programTimes);
    wprintf(L"the one window with Shellward's %d child windows, plain: ratio %.2f\n", children,
            Median(childrenTimes) / Median(yardstickTimes));
    wprintf(L"Shellward / one window: ratio %.2f\n", Median(programTimes) / Median(yardstickTimes));
    trace.Print();
    wprintf(L"from start until ready (shown, then every sent WM_NULL answered within %.0f ms until %.0f s after "
            L"start):\n",
            kAnswerLimitMs, kWatchSeconds);
    PrintRow(buttonsName.c_str(), buttonsReady);
    PrintRow(L"Shellward", programReady);
    wprintf(L"Shellward's longest wait for an answer once shown (target at most 100 ms):\n");
    PrintRow(L"Shellward", programLongestWait, L"ms", 1);
    wprintf(L"ratio %.2f (Shellward / %d owner-drawn buttons, ready; target at most 2.0)\n",
            Median(programReady) / Median(buttonsReady), children);
    fflush(stdout);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"open" && argc > 2) {
        std::wstring arguments;
        for (int i = 3; i < argc; ++i) arguments += L" " + Quoted(argv[i]);
        Started started;
        if (!Start(argv[2], arguments, started)) return 1;
        wprintf(L"shown and painted after %.2f s\n", started.seconds);
        CloseHandle(started.process.hThread);
        CloseHandle(started.process.hProcess);
        return 0;
    }
    if (mode == L"bench" && argc == 5 && _wtoi(argv[2]) >= 1) return Bench(_wtoi(argv[2]), argv[3], argv[4]);
    fwprintf(stderr, L"usage: startwatch open <program> [arguments]\n"
                     L"       startwatch bench <starts> <program> <yardstick>\n");
    return 2;
}
