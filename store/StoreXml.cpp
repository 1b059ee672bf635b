#include "StoreXml.h"

#include <windows.h>

#include "DecimalText.h"
#include "ProfileRecords.h"
#include "SkinLookup.h"

namespace {

const wchar_t kNewDocumentText[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";

}  // namespace

BOOL LoadOrStartStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    if (LoadXmlFile(path.c_str(), doc)) return TRUE;
    // Only a file that is not there, or whose text is no document, starts
    // anew: one that could not be read (another program holds it) would lose
    // the elements it holds that the store does not know.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_CORRUPT) {
        SetLastError(error);
        return FALSE;
    }
    doc.Text() = kNewDocumentText;
    doc.ResultText().clear();
    doc.Parse();
    doc.Flags() = XMLFLAG_UTF16LE_BOM;
    doc.AddElement(L"root", nullptr);
    return TRUE;
}

BOOL SaveStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    if (CXmlDoc::SaveTextFile(doc.Text(), path.c_str(), &doc.ResultText(), &doc.Flags())) return TRUE;
    // An 8-bit file that would lose the user's characters (or read back as
    // another encoding) is written in the store's own encoding instead.
    if (GetLastError() != ERROR_NO_UNICODE_TRANSLATION) return FALSE;
    UINT flags = XMLFLAG_UTF16LE_BOM;
    if (!CXmlDoc::SaveTextFile(doc.Text(), path.c_str(), &doc.ResultText(), &flags)) return FALSE;
    doc.Flags() = flags;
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
