/*
 * Helpers for the test programs that find the staged installation and scratch folders, read and
 * write whole files, build BMP pictures, hold files open or read-only for a test's length, poll or
 * pump messages until a condition holds, and start child programs. Folder paths from the run's
 * environment come as Unix paths and are turned into Wine's Z: drive paths, all with a trailing
 * backslash so callers append names directly. The file helpers report failure as an empty result
 * or false rather than throwing, and the RAII classes undo their effect in their destructors.
 */
#include "TestSupport.h"

#include <shlobj.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace testsupport {

static std::wstring EnvValue(const wchar_t* name) {
    // GetEnvironmentVariableW returns the needed size when the buffer is too small, so n at or
    // past the buffer's length means too long and gives empty, just as an unset variable does.
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return (n > 0 && n < MAX_PATH * 2) ? std::wstring(buffer) : std::wstring();
}

static std::wstring WithSlash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return path;
}

std::wstring DataFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return WithSlash(appData) + L"Orvek RT-P52 Keyboard\\";
}

// ctest passes Unix paths; Wine maps them through drive Z:.
static std::wstring FromUnixPath(const std::wstring& unix) {
    // "/tmp/stage" becomes "Z:\tmp\stage\".
    std::wstring path = L"Z:" + unix;
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return WithSlash(path);
}

std::wstring StageDir() {
    std::wstring unix = EnvValue(L"ORVEK_STAGE_DIR");
    // Without the variable the staged tree is taken as a sibling of the test program's own folder.
    if (unix.empty()) return OwnFolder() + L"..\\stage\\";
    return FromUnixPath(unix);
}

std::wstring StageLinkwardDir() { return StageDir() + L"Linkward\\"; }
std::wstring StageShellwardDir() { return StageDir() + L"Shellward\\"; }
std::wstring StageDeviceDir() { return StageDir() + L"Devices\\RT-P52\\"; }

std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string StagedStringsSection(const std::wstring& languageFile, const std::string& section) {
    const std::vector<unsigned char> bytes = ReadFileBytes(StageDeviceDir() + languageFile);
    // Staged as UTF-16LE with a byte-order mark.
    if (bytes.size() < 2) return std::string();
    // The first two bytes are the byte-order mark; an odd trailing byte is dropped by the
    // division.
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
    const std::string utf8 = Utf8(text);
    const size_t begin = utf8.find("<" + section + ">"), end = utf8.find("</" + section + ">");
    if (begin == std::string::npos || end == std::string::npos) return std::string();
    // The length runs through the closing tag, which is section.size() + 3 characters: for section
    // "A" with "</A>" found at 10, the substring ends after index 13.
    return utf8.substr(begin, end + section.size() + 3 - begin);
}

std::wstring ScratchFolder(const std::wstring& name) {
    // Under the test's own profile: Wine's temp folder is shared by every
    // test of the prefix, whichever Wine user runs it.
    wchar_t local[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
    std::wstring folder = WithSlash(local) + L"Temp\\orvek-" + name + L"\\";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // Empty whatever an earlier run left in it.
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // Only files are deleted; subfolders left by an earlier run stay in place.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    return folder;
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((WithSlash(folder) + L"*").c_str(), &found);
    // A missing folder gives an empty list, the same as an empty folder.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    // Sorted so tests can compare listings without depending on the order FindNextFileW returns.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring SmallVolumeFolder(const std::wstring& name) {
    std::wstring unix = EnvValue(L"ORVEK_SMALL_VOLUME");
    if (unix.empty()) return std::wstring();
    std::wstring volume = FromUnixPath(unix);
    // Without the mount the folder lies on the build's own, large disk.
    ULARGE_INTEGER available{}, total{}, free{};
    // A volume over 1 MiB is taken for the build's own disk, so the caller gets empty and can skip
    // its test.
    if (!GetDiskFreeSpaceExW(volume.c_str(), &available, &total, &free) || total.QuadPart > 1024 * 1024)
        return std::wstring();
    std::wstring folder = volume + name + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& entry : FolderEntries(folder)) {
        // A read-only entry cannot be deleted until its attribute is cleared.
        SetFileAttributesW((folder + entry).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder + entry).c_str());
    }
    // Empty unless every entry was removed, for example when a subfolder is left behind.
    return FolderEntries(folder).empty() ? folder : std::wstring();
}

std::wstring ReadOnlyVolumeFolder() {
    const std::wstring unix = EnvValue(L"ORVEK_READ_ONLY_VOLUME");
    if (unix.empty()) return std::wstring();
    const std::wstring volume = FromUnixPath(unix);
    // The "ready" file is the mount's marker; without it the volume counts as not mounted.
    return FileExists(volume + L"ready") ? volume : std::wstring();
}

std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    DWORD size = GetFileSize(h, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size) ReadFile(h, bytes.data(), size, &read, nullptr);
    // Trims to what ReadFile actually returned; an unopened file and an empty file both give no
    // bytes.
    bytes.resize(read);
    CloseHandle(h);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::vector<unsigned char>& bytes) {
    // CREATE_ALWAYS truncates an existing file; no sharing while it is written.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // An empty vector writes nothing and still succeeds, since written stays 0.
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

bool WriteBmpFile(const std::wstring& path, int width, int height, const std::function<COLORREF(int x, int y)>& pixel) {
    // Rows are padded to four bytes: width 5 gives 15 bytes, rounded up to 16.
    int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = stride * height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<unsigned char> bytes(file.bfSize);
    memcpy(bytes.data(), &file, sizeof(file));
    memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y) {
        // The file is bottom-up, so y 0 lands in the last stored row.
        unsigned char* row = bytes.data() + file.bfOffBits + (size_t)(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            COLORREF colour = pixel(x, y);
            // Pixels are stored blue, green, red.
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    return WriteFileBytes(path, bytes);
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HeldFile::HeldFile(const std::wstring& path, DWORD sharing)
    : m_file(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}

HeldFile::~HeldFile() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

ReadOnlyFile::ReadOnlyFile(const std::wstring& path)
    : m_path(path), m_ok(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0) {}

// Runs whether or not the constructor succeeded, and leaves the file NORMAL rather than restoring
// its earlier attributes.
ReadOnlyFile::~ReadOnlyFile() { SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_NORMAL); }

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // The unsigned subtraction stays right across a GetTickCount wrap; one more check after
        // the time-out catches a condition that became true during the last sleep.
        if (GetTickCount() - start >= timeoutMs) return condition();
        Sleep(pollMs);
    }
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (condition()) return true;
        // Unlike WaitFor, no final check is made after the time-out.
        if (GetTickCount() - start >= timeoutMs) return false;
        // Wake at once when a message arrives, else poll again shortly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

ChildProcess::~ChildProcess() {
    if (m_info.hProcess) {
        // A process still running when the object goes out of scope is ended so it cannot outlive
        // the test.
        if (Running()) Terminate();
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
}

bool ChildProcess::Start(const std::wstring& exePath, const std::wstring& arguments,
                         const std::vector<std::pair<std::wstring, std::wstring>>& env) {
    std::wstring commandLine = L"\"" + exePath + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;

    // The child sees this process's environment with the given values replaced.
    std::map<std::wstring, std::wstring> values;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (wchar_t* p = block; *p; p += wcslen(p) + 1) {
            std::wstring entry(p);
            // Searching from index 1 keeps entries whose names begin with '=' whole up to their
            // second '='.
            size_t eq = entry.find(L'=', 1);
            if (eq != std::wstring::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsW(block);
    }
    // The caller's values replace inherited ones of the same name; the map keeps names unique and
    // sorted.
    for (auto& kv : env) values[kv.first] = kv.second;
    std::wstring envBlock;
    for (auto& kv : values) envBlock += kv.first + L"=" + kv.second + L'\0';
    // Each entry ends in a null and the block ends in one more.
    envBlock += L'\0';

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    std::wstring folder = exePath.substr(0, exePath.find_last_of(L"\\/") + 1);
    auto create = [&] {
        // CreateProcessW may write into the command line, hence the mutable buffer; the child
        // starts in its own executable's folder.
        return CreateProcessW(exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                              &envBlock[0], folder.empty() ? nullptr : folder.c_str(), &si, &m_info) != FALSE;
    };
    if (create()) return true;
    // Say why, so a failed start is never a silent one, and try once more:
    // Wine has been seen to refuse a start while its prefix was settling.
    fwprintf(stderr, L"cannot start %ls (error %lu); trying again\n", exePath.c_str(), GetLastError());
    Sleep(200);
    return create();
}

long ChildProcess::Wait(DWORD timeoutMs) {
    // -1 covers both a process never started and one still running after the time-out.
    if (!m_info.hProcess) return -1;
    if (WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return (long)code;
}

bool ChildProcess::Running() const {
    // False when never started or already ended.
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

void ChildProcess::Terminate() {
    if (m_info.hProcess) {
        TerminateProcess(m_info.hProcess, 1);
        // Waits up to five seconds so the process has ended before handles are closed or files
        // reused.
        WaitForSingleObject(m_info.hProcess, 5000);
    }
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    // The trailing backslash is kept so callers can append names directly.
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

}  // namespace testsupport
