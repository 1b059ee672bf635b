#include <memory>

#include "ProfileFile.h"
#include "StoreLock.h"
#include "StoreXml.h"

StoreReadResult ChangeProfileFile(const wchar_t* name, int resetSlot,
                                  const std::function<bool(tagPROFILE_DATA& data, StoreReadResult read)>& change,
                                  bool* writeFailed) {
    if (writeFailed) *writeFailed = false;
    // Held from the read to the end of the write: the other program's change
    // reads what this one wrote, never what it read.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) {
        SetLastError(ERROR_TIMEOUT);
        return STORE_UNREADABLE;
    }
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA);
    ResetProfileData(resetSlot, *data);
    const StoreReadResult read = ReadProfileFileRetrying(name, nullptr, *data);
    if (read == STORE_UNREADABLE || !change(*data, read)) return read;
    if (!WriteProfileFile(*data, name, nullptr) && writeFailed) *writeFailed = true;
    return read;
}
