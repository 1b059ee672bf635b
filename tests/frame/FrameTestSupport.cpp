#include "FrameTestSupport.h"

#include <shlobj.h>

#include <map>
#include <sstream>

namespace frametest {

namespace {

// The same subkey path is used under both HKLM and HKCU; each device key sits directly below it.
const wchar_t kProduct[] = L"Software\\Orvek RT-P52 Keyboard";

// Creates the key if it is missing, and returns false when the key cannot be opened for writing or
// the value cannot be set.
bool WriteString(HKEY root, const std::wstring& subkey, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminating zero: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    LONG result =
        RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The result of the call is ignored, so a failure yields an empty string from the zeroed buffer.
std::wstring AppData() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
    return path;
}

}  // namespace

// Results are ignored, so a key that is already gone is not an error; the machine-wide key and the
// per-user key are both cleared.
void ClearProductKeys() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProduct);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProduct);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProduct);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProduct);
}

// The && stops early, so Name is written only after Path succeeded; key "3" gets the name
// "Keyboard 3".
bool AddDevice(const std::wstring& key, const std::wstring& path) {
    return SetDeviceValue(key, L"Path", path) && SetDeviceValue(key, L"Name", L"Keyboard " + key);
}

// Device values go under HKLM, while SetDevicePlug writes the same device's key under HKCU.
bool SetDeviceValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return WriteString(HKEY_LOCAL_MACHINE, std::wstring(kProduct) + L"\\" + key, name, value);
}

void WritePlugState(const std::wstring& key, int plug) {
    std::wstring folder = AppData() + L"\\Ardeen\\" + key + L"\\";
    // Creates every missing parent of the folder, and the result is ignored so an existing folder
    // is fine.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    WritePrivateProfileStringW(L"Setting", L"Plug", std::to_wstring(plug).c_str(), (folder + L"config.ini").c_str());
    // The all-null call flushes the cached profile, so the file is on disk before the program
    // under test reads it.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, (folder + L"config.ini").c_str());
}

void RemovePlugState(const std::wstring& key) {
    DeleteFileW((AppData() + L"\\Ardeen\\" + key + L"\\config.ini").c_str());
}

bool CreateUserKey() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProduct, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool UserKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void SetExitDeviceName(const std::wstring& name) { WriteString(HKEY_CURRENT_USER, kProduct, L"ExitDeviceName", name); }

// The size passed is 2 bytes short of the 1024-byte buffer, so the last wide character stays zero;
// a missing key, a missing value or one too long for the buffer all give an empty string.
std::wstring ReadExitDeviceName() {
    wchar_t value[512] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kProduct, L"ExitDeviceName", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return L"";
    return value;
}

// Unlike SetDeviceValue this writes under HKCU; failures are silent.
void SetDevicePlug(const std::wstring& key, DWORD value) {
    HKEY handle = nullptr;
    std::wstring subkey = std::wstring(kProduct) + L"\\" + key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, L"DevicePlug", 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
    RegCloseKey(handle);
}

// Writes a bottom-up 24-bit file whose rows are padded to 4 bytes, because each pixel's row is
// flipped when it is placed.
bool WriteBmp(const std::wstring& path, int width, int height, bool (*white)(int x, int y)) {
    // Rounds each row up to a multiple of 4 bytes: width 300 gives 900 bytes, width 310 gives 930
    // + 3 = 933 & ~3 = 932.
    int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = stride * height;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<unsigned char> bytes(file.bfSize, 0);
    memcpy(bytes.data(), &file, sizeof(file));
    memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row y = 0 lands in the last stored row, so callers think top-down while the file
            // stays bottom-up.
            unsigned char* pixel = bytes.data() + file.bfOffBits + (height - 1 - y) * stride + x * 3;
            unsigned char value = white(x, y) ? 255 : 40;
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    return testsupport::WriteFileBytes(path, bytes);
}

bool WriteUtf8(const std::wstring& path, const std::string& text) {
    return testsupport::WriteFileBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Makes two passes, first to measure and then to convert; the explicit length means no terminator
// is counted, and empty input or a failed conversion gives "".
std::string Narrow(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string result(length > 0 ? length : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &result[0], length, nullptr, nullptr);
    return result;
}

// Digits come out lowercase with no padding, so 0x5001 gives "0x5001" and 31 gives "0x1f".
std::string Hex(unsigned long long value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

std::wstring FakeLibraryPath(FakeLibrary kind) {
    // Any kind other than Full or ExitMarker, that is OnlyInitial, maps to the "initial" folder.
    const wchar_t* folder = kind == FakeLibrary::Full         ? L"full"
                            : kind == FakeLibrary::ExitMarker ? L"marker"
                                                              : L"initial";
    return testsupport::OwnFolder() + folder + L"\\Setting.dll";
}

bool InstallFakeLibrary(FakeLibrary kind, const std::wstring& folder) {
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::wstring target = folder;
    // Adds a separator so a folder given without a trailing backslash still works; FALSE lets the
    // copy overwrite an earlier Setting.dll.
    if (target.back() != L'\\') target += L'\\';
    return CopyFileW(FakeLibraryPath(kind).c_str(), (target + L"Setting.dll").c_str(), FALSE) != FALSE;
}

// The four numbers of each entry are x, y, width and height, which is how WarningKeyOf's table is
// built: BUTTON_OK at 10,80,50,20 becomes {10, 80, 60, 100}.
const char FRAME_BUTTONS[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FrameButtons><WARN_DLG>\n"
                             "<TEXT_TITLE>L,0,0,300,20,,FALSE</TEXT_TITLE>\n"
                             "<BUTTON_OK>B,10,80,50,20,,FALSE</BUTTON_OK>\n"
                             "<BUTTON_CANCEL>B,70,80,50,20,,FALSE</BUTTON_CANCEL>\n"
                             "<BUTTON_OK_2>B,130,80,50,20,,FALSE</BUTTON_OK_2>\n"
                             "<BUTTON_CANCEL_2>B,190,80,50,20,,FALSE</BUTTON_CANCEL_2>\n"
                             "<BUTTON_OK_3>B,240,90,55,25,,FALSE</BUTTON_OK_3>\n"
                             "</WARN_DLG></FrameButtons>\n";

std::wstring WarningKeyOf(HWND button) {
    static const std::map<std::wstring, RECT> places = {
        {L"TEXT_TITLE", {0, 0, 300, 20}},          {L"BUTTON_OK", {10, 80, 60, 100}},
        {L"BUTTON_CANCEL", {70, 80, 120, 100}},    {L"BUTTON_OK_2", {130, 80, 180, 100}},
        {L"BUTTON_CANCEL_2", {190, 80, 240, 100}}, {L"BUTTON_OK_3", {240, 90, 295, 115}},
    };
    RECT rect;
    GetWindowRect(button, &rect);
    // Turns screen coordinates into the parent's client coordinates, treating the RECT as two
    // POINTs; only an exact match of all four edges names a key.
    MapWindowPoints(nullptr, GetParent(button), (POINT*)&rect, 2);
    for (const auto& place : places)
        if (EqualRect(&place.second, &rect)) return place.first;
    return L"?";
}

HWND WarningButton(HWND dialog, const wchar_t* key) {
    // Walks the dialog's direct children in z order and returns the first whose place matches the
    // key.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (WarningKeyOf(child) == key) return child;
    return nullptr;
}

std::string FrameSkins(bool debug, const std::string& debugName) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FrameSkins>\n"
                       "  <BASE><BK_MASK>frame_mask.bmp</BK_MASK></BASE>\n"
                       "  <WARN_0><MAIN_NORMAL>warn_n.bmp</MAIN_NORMAL><MAIN_OVER>warn_o.bmp</MAIN_OVER>"
                       "<MAIN_DOWN>warn_d.bmp</MAIN_DOWN></WARN_0>\n";
    // debugName goes into the XML unescaped.
    if (debug) text += "  <DEBUG><DEBUG>1</DEBUG><DEBUG_NAME>" + debugName + "</DEBUG_NAME></DEBUG>\n";
    return text + "</FrameSkins>\n";
}

ShellwardRun::ShellwardRun(const std::wstring& folder) : m_folder(folder) {
    // The copy's result is ignored; Start fails later if the program is not in the folder.
    CopyFileW((testsupport::StageShellwardDir() + L"Shellward.exe").c_str(), (m_folder + L"Shellward.exe").c_str(),
              FALSE);
}

bool ShellwardRun::Start(const std::vector<std::pair<std::wstring, std::wstring>>& env) {
    std::vector<std::pair<std::wstring, std::wstring>> all = env;
    all.push_back({L"ORVEK_FAKE_SETTING_LOG", LogPath()});
    return m_process.Start(m_folder + L"Shellward.exe", L"", all);
}

namespace {
struct WindowSearch {
    DWORD processId;
    const wchar_t* title;
    HWND found;
};
// Returning FALSE stops EnumWindows at the first window of the process whose title matches
// exactly; found stays null when none does.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    if (owner == search->processId && wcscmp(title, search->title) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND ShellwardRun::FindOwnWindow(const wchar_t* title) const {
    WindowSearch search = {m_process.Id(), title, nullptr};
    EnumWindows(MatchWindow, (LPARAM)&search);
    return search.found;
}

// On timeout the last handle found is returned even if it is still hidden, or null if none was
// found.
HWND ShellwardRun::WaitForFrame(DWORD timeoutMs) {
    HWND frame = nullptr;
    testsupport::WaitFor(
        [&] {
            frame = FindOwnWindow(L"Orvek RT-P52 Keyboard");
            return frame && IsWindowVisible(frame);
        },
        timeoutMs);
    return frame;
}

std::vector<std::string> ShellwardRun::Lines() const {
    std::vector<unsigned char> bytes = testsupport::ReadFileBytes(LogPath());
    // The log can hold lines from several processes, each starting with its id and a space; "1234
    // X" from process 1234 becomes "X", and other ids are dropped.
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::string prefix = std::to_string(m_process.Id()) + " ";
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

bool ShellwardRun::HasLine(const std::string& line) const {
    for (const std::string& each : Lines())
        if (each == line) return true;
    return false;
}

// Each poll rereads the whole log through HasLine, which needs an exact whole-line match.
bool ShellwardRun::WaitForLine(const std::string& line, DWORD timeoutMs) const {
    return testsupport::WaitFor([&] { return HasLine(line); }, timeoutMs, 20);
}

bool ShellwardRun::Sync(DWORD timeoutMs) {
    HWND frame = FindOwnWindow(L"Orvek RT-P52 Keyboard");
    // Each call uses a fresh mark (0x5001, then 0x5002), so a line logged by an earlier Sync
    // cannot satisfy this one.
    WPARAM mark = 0x5000 + ++m_syncCount;
    PostMessageW(frame, WM_USER + 0x99, mark, 0);
    // WM_USER (0x400) + 0x99 is logged as 0x499, followed by the mark and an lParam of 0.
    return WaitForLine("ProcessFunction 0x499 " + Hex(mark) + " 0x0", timeoutMs);
}

}  // namespace frametest
