// Loading documents and looking values up by section and key.
#include "SkinLookup.h"

#include "DecimalText.h"

BOOL LoadXmlFile(const wchar_t* path, CXmlDoc& doc) {
    BOOL loaded = CXmlDoc::LoadTextFile(doc.Text(), path, &doc.ResultText(), &doc.Flags());
    const DWORD error = GetLastError();
    // Parsed even after a failed load, so that the index always describes the text.
    BOOL parsed = doc.Parse();
    if (!loaded) {
        SetLastError(error == ERROR_SUCCESS ? ERROR_READ_FAULT : error);
        return FALSE;
    }
    if (!parsed) SetLastError(ERROR_FILE_CORRUPT);
    return parsed;
}

std::wstring GetXmlValue(CXmlDoc& doc, const wchar_t* section, const wchar_t* key) {
    doc.ResetPositions();
    // Each round goes one section deeper: a section may hold a same-named section.
    while (doc.FindChildElement(section)) {
        doc.IntoElement();
        if (doc.FindChildElement(key)) return doc.GetChildText();
    }
    return std::wstring();
}

int ParseSkinRect(const wchar_t* value, tagSKIN_RECT& rect) {
    std::wstring whole = value ? value : L"";
    size_t comma = whole.find(L',');
    std::wstring rest = comma == std::wstring::npos ? whole : whole.substr(comma + 1);

    // "%d,%d,%d,%d": x, y, width and height; what cannot be read keeps the caller's values.
    int fields[4] = {rect.rcPos.left, rect.rcPos.top, rect.rcPos.right - rect.rcPos.left,
                     rect.rcPos.bottom - rect.rcPos.top};
    const wchar_t* at = rest.c_str();
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && *at++ != L',') break;
        if (!ScanDecimal(at, DECIMAL_SCAN_FIELD, fields[k])) break;
    }
    rect.rcPos.left = fields[0];
    rect.rcPos.top = fields[1];
    rect.rcPos.right = fields[0] + fields[2];
    rect.rcPos.bottom = fields[1] + fields[3];

    rect.bFlag = rest.find(L"TRUE") != std::wstring::npos;

    size_t last = rest.rfind(L',');
    rect.strName.clear();
    if (last != std::wstring::npos) {
        std::wstring head = rest.substr(0, last);
        size_t before = head.rfind(L',');
        rect.strName = before == std::wstring::npos ? head : head.substr(before + 1);
    }
    return 1;
}

BOOL WriteXmlInt(CXmlDoc& doc, int value, const wchar_t* name) {
    std::wstring text = std::to_wstring(value);
    if (doc.FindElement(name)) return doc.ReplaceElementContent(text.c_str(), doc.GetCurrentPos());
    return doc.AddElement(name, text.c_str());
}
