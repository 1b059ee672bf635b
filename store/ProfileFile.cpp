#include "ProfileFile.h"

#include <memory>
#include <string>

#include "DataFolder.h"
#include "ProfileDocument.h"
#include "SafeFileName.h"
#include "StoreXml.h"

namespace {

bool ProfilePath(std::wstring& path, const wchar_t* name, const wchar_t* folder) {
    if (!folder || !*folder) return BuildNamedPath(path, DataFolderPath(L"Profiles\\"), name, L".profile");
    // A file the user picked elsewhere only has to be there: the data folder's
    // naming rules are not its own.
    path = std::wstring(folder) + (name ? name : L"") + L".profile";
    return true;
}

}  // namespace

std::wstring ProfileFilePath(const wchar_t* name) {
    std::wstring path;
    ProfilePath(path, name, nullptr);
    return path;
}

BOOL WriteProfileFile(const tagPROFILE_DATA& data, const wchar_t* name, const wchar_t* folder) {
    std::wstring path;
    if (!ProfilePath(path, name, folder)) return FALSE;
    // What the file holds besides the record stays: it is read in the same
    // hold of the lock as it is written.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    return LoadOrStartStoreDocument(*doc, path) && WriteProfileDocument(*doc, data) && SaveStoreDocument(*doc, path);
}

BOOL WriteProfileFileIfMissing(const tagPROFILE_DATA& data, const wchar_t* name) {
    std::wstring path;
    if (!ProfilePath(path, name, nullptr)) return FALSE;
    // A profile a save hides for a moment is not missing.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    return LookForStoreFile(path) != FILE_ABSENT || WriteProfileFile(data, name, nullptr);
}

BOOL ReadProfileFile(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data, tagPROFILE_PARTS* held) {
    std::wstring path;
    if (!ProfilePath(path, name, folder)) return FALSE;
    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    if (!LoadStoreDocument(*doc, path)) return FALSE;
    // Nothing is written back: the file already holds what was read, and a
    // rewrite could meet the other program reading it.
    ReadProfileDocument(*doc, data, held);
    return TRUE;
}

StoreReadResult ReadProfileFileRetrying(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data,
                                        tagPROFILE_PARTS* held) {
    // A name or data folder that names no file has none to read.
    std::wstring path;
    ProfilePath(path, name, folder);
    return ReadRetrying(path, [&] { return ReadProfileFile(name, folder, data, held); });
}

StoreReadResult ChangeProfileFile(const wchar_t* name, int resetSlot, const ProfileChange& change, BOOL* writeFailed) {
    if (writeFailed) *writeFailed = FALSE;
    std::wstring path;
    if (!ProfilePath(path, name, nullptr)) {
        if (writeFailed) *writeFailed = TRUE;
        return STORE_MISSING;
    }
    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    std::unique_ptr<tagPROFILE_DATA> read(new tagPROFILE_DATA()), data(new tagPROFILE_DATA());
    bool failed = false;
    DWORD error = ERROR_SUCCESS;
    auto readFile = [&] {
        ResetProfileData(resetSlot, *read);
        if (!LoadStoreDocument(*doc, path)) return FALSE;
        ReadProfileDocument(*doc, *read);
        return TRUE;
    };
    // In the hold of the lock in which the file was read or found missing.
    auto changeAndWrite = [&](StoreReadResult found) {
        if (found == STORE_MISSING) {
            ResetProfileData(resetSlot, *read);
            StartStoreDocument(*doc);
        }
        *data = *read;
        if (!change(*data, found)) return;
        const std::wstring before = doc->Text();
        const bool written = WriteProfileDocument(*doc, *data, found == STORE_READ ? read.get() : nullptr);
        // A change that left every value as the file holds it writes nothing.
        if (written && found == STORE_READ && doc->Text() == before) return;
        failed = !written || !SaveStoreDocument(*doc, path);
        if (failed) error = GetLastError();
    };
    const StoreReadResult result = ReadRetrying(path, readFile, changeAndWrite);
    if (failed) {
        if (writeFailed) *writeFailed = TRUE;
        SetLastError(error);
    }
    return result;
}
