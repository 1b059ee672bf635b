#include "StoreXml.h"

#include <windows.h>

#include <climits>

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
    if (doc.FindElement(name))
        doc.SetElementText(text, doc.GetCurrentPos());
    else
        doc.AddElement(name, text);
}

int ParseXmlInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;   // saturated
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

bool ReadChildInt(CXmlDoc& doc, const wchar_t* name, int& value) {
    if (!doc.FindChildElement(name)) return false;
    value = ParseXmlInt(doc.GetChildText());
    return true;
}

bool ReadChildText(CXmlDoc& doc, const wchar_t* name, wchar_t* field, size_t capacity) {
    if (!doc.FindChildElement(name)) return false;
    CopyTextField(field, capacity, doc.GetChildText().c_str());
    return true;
}
