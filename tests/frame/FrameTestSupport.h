// Shared by the frame's tests: the installation's registry keys, each
// device's plug state, fixture pictures and documents, and a Shellward run
// from its own scratch folder beside a logging stand-in of the settings library.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace frametest {

// Removes HKLM\Software\Orvek RT-P52 Keyboard and its HKCU twin, whole.
void ClearProductKeys();
// HKLM\...\<key> with Path (and Name); returns false when it cannot be written.
bool AddDevice(const std::wstring& key, const std::wstring& path);
bool SetDeviceValue(const std::wstring& key, const wchar_t* name, const std::wstring& value);
// %APPDATA%\Ardeen\<key>\config.ini [Setting] Plug.
void WritePlugState(const std::wstring& key, int plug);
void RemovePlugState(const std::wstring& key);
// HKCU\Software\Orvek RT-P52 Keyboard, created.
bool CreateUserKey();
bool UserKeyExists();
void SetExitDeviceName(const std::wstring& name);
// Empty when the value (or the key) is missing.
std::wstring ReadExitDeviceName();
// HKCU\...\<key> value DevicePlug.
void SetDevicePlug(const std::wstring& key, DWORD value);

// A 24-bit BMP; `white` says which pixels are white, the rest are dark grey.
bool WriteBmp(const std::wstring& path, int width, int height, bool (*white)(int x, int y));
bool WriteUtf8(const std::wstring& path, const std::string& text);
std::string Narrow(const std::wstring& text);
// "0x1f": how the stand-in writes numbers.
std::string Hex(unsigned long long value);

// The built stand-ins of the settings library, each a Setting.dll in its own folder.
enum class FakeLibrary { Full, ExitMarker, OnlyInitial };
std::wstring FakeLibraryPath(FakeLibrary kind);
// Copies that Setting.dll into the folder (created with its parents).
bool InstallFakeLibrary(FakeLibrary kind, const std::wstring& folder);

// FrameButtons.xml text: each warning layout key at its own place, so that a
// button's rectangle names its key.
extern const char FRAME_BUTTONS[];
// The layout key a child of the warning dialog sits at, "?" for none.
std::wstring WarningKeyOf(HWND button);
HWND WarningButton(HWND dialog, const wchar_t* key);

// FrameSkins.xml text: the mask image under skins\, and the DEBUG section when asked.
std::string FrameSkins(bool debug, const std::string& debugName = "");

class ShellwardRun {
public:
    // The program is copied into `folder` (ending in a backslash), which must exist.
    explicit ShellwardRun(const std::wstring& folder);
    std::wstring Folder() const { return m_folder; }
    std::wstring LogPath() const { return m_folder + L"calls.log"; }

    bool Start(const std::vector<std::pair<std::wstring, std::wstring>>& env = {});
    // The process's top-level window titled "Orvek RT-P52 Keyboard", once it is up.
    HWND WaitForFrame(DWORD timeoutMs = testsupport::kProgramStartMs);
    // A top-level window of this process with the title.
    HWND FindOwnWindow(const wchar_t* title) const;
    long WaitForExit(DWORD timeoutMs) { return m_process.Wait(timeoutMs); }
    bool Running() const { return m_process.Running(); }
    DWORD Id() const { return m_process.Id(); }

    // The stand-in's log lines written by this process, without the process id.
    std::vector<std::string> Lines() const;
    bool HasLine(const std::string& line) const;
    bool WaitForLine(const std::string& line, DWORD timeoutMs = 10000) const;
    // Posts a message the stand-in logs as ProcessFunction and waits for it:
    // everything posted before has been handled then.
    bool Sync(DWORD timeoutMs = 10000);

private:
    std::wstring m_folder;
    testsupport::ChildProcess m_process;
    int m_syncCount = 0;
};

}  // namespace frametest
