// Runs a default Apply and a reset Apply (three macro keys, effect 19) through
// the staged Linkward against the simulated keyboard, and prints, from the
// keyboard's log, the time from the first to the last report of each against
// the sum of the protocol's fixed waits between them.
//
//   linkbench.exe <staged Linkward folder> <scratch folder>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyFunctions.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"

namespace {

// Drives the staged Linkward through a control file and measures it from a log that the
// environment variables point at. ReadLog parses that log into Line records. WaitFor polls a
// predicate such as HasAck until it holds. wmain first attaches three usages, then for each run
// calls WriteSlot1, posts two messages to Linkward's hidden window, and waits for the completion
// notice. Measure then sums WaitAfter over the write ("W") rows logged after the run began and
// compares the sum with the elapsed time.
struct Line {
    unsigned long ms = 0;
    std::string kind;
    int usage = 0;
    std::vector<int> bytes;
    std::string text;
};

// Returns an empty vector when the log cannot be opened. The log is shared for writing, so it can
// be read while another process appends to it. Each row is split into ms, kind, then words: "u<n>"
// sets usage and two-character words are hex bytes, so "1500 W u3 0A 0F" gives ms 1500, kind W,
// usage 3 and bytes {0x0A, 0x0F}.
std::vector<Line> ReadLog(const std::wstring& path) {
    std::vector<Line> lines;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string text;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) text.append(chunk, got);
    CloseHandle(file);
    std::istringstream stream(text);
    std::string row;
    while (std::getline(stream, row)) {
        // getline leaves the CR of a CRLF row, which would otherwise break the suffix match in
        // HasAck.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        Line line;
        line.text = row;
        std::istringstream words(row);
        words >> line.ms >> line.kind;
        std::string word;
        while (words >> word) {
            if (word[0] == 'u') line.usage = atoi(word.c_str() + 1);
            else if (word.size() == 2) line.bytes.push_back((int)strtol(word.c_str(), nullptr, 16));
        }
        lines.push_back(line);
    }
    return lines;
}

// The subtraction is unsigned, so a GetTickCount wrap does not end the wait early; returns false
// once timeoutMs has passed.
bool WaitFor(bool (*condition)(const std::wstring&, size_t), const std::wstring& arg, size_t value, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition(arg, value)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// Matches only at the end of a row, so the acks are the log's numbered " ACK n" lines.
bool HasAck(const std::wstring& log, size_t number) {
    std::string wanted = " ACK " + std::to_string(number);
    for (const Line& l : ReadLog(log))
        if (l.text.size() >= wanted.size() && l.text.compare(l.text.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
    return false;
}

bool HasCount(const std::wstring& log, size_t lines) { return ReadLog(log).size() >= lines; }

// The wait the protocol prescribes after a report, given the report after it.
int WaitAfter(const Line& report, const Line* next) {
    // Every read row counts 20 ms.
    if (report.kind == "R") return 20;
    const std::vector<int>& b = report.bytes;
    if (b.size() < 2) return 0;
    // 60 ms, or 260 when the next report starts 0A 03.
    if (b[0] == 0x0B) return 60 + ((next && next->bytes[0] == 0x0A && next->bytes[1] == 0x03) ? 200 : 0);
    // 60 ms, plus 100 after the last of a run of consecutive 0C reports.
    if (b[0] == 0x0C) return 60 + ((next && next->bytes[0] != 0x0C) ? 100 : 0);
    if (b[0] != 0x0A) return 0;
    switch (b[1]) {
    case 0x0F: return 200;  // reset
    case 0x04:
    case 0x05: return 200;  // key-map and macro headers
    case 0x03: return 20;   // command 03
    case 0x0A: return 300;  // lighting, then the upload's own 100 ms
    case 0x0B: return 400;  // single colour, then 200 ms more
    case 0x0C: return 20;   // key colour
    }
    return 0;
}

struct Result {
    unsigned long wall;
    long waits;
    size_t reports;
};

// Only the W rows from index from onward are counted, and fewer than two give all zeros. No wait
// follows the last report, so it adds nothing. Example: 0A 0F at 1000 then 0A 03 at 1205 gives
// wall 205 and waits 200.
Result Measure(const std::vector<Line>& log, size_t from) {
    std::vector<Line> reports;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == "W") reports.push_back(log[i]);
    Result r{0, 0, reports.size()};
    if (reports.size() < 2) return r;
    r.wall = reports.back().ms - reports.front().ms;
    for (size_t i = 0; i + 1 < reports.size(); ++i) r.waits += WaitAfter(reports[i], &reports[i + 1]);
    return r;
}

// OPEN_ALWAYS with append access adds the line to the end, creating the file if needed.
void AppendLine(const std::wstring& path, const std::string& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              0, nullptr);
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(file);
}

// Always saves slot 1 as "Profile 1" and makes it the configured profile. With macros, buttons 10
// to 12 run macro "Bench". That macro has 20 events whose first byte alternates 0x80 and 0x00,
// with the third byte stepping every two events from 0x04.
void WriteSlot1(bool withMacros) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *data, TRUE);
    if (withMacros) {
        data->Lighting.byLightEffect = 19;
        for (int key = 0; key < 3; ++key) {
            data->ButtonSet[10 + key].bySelFunc = KEYCLASS_MACRO;
            data->ButtonSet[10 + key].byBtnFun = KEYFUNC_MACRO;
            wcscpy(data->ButtonSet[10 + key].MacroName, L"Bench");
        }
        std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO{});
        macro->Repeat = 2;
        for (int e = 0; e < 20; ++e) macro->Event[e] = {(BYTE)(e % 2 ? 0x00 : 0x80), 0x20, (BYTE)(0x04 + e / 2)};
        WriteMacroFile(*macro, L"Bench");
    }
    WriteProfileFile(*data, L"Profile 1", nullptr);
    std::wstring config = ConfigFilePath();
    WritePrivateProfileStringW(L"Setting", L"Profile", L"1", config.c_str());
    // All-null arguments flush the cached ini, so the value is on disk before Linkward is
    // messaged.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, config.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: linkbench <Linkward folder> <scratch folder>\n");
        return 2;
    }
    std::wstring stage = argv[1], scratch = argv[2];
    if (stage.back() != L'\\') stage += L'\\';
    if (scratch.back() != L'\\') scratch += L'\\';
    CreateDirectoryW(scratch.c_str(), nullptr);
    std::wstring log = scratch + L"wirebay.log", ctl = scratch + L"wirebay.ctl";
    // A fresh log makes the ack numbers and row counts start from zero; the control file is
    // truncated to empty.
    DeleteFileW(log.c_str());
    CloseHandle(CreateFileW(ctl.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // The child started below inherits these variables, since it gets a null environment.
    SetEnvironmentVariableW(L"WIREBAY_LOG", log.c_str());
    SetEnvironmentVariableW(L"WIREBAY_CTL", ctl.c_str());
    SetEnvironmentVariableW(L"WIREBAY_ATTACHED", L"0");
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));

    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    std::wstring exe = stage + L"Linkward.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, stage.c_str(), &si, &pi)) {
        fprintf(stderr, "cannot start %ls\n", exe.c_str());
        return 1;
    }
    HWND hid = nullptr;
    // Polls about 20 s for the hidden window.
    for (int i = 0; i < 2000 && !(hid = FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid")); ++i) Sleep(10);
    int exitCode = 1;
    if (hid) {
        size_t acks = 0;
        // Attach n is expected to produce ACK n, so acks counts 1, 2, 3.
        for (int usage : {2, 3, 4}) {
            AppendLine(ctl, "attach " + std::to_string(usage));
            WaitFor(HasAck, log, ++acks, 10000);
        }
        // Each attach runs a firmware query; the last one's read ends the plug-in.
        DWORD start = GetTickCount();
        for (;;) {
            int reads = 0;
            for (const Line& l : ReadLog(log)) reads += l.kind == "R";
            if (reads >= 3 || GetTickCount() - start > 30000) break;
            Sleep(20);
        }
        Sleep(200);
        struct Run {
            const char* name;
            bool macros;
            LPARAM reset;
        } runs[] = {
            {"default apply", false, 0},
            {"reset apply, 3 macro keys, effect 19", true, 1},
        };
        exitCode = 0;
        // Created on this thread, so PeekMessageW on it receives the notice posted to
        // "DLGLoading".
        HWND watcher =
            CreateWindowExW(0, L"STATIC", L"DLGLoading", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        for (const Run& run : runs) {
            WriteSlot1(run.macros);
            // Taken before posting, so Measure sees only this run's rows.
            size_t from = ReadLog(log).size();
            PostMessageW(hid, 0x670, 0, 0);
            PostMessageW(hid, 0x650, 1, run.reset);
            // Linkward tells "DLGLoading" when the upload is done.
            MSG msg;
            // Polls every 5 ms for up to 60 s. A timeout still measures whatever was logged.
            for (DWORD begun = GetTickCount(); GetTickCount() - begun < 60000; Sleep(5))
                if (PeekMessageW(&msg, watcher, 0x650, 0x650, PM_REMOVE)) break;
            Result r = Measure(ReadLog(log), from);
            // Example: wall 1010 against waits 1000 gives 1.0%, which sets exit code 3. Zero waits
            // give 0.
            double overhead = r.waits ? 100.0 * ((double)r.wall - r.waits) / r.waits : 0;
            printf("%-40s %3zu reports  %6lu ms first to last  %6ld ms fixed waits  overhead %.2f%%\n", run.name,
                   r.reports, r.wall, r.waits, overhead);
            if (overhead >= 1.0) exitCode = 3;
        }
        DestroyWindow(watcher);
    }
    if (hid) PostMessageW(hid, WM_CLOSE, 0, 0);
    // Linkward gets 30 s to exit after WM_CLOSE, then is terminated.
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return exitCode;
}
