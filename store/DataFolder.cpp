#include "DataFolder.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cassert>
#include <cwchar>

#include "SafeFileName.h"
#include "StringFormat.h"

const wchar_t* const DATA_FOLDER_RELATIVE = L"\\Orvek RT-P52 Keyboard\\";

namespace {

const wchar_t kTrayWindowTitle[] = L"Orvek RT-P52 Keyboard_Nookbar";

// The longest of the store's own files: a slot's default profile file. Its
// marker .ini, the new files beside it (~orvekXXXXXX.tmp), config.ini and the
// default macro "Macros\Macro 1.macro" are all shorter.
const wchar_t kLongestOwnFile[] = L"Profiles\\Profile 0.profile";

bool AppDataFolder(std::wstring& folder) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) return false;
    folder = path;
    return true;
}

std::wstring& DataFolderSetting() {
    static std::wstring folder;
    return folder;
}

bool g_askedBeforeSet = false;

}  // namespace

bool FolderHoldsStoreFiles(const std::wstring& folder) {
    return folder.size() + wcslen(kLongestOwnFile) <= STORE_PATH_LIMIT;
}

std::wstring EnsureDataFolder(const std::wstring& relativePath) {
    std::wstring appData;
    if (!AppDataFolder(appData)) return relativePath;
    // A folder the store refuses is not made: it would stay empty.
    if (!FolderHoldsStoreFiles(appData + DATA_FOLDER_RELATIVE)) return appData + relativePath;
    // One folder level per backslash; creation errors are left to the callers'
    // own file operations, which then fail quietly.
    for (size_t slash = relativePath.find(L'\\'); slash != std::wstring::npos;
         slash = relativePath.find(L'\\', slash + 1)) {
        std::wstring level = appData + relativePath.substr(0, slash);
        DWORD attributes = GetFileAttributesW(level.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            CreateDirectoryW(level.c_str(), nullptr);
    }
    return appData + relativePath;
}

const std::wstring& GetDataFolder() {
    const std::wstring& folder = DataFolderSetting();
    if (folder.empty()) {
        g_askedBeforeSet = true;
        assert(!"the data folder is asked for before the program set it");
    }
    return folder;
}

std::wstring DataFolderPath(const wchar_t* relativePath) {
    const std::wstring& folder = GetDataFolder();
    return folder.empty() || DataFolderRefused() ? std::wstring() : folder + relativePath;
}

bool DataFolderRefused() {
    const std::wstring& folder = DataFolderSetting();
    return !folder.empty() && !FolderHoldsStoreFiles(folder);
}

bool DataFolderAskedBeforeSet() { return g_askedBeforeSet; }

void SetDataFolder(const std::wstring& folder) { DataFolderSetting() = folder; }

void StartTrayProgram() {
    if (FindWindowW(nullptr, kTrayWindowTitle)) return;

    // The module holding this code: Setting.dll or Linkward.exe.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&StartTrayProgram), &module))
        return;
    wchar_t modulePath[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module, modulePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;  // cut path: would start the wrong file
    std::wstring folder(modulePath, length);
    size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos) return;
    folder.resize(slash);

    std::wstring program = FormatText(L"%s\\nookbar.exe", folder.c_str());
    ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOW);
}
