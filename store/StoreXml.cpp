#include "StoreXml.h"

#include <windows.h>

#include <memory>

#include "AllOrNothingWrite.h"
#include "DataFolder.h"
#include "DecimalText.h"
#include "ProfileRecords.h"
#include "SkinLookup.h"

namespace {

const wchar_t kNewDocumentText[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";

}  // namespace

CStoreLock& DataFolderLock() {
    // Each program sets its data folder once; a test may set another.
    static std::unique_ptr<CStoreLock> lock;
    const std::wstring folder = DataFolderPath(L"");
    if (!lock || lock->Folder() != folder) lock.reset(new CStoreLock(folder));
    return *lock;
}

FILE_PRESENCE LookForStoreFile(const std::wstring& path) {
    // A save cut off between its two moves left no file under the name, or
    // none where the name links to.
    const FILE_PRESENCE presence = FindFilePresence(path);
    if (presence != FILE_THERE && FinishInterruptedSaves(path, DataFolderLock())) return FindFilePresence(path);
    return presence;
}

bool IsStoreFileMissing(const std::wstring& path) {
    CStoreLockHold hold(&DataFolderLock());
    return hold.Held() && LookForStoreFile(path) == FILE_ABSENT;
}

BOOL LoadStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) {
        const DWORD error = GetLastError();
        doc.Text().clear();
        doc.ResultText() = CXmlDoc::LastErrorText();
        doc.Parse();
        SetLastError(error);
        return FALSE;
    }
    if (LoadXmlFile(path.c_str(), doc)) return TRUE;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return FALSE;
    switch (LookForStoreFile(path)) {
    case FILE_THERE:
        return LoadXmlFile(path.c_str(), doc);  // put back just now
    // Not a file to start anew: the link and the file it names would part.
    case FILE_LINK_BROKEN: SetLastError(ERROR_CANT_RESOLVE_FILENAME); return FALSE;
    case FILE_ABSENT: break;
    }
    SetLastError(error);
    return FALSE;
}

BOOL LoadOrStartStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    if (LoadStoreDocument(doc, path)) return TRUE;
    // Only a file that is not there, or whose text is no document, starts
    // anew: one that could not be read (another program holds it) would lose
    // the elements it holds that the store does not know.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_CORRUPT) {
        SetLastError(error);
        return FALSE;
    }
    StartStoreDocument(doc);
    return TRUE;
}

void StartStoreDocument(CXmlDoc& doc) {
    doc.Text() = kNewDocumentText;
    doc.ResultText().clear();
    doc.Parse();
    doc.Flags() = XMLFLAG_UTF16LE_BOM;
    doc.AddElement(L"root", nullptr);
}

BOOL SaveStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    CStoreLock& lock = DataFolderLock();
    if (CXmlDoc::SaveTextFile(doc.Text(), path.c_str(), &doc.ResultText(), &doc.Flags(), &lock)) return TRUE;
    // An 8-bit file that would lose the user's characters (or read back as
    // another encoding) is written in the store's own encoding instead, and
    // its declaration says so: a reader goes by it.
    if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return FALSE;
    UINT flags = XMLFLAG_UTF16LE_BOM;
    std::wstring text = doc.Text();
    const bool declared = CXmlDoc::SetDeclaredEncoding(text, L"utf-16") != FALSE;
    if (!CXmlDoc::SaveTextFile(text, path.c_str(), &doc.ResultText(), &flags, &lock)) return FALSE;
    doc.Flags() = flags;
    if (declared) {
        // The document describes the file as it now is.
        doc.Text() = text;
        doc.Parse();
    }
    return TRUE;
}

BOOL FindOrAddElement(CXmlDoc& doc, const wchar_t* name) {
    return doc.FindElement(name) || doc.AddElement(name, nullptr);
}

BOOL WriteXmlText(CXmlDoc& doc, const wchar_t* name, const wchar_t* text) {
    if (doc.FindElement(name)) return doc.ReplaceElementContent(text, doc.GetCurrentPos());
    return doc.AddElement(name, text);
}

bool ReadChildInt(CXmlDoc& doc, const wchar_t* name, int& value) {
    if (!doc.FindChildElement(name)) return false;
    value = ReadDecimal(doc.GetChildText(), DECIMAL_FILE_VALUE);
    return true;
}

bool ReadChildText(CXmlDoc& doc, const wchar_t* name, wchar_t* field, size_t capacity) {
    if (!doc.FindChildElement(name)) return false;
    CopyTextField(field, capacity, doc.GetChildText().c_str());
    return true;
}
