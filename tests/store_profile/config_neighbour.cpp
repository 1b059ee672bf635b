// Another program beside the store, playing what backup, sync and other
// tools do to config.ini while the store works on it:
//   config_neighbour hold <path> <held ms> <free ms> <stop event>
//     opens the file with no sharing for <held ms>, lets it go for <free ms>,
//     again and again until the event is set;
//   config_neighbour read <path> <result file> <stop event>
//     reads it in a loop, whole and through the platform's INI reader, until
//     the event is set, then writes "<reads> <empty or missing> <defaults>".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool Stopped(HANDLE stop) { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }

int Hold(const wchar_t* path, DWORD held, DWORD free, HANDLE stop) {
    while (!Stopped(stop)) {
        HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        Sleep(held);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        Sleep(free);
    }
    return 0;
}

int Read(const wchar_t* path, const wchar_t* result, HANDLE stop) {
    long reads = 0, empty = 0, defaults = 0;
    while (!Stopped(stop)) {
        // A plain reader that shares reading and writing, as most tools do.
        HANDLE file =
            CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_NOT_FOUND) ++empty;
        } else {
            LARGE_INTEGER size = {};
            if (GetFileSizeEx(file, &size) && size.QuadPart == 0) ++empty;
            CloseHandle(file);
        }
        if (GetPrivateProfileIntW(L"Setting", L"Language", -1, path) == -1) ++defaults;
        ++reads;
    }
    FILE* out = _wfopen(result, L"w");
    if (!out) return 1;
    fprintf(out, "%ld %ld %ld\n", reads, empty, defaults);
    fclose(out);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    printf("config neighbour\n");
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"hold" && argc == 6) {
        HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[5]);
        return stop ? Hold(argv[2], wcstoul(argv[3], nullptr, 10), wcstoul(argv[4], nullptr, 10), stop) : 3;
    }
    if (mode == L"read" && argc == 5) {
        HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, argv[4]);
        return stop ? Read(argv[2], argv[3], stop) : 3;
    }
    return 2;
}
