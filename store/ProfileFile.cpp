#include "ProfileFile.h"

#include <memory>
#include <string>

#include "DataFolder.h"
#include "SafeFileName.h"
#include "SkinLookup.h"
#include "StoreXml.h"
#include "StringFormat.h"

namespace {

bool ProfilePath(std::wstring& path, const wchar_t* name, const wchar_t* folder) {
    if (!folder || !*folder) return BuildNamedPath(path, DataFolderPath(L"Profiles\\"), name, L".profile");
    // A file the user picked elsewhere only has to be there: the data folder's
    // naming rules are not its own.
    path = std::wstring(folder) + (name ? name : L"") + L".profile";
    return true;
}

std::wstring KeyElementName(int slot) { return FormatText(L"Button_%d", slot); }

bool WriteKey(CXmlDoc& doc, const tagKEY_SETTING& key, COLORREF color) {
    return WriteXmlInt(doc, key.bySelFunc, L"bySelFunc") && WriteXmlInt(doc, key.byBtnFun, L"byBtnFun") &&
           WriteXmlText(doc, L"launch", key.launch) && WriteXmlText(doc, L"MacroName", key.MacroName) &&
           WriteXmlInt(doc, key.repeatTime, L"repeatTime") && WriteXmlInt(doc, key.byKeyNumber, L"byKeyNumber") &&
           WriteXmlInt(doc, (int)color, L"coLightRGB");
}

// True when the file gave the key's colour.
bool ReadKey(CXmlDoc& doc, tagKEY_SETTING& key, COLORREF& color) {
    int value = 0;
    if (ReadChildInt(doc, L"bySelFunc", value)) key.bySelFunc = (BYTE)value;
    if (ReadChildInt(doc, L"byBtnFun", value)) key.byBtnFun = value;
    ReadChildText(doc, L"launch", key.launch, LAUNCH_CAPACITY);
    ReadChildText(doc, L"MacroName", key.MacroName, KEY_MACRO_NAME_CAPACITY);
    if (ReadChildInt(doc, L"repeatTime", value)) key.repeatTime = (WORD)value;
    if (ReadChildInt(doc, L"byKeyNumber", value)) key.byKeyNumber = (BYTE)value;
    if (!ReadChildInt(doc, L"coLightRGB", value)) return false;
    color = (COLORREF)value;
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

    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    if (!LoadOrStartStoreDocument(*doc, path)) return FALSE;
    doc->FindElement(nullptr);  // the root, whatever its name
    doc->IntoElement();

    // Every search goes forward from the current element, so an existing file is
    // updated in place and elements this writer does not know stay. A value
    // that could not be written fails the whole save.
    bool written = FindOrAddElement(*doc, L"ButtonSet");
    doc->IntoElement();
    for (int i = 0; written && i < PROFILE_KEY_COUNT; ++i) {
        written = FindOrAddElement(*doc, KeyElementName(i).c_str());
        doc->IntoElement();
        written = written && WriteKey(*doc, data.ButtonSet[i], data.ColorSet[0].Color[i]);
        doc->LeaveElement();
    }
    doc->LeaveElement();

    written = written && FindOrAddElement(*doc, L"Lighting");
    doc->IntoElement();
    for (const tagLIGHTING_FIELD& field : LIGHTING_FIELDS)
        written = written && WriteXmlInt(*doc, GetLightingValue(data.Lighting, field), field.name);
    doc->LeaveElement();

    return written && SaveStoreDocument(*doc, path);
}

BOOL ReadProfileFile(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data, tagPROFILE_PARTS* held) {
    std::wstring path;
    if (!ProfilePath(path, name, folder)) return FALSE;

    std::unique_ptr<CXmlDoc> doc(new CXmlDoc());
    if (!LoadStoreDocument(*doc, path)) return FALSE;

    tagPROFILE_PARTS found{};
    // Each lookup starts after the element found last at its level.
    if (doc->FindChildElement(L"ButtonSet")) {
        doc->IntoElement();
        for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
            if (!doc->FindChildElement(KeyElementName(i).c_str())) continue;
            doc->IntoElement();
            found.Key[i] = true;
            found.Color[i] = ReadKey(*doc, data.ButtonSet[i], data.ColorSet[0].Color[i]);
            doc->LeaveElement();
        }
        doc->LeaveElement();
    }
    if (doc->FindChildElement(L"Lighting")) {
        doc->IntoElement();
        int value = 0;
        for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f) {
            found.Lighting[f] = ReadChildInt(*doc, LIGHTING_FIELDS[f].name, value);
            if (found.Lighting[f]) SetLightingValue(data.Lighting, LIGHTING_FIELDS[f], value);
        }
        doc->LeaveElement();
    }
    if (held) *held = found;
    // Nothing is written back: the file already holds what was read, and a
    // rewrite could meet the other program reading it.
    return TRUE;
}

StoreReadResult ReadProfileFileRetrying(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data,
                                        tagPROFILE_PARTS* held) {
    // A name or data folder that names no file has none to read.
    std::wstring path;
    ProfilePath(path, name, folder);
    return ReadRetrying(path, [&] { return ReadProfileFile(name, folder, data, held); });
}
