#include "StoreXml.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "ProfileRecords.h"
#include "SkinLookup.h"

namespace {

const wchar_t kNewDocumentText[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";

bool ReadBytes(const std::wstring& path, std::vector<BYTE>& bytes) {
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1LL << 30);
    if (ok) {
        bytes.resize((size_t)size.QuadPart);
        DWORD read = 0;
        ok = bytes.empty() || (ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, nullptr) &&
                               read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// The bytes a save of the document would produce, through the document's own
// save into a temporary file.
bool BytesOfSave(CXmlDoc& doc, std::vector<BYTE>& bytes) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t temp[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder, L"orv", 0, temp)) return false;
    UINT flags = doc.Flags();
    bool ok = CXmlDoc::SaveTextFile(doc.Text(), temp, nullptr, &flags) && ReadBytes(temp, bytes);
    DeleteFileW(temp);
    return ok;
}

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

bool WriteBackUnchanged(CXmlDoc& doc, const std::wstring& path) {
    std::vector<BYTE> original, saved;
    if (!ReadBytes(path, original) || !BytesOfSave(doc, saved) || saved != original) return false;
    return CXmlDoc::SaveTextFile(doc.Text(), path.c_str(), &doc.ResultText(), &doc.Flags()) != FALSE;
}
