// A second program of the store for the tests: it holds what another program
// would hold, or saves as Linkward does, in the same data folder.
//   store_helper hold-lock <event>            takes the data folder's lock, sets
//                                             the named event, and keeps the lock
//                                             until it is ended
//   store_helper save-held <profile> <effect> saves the profile with that
//                                             effect while it holds the file open
//                                             for reading itself (sharing read,
//                                             write and delete, as a reader of
//                                             the store does): the save moves the
//                                             old file aside and the new one in
//   store_helper save-config-held <language>  saves the language into config.ini
//                                             while it holds config.ini open for
//                                             reading, as save-held does
//   store_helper change-brightness <profile> <brightness> <event>
//                                             sets the named event, then changes
//                                             the profile's brightness alone
//                                             (ChangeProfileFile)
#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"
#include "StoreXml.h"

namespace {

int HoldLock(const wchar_t* eventName) {
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!held || !DataFolderLock().Enter()) return 3;
    SetEvent(held);
    Sleep(INFINITE);
    return 0;
}

// Saves while it holds the file open as a reader of the store does.
int SaveWhileHeld(const std::wstring& path, const std::function<BOOL()>& save) {
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader == INVALID_HANDLE_VALUE) return 4;
    const BOOL saved = save();
    CloseHandle(reader);
    return saved ? 0 : 1;
}

int SaveHeld(const wchar_t* name, int effect) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    ResetProfileData(1, *data);
    if (ReadProfileFileRetrying(name, nullptr, *data) != STORE_READ) return 3;
    data->Lighting.byLightEffect = (BYTE)effect;
    return SaveWhileHeld(ProfileFilePath(name), [&] { return WriteProfileFile(*data, name, nullptr); });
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
    if (argc == 3 && wcscmp(argv[1], L"save-config-held") == 0)
        return SaveWhileHeld(ConfigFilePath(), [&] { return WriteConfigLanguage(_wtoi(argv[2])); });
    if (argc == 5 && wcscmp(argv[1], L"change-brightness") == 0)
        return ChangeBrightness(argv[2], _wtoi(argv[3]), argv[4]);
    return 2;
}
