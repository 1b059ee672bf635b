// Times one save of a profile file against a plain write of the same bytes,
// the two taking turns so that both meet the same disk and cache; prints the
// medians and, on the last line, their ratio.
//
//   savebench.exe <scratch folder, ending in a backslash> [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllOrNothingWrite.h"
#include "BenchClock.h"
#include "DataFolder.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"

namespace {

// Milliseconds.
double Timed(const std::function<bool()>& work) {
    const double start = Seconds();
    if (!work()) {
        fprintf(stderr, "a timed write failed (error %lu)\n", GetLastError());
        exit(1);
    }
    return (Seconds() - start) * 1000.0;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// The bytes written over the file in place; flushed to the disk too when asked,
// as a save flushes its new file.
bool PlainWrite(const std::wstring& path, const std::string& bytes, bool flush) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && (!flush || FlushFileBuffers(file));
    CloseHandle(file);
    return whole;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: savebench.exe <scratch folder\\> [runs]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 300;
    SetDataFolder(folder);
    CreateDirectoryW((folder + L"Profiles").c_str(), nullptr);
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    SetProfileDefaults(1, *data, TRUE);
    if (!WriteProfileFile(*data, L"Profile 1", nullptr)) return 1;

    const std::wstring saved = ProfileFilePath(L"Profile 1"), plain = folder + L"Profiles\\plain.profile";
    std::vector<double> saves, changes, plainWrites, flushedWrites;
    for (int run = 0; run < runs; ++run) {
        data->Lighting.byLightEffect = BYTE(run % 20);
        saves.push_back(Timed([&] { return WriteProfileFile(*data, L"Profile 1", nullptr) != FALSE; }));
        changes.push_back(Timed([&] {
            BOOL writeFailed = FALSE;
            const StoreReadResult read = ChangeProfileFile(
                L"Profile 1", 1,
                [&](tagPROFILE_DATA& file, StoreReadResult) {
                    file.Lighting.byLightBright = BYTE(run % 5);
                    return true;
                },
                &writeFailed);
            return read == STORE_READ && !writeFailed;
        }));
        std::string bytes;
        if (!ReadWholeFile(saved, bytes)) return 1;
        plainWrites.push_back(Timed([&] { return PlainWrite(plain, bytes, false); }));
        flushedWrites.push_back(Timed([&] { return PlainWrite(plain, bytes, true); }));
    }
    const double save = Median(saves), change = Median(changes), write = Median(plainWrites);
    std::string bytes;
    ReadWholeFile(saved, bytes);
    printf("runs: %d, profile file of %lu bytes\n", runs, (unsigned long)bytes.size());
    printf("profile save (WriteProfileFile), median:    %8.3f ms\n", save);
    printf("profile change (ChangeProfileFile), median: %8.3f ms\n", change);
    printf("plain write and flush, median:              %8.3f ms\n", Median(flushedWrites));
    printf("plain write of the same bytes, median:      %8.3f ms\n", write);
    printf("ratio save/plain write: %.1f\n", save / write);
    return 0;
}
