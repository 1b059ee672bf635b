#include "StoreXml.h"

#include <windows.h>

#include "DecimalText.h"
#include "ProfileRecords.h"
#include "SkinLookup.h"

namespace {

const wchar_t kNewDocumentText[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";

}  // namespace

void LoadOrStartStoreDocument(CXmlDoc& doc, const std::wstring& path) {
    if (LoadXmlFile(path.c_str(), doc)) return;
    doc.Text() = kNewDocumentText;
    doc.ResultText().clear();
    doc.Parse();
    doc.Flags() = XMLFLAG_UTF16LE_BOM;
    doc.AddElement(L"root", nullptr);
}

void FindOrAddElement(CXmlDoc& doc, const wchar_t* name) {
    if (!doc.FindElement(name)) doc.AddElement(name, nullptr);
}

void WriteXmlText(CXmlDoc& doc, const wchar_t* name, const wchar_t* text) {
    if (doc.FindElement(name)) doc.SetElementText(text, doc.GetCurrentPos());
    else doc.AddElement(name, text);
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
