// A second program of the store for the tests: it holds what another program
// would hold, in the same data folder.
//   store_helper hold-lock <event>            takes the data folder's lock, sets
//                                             the named event, and keeps the lock
//                                             until it is ended
#include <windows.h>

#include <cwchar>

#include "DataFolder.h"
#include "StoreXml.h"

namespace {

int HoldLock(const wchar_t* eventName) {
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!held || !DataFolderLock().Enter()) return 3;
    SetEvent(held);
    Sleep(INFINITE);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetDataFolder(EnsureDataFolder(DATA_FOLDER_RELATIVE));
    if (argc == 3 && wcscmp(argv[1], L"hold-lock") == 0) return HoldLock(argv[2]);
    return 2;
}
