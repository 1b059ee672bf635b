// Helpers shared by the test programs: folders, files, processes and waiting.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The text in UTF-8.
std::string Utf8(const std::wstring& text);

// %APPDATA%\Orvek RT-P52 Keyboard\ (with the trailing backslash); empty for each test.
std::wstring DataFolder();
// The staged installation (build\stage\) and its parts, with trailing backslashes.
std::wstring StageDir();
std::wstring StageLinkwardDir();
std::wstring StageShellwardDir();
std::wstring StageDeviceDir();
// A section of a staged language document ("Strings.xml" of the device
// folder, or "Skins\\Languages\\JP\\Strings.xml"), as UTF-8 XML
// ("<WARN_STRING>...</WARN_STRING>"), for a fixture's own document; empty
// when it is not there.
std::string StagedStringsSection(const std::wstring& languageFile, const std::string& section);
// A fresh empty scratch folder of this test's own, under its per-user profile.
std::wstring ScratchFolder(const std::wstring& name);

// The names in a folder (files and folders, "." and ".." left out), sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);
// A fresh empty folder of this name on the small volume (64 KiB) that the
// test run mounts where the machine allows (tests/support/small-volume.sh);
// empty when there is none.
std::wstring SmallVolumeFolder(const std::wstring& name);
// The volume the test run mounts where the machine allows it
// (tests/support/read-only-volume.sh): a folder mounted read-only,
// "read-only\", and a folder whose "Profile 1.profile" is itself a read-only
// mount, "mounted\", each holding that profile. Ends in a backslash; empty
// when the volume is not mounted.
std::wstring ReadOnlyVolumeFolder();

std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::vector<unsigned char>& bytes);
// A 24-bit BMP file drawn pixel by pixel.
bool WriteBmpFile(const std::wstring& path, int width, int height, const std::function<COLORREF(int x, int y)>& pixel);
bool FileExists(const std::wstring& path);

// Another program holding a file open for reading with the given sharing (a
// reader of the store shares read, write and delete; 0 lets nobody else in).
class HeldFile {
public:
    HeldFile(const std::wstring& path, DWORD sharing);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Open() const { return m_file != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_file;
};

// A file marked read-only for the length of a test.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::wstring& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::wstring m_path;
    bool m_ok;
};

// How long a program is given to start (to show its window) or to end by
// itself. A machine busy with other work can take many times the usual
// seconds, and a wait that ends with the event costs nothing when things
// work: a slow machine gives a slow pass, not a failure.
const DWORD kProgramStartMs = 60000;

// Polls until the condition holds or the time runs out; returns the last result.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 10);

// Dispatches every message waiting for this thread's windows.
void PumpMessages();
// WaitFor, dispatching this thread's messages between the checks.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);

// A started program; the destructor ends it if it still runs.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Start(const std::wstring& exePath, const std::wstring& arguments = L"",
               const std::vector<std::pair<std::wstring, std::wstring>>& env = {});
    // Waits for the process to end; returns its exit code, or -1 on time-out.
    long Wait(DWORD timeoutMs);
    bool Running() const;
    void Terminate();
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info{};
};

// The path of the running test program's own folder, with trailing backslash.
std::wstring OwnFolder();

}  // namespace testsupport
