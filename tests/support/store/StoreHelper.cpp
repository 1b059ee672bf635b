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
#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>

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

int SaveHeld(const wchar_t* name, int effect) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    ResetProfileData(1, *data);
    if (ReadProfileFileRetrying(name, nullptr, *data) != STORE_READ) return 3;
    data->Lighting.byLightEffect = (BYTE)effect;
    const std::wstring path = ProfileFilePath(name);
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader == INVALID_HANDLE_VALUE) return 4;
    const BOOL saved = WriteProfileFile(*data, name, nullptr);
    CloseHandle(reader);
    return saved ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
    if (argc == 3 && wcscmp(argv[1], L"hold-lock") == 0) return HoldLock(argv[2]);
    if (argc == 4 && wcscmp(argv[1], L"save-held") == 0) return SaveHeld(argv[2], _wtoi(argv[3]));
    return 2;
}
