// A second program of the store for the tests: it holds what another program
// would hold, or saves as Linkward does, in the same data folder.
//   store_helper hold-lock <event>            takes the data folder's lock, sets
//                                             the named event, and keeps the lock
//                                             until it is ended
//   store_helper save-held <profile> <effect> saves the profile with that
//                                             effect while it holds the file open
//                                             for reading itself (sharing read,
//                                             write and delete, as a reader of
//                                             the store does), in the two moves
//                                             of a replace that cannot rename
//                                             over the file in one step: the old
//                                             file aside, then the new one in
//   store_helper save-config-held <language>  saves the language into config.ini
//                                             the same way
//   store_helper change-brightness <profile> <brightness> <event>
//                                             sets the named event, then changes
//                                             the profile's brightness alone
//                                             (ChangeProfileFile)
#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>

#include "AllOrNothingWrite.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "HeldFileReplace.h"
#include "IniDocument.h"
#include "PathParts.h"
#include "ProfileFile.h"
#include "SaveFileNames.h"
#include "StoreLock.h"
#include "StoreXml.h"

namespace {

int HoldLock(const wchar_t* eventName) {
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!held || !DataFolderLock().Enter()) return 3;
    SetEvent(held);
    Sleep(INFINITE);
    return 0;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file a name of the store leads to: itself, or a link's target.
std::wstring FileNamed(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    wchar_t final[MAX_PATH * 2] = L"";
    const DWORD length = GetFinalPathNameByHandleW(file, final, MAX_PATH * 2, VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= MAX_PATH * 2) return path;
    return wcsncmp(final, L"\\\\?\\", 4) == 0 ? std::wstring(final + 4) : std::wstring(final);
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    return whole;
}

// Saves bytes over the file the name leads to while holding it open as a
// reader of the store does, in the two moves a save makes where it cannot
// rename over the file in one step, with the store's note, under its lock.
int SaveInTwoMovesWhileHeld(const std::wstring& path, const std::string& bytes) {
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader == INVALID_HANDLE_VALUE) return 4;
    const std::wstring target = FileNamed(path), newFile = SaveFileBeside(FolderOf(target), SAVE_NEW_FILE);
    bool saved = WriteNewFile(newFile, bytes);
    {
        CStoreLockHold hold(&DataFolderLock());
        saved = saved && hold.Held() && ReplaceHeldFile(target, newFile, FolderOf(path));
    }
    CloseHandle(reader);
    return saved ? 0 : 1;
}

int SaveHeld(const wchar_t* name, int effect) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    ResetProfileData(1, *data);
    if (ReadProfileFileRetrying(name, nullptr, *data) != STORE_READ) return 3;
    data->Lighting.byLightEffect = (BYTE)effect;
    // The profile as a save writes it, the user's own elements kept: made in
    // a copy of the file elsewhere.
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring scratch = std::wstring(temp) + L"orvek-store-helper\\";
    CreateDirectoryW(scratch.c_str(), nullptr);
    const std::wstring copy = scratch + name + L".profile";
    std::string bytes;
    const bool made = CopyFileW(ProfileFilePath(name).c_str(), copy.c_str(), FALSE) &&
                      WriteProfileFile(*data, name, scratch.c_str()) && ReadWholeFile(copy, bytes);
    DeleteFileW(copy.c_str());
    return made ? SaveInTwoMovesWhileHeld(ProfileFilePath(name), bytes) : 3;
}

int SaveConfigHeld(int language) {
    CIniDocument config;
    if (ReadConfigDocument(config) != STORE_READ) return 3;
    config.SetInt(L"Setting", L"Language", language);
    return SaveInTwoMovesWhileHeld(ConfigFilePath(), config.Save());
}

int ChangeBrightness(const wchar_t* name, int brightness, const wchar_t* eventName) {
    HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!started) return 3;
    SetEvent(started);
    CloseHandle(started);
    BOOL writeFailed = FALSE;
    const StoreReadResult read = ChangeProfileFile(
        name, 1,
        [&](tagPROFILE_DATA& data, StoreReadResult) {
            data.Lighting.byLightBright = (BYTE)brightness;
            return true;
        },
        &writeFailed);
    return read == STORE_READ && !writeFailed ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
    if (argc == 3 && wcscmp(argv[1], L"hold-lock") == 0) return HoldLock(argv[2]);
    if (argc == 4 && wcscmp(argv[1], L"save-held") == 0) return SaveHeld(argv[2], _wtoi(argv[3]));
    if (argc == 3 && wcscmp(argv[1], L"save-config-held") == 0) return SaveConfigHeld(_wtoi(argv[2]));
    if (argc == 5 && wcscmp(argv[1], L"change-brightness") == 0)
        return ChangeBrightness(argv[2], _wtoi(argv[3]), argv[4]);
    return 2;
}
