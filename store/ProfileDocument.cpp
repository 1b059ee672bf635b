#include "ProfileDocument.h"

#include <array>
#include <cwchar>
#include <string>

#include "SkinLookup.h"
#include "StoreXml.h"
#include "StringFormat.h"

namespace {

std::wstring KeyElementName(int slot) { return FormatText(L"Button_%d", slot); }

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

// One value as the file holds it: a number, or a text where text is set.
struct Value {
    const wchar_t* name;
    int number;
    const wchar_t* text;
};
bool operator==(const Value& a, const Value& b) {
    return a.text ? b.text && wcscmp(a.text, b.text) == 0 : !b.text && a.number == b.number;
}

using KeyValues = std::array<Value, 7>;
using LightingValues = std::array<Value, LIGHTING_FIELD_COUNT>;

// A key's values in the order its element holds them.
KeyValues ValuesOfKey(const tagPROFILE_DATA& data, int slot) {
    const tagKEY_SETTING& key = data.ButtonSet[slot];
    return {{{L"bySelFunc", key.bySelFunc, nullptr},
             {L"byBtnFun", key.byBtnFun, nullptr},
             {L"launch", 0, key.launch},
             {L"MacroName", 0, key.MacroName},
             {L"repeatTime", key.repeatTime, nullptr},
             {L"byKeyNumber", key.byKeyNumber, nullptr},
             {L"coLightRGB", (int)data.ColorSet[0].Color[slot], nullptr}}};
}

LightingValues ValuesOfLighting(const tagLIGHT_SETTING& lighting) {
    LightingValues values{};
    for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f)
        values[f] = {LIGHTING_FIELDS[f].name, GetLightingValue(lighting, LIGHTING_FIELDS[f]), nullptr};
    return values;
}

// Every search goes forward from the current element, as the reader's do: a
// value left as it was is stepped over, not added, so that the next value
// written lands in the element the reader takes for it.
template <size_t N>
bool WriteValues(CXmlDoc& doc, const std::array<Value, N>& values, const std::array<Value, N>* read) {
    for (size_t i = 0; i < N; ++i) {
        const Value& value = values[i];
        if (read && value == (*read)[i]) {
            doc.FindElement(value.name);
            continue;
        }
        const BOOL written =
            value.text ? WriteXmlText(doc, value.name, value.text) : WriteXmlInt(doc, value.number, value.name);
        if (!written) return false;
    }
    return true;
}

// The element of that name, made when missing, gets the values; one whose
// values are all as read is stepped over.
template <size_t N>
bool WriteElement(CXmlDoc& doc, const wchar_t* name, const std::array<Value, N>& values,
                  const std::array<Value, N>* read) {
    if (read && values == *read) {
        doc.FindElement(name);
        return true;
    }
    if (!FindOrAddElement(doc, name)) return false;
    doc.IntoElement();
    const bool written = WriteValues(doc, values, read);
    doc.LeaveElement();
    return written;
}

bool KeysChanged(const tagPROFILE_DATA& data, const tagPROFILE_DATA* read) {
    if (!read) return true;
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i)
        if (ValuesOfKey(data, i) != ValuesOfKey(*read, i)) return true;
    return false;
}

}  // namespace

void ReadProfileDocument(CXmlDoc& doc, tagPROFILE_DATA& data, tagPROFILE_PARTS* held) {
    tagPROFILE_PARTS found{};
    doc.ResetPositions();
    // Each lookup starts after the element found last at its level.
    if (doc.FindChildElement(L"ButtonSet")) {
        doc.IntoElement();
        for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
            if (!doc.FindChildElement(KeyElementName(i).c_str())) continue;
            doc.IntoElement();
            found.Key[i] = true;
            found.Color[i] = ReadKey(doc, data.ButtonSet[i], data.ColorSet[0].Color[i]);
            doc.LeaveElement();
        }
        doc.LeaveElement();
    }
    if (doc.FindChildElement(L"Lighting")) {
        doc.IntoElement();
        int value = 0;
        for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f) {
            found.Lighting[f] = ReadChildInt(doc, LIGHTING_FIELDS[f].name, value);
            if (found.Lighting[f]) SetLightingValue(data.Lighting, LIGHTING_FIELDS[f], value);
        }
        doc.LeaveElement();
    }
    if (held) *held = found;
}

bool WriteProfileDocument(CXmlDoc& doc, const tagPROFILE_DATA& data, const tagPROFILE_DATA* read) {
    doc.ResetPositions();
    doc.FindElement(nullptr);  // the root, whatever its name
    doc.IntoElement();
    // An existing file is updated in place and elements this writer does not
    // know stay. A value that could not be written fails the whole save.
    bool written = true;
    if (KeysChanged(data, read)) {
        written = FindOrAddElement(doc, L"ButtonSet") != FALSE;
        doc.IntoElement();
        for (int i = 0; written && i < PROFILE_KEY_COUNT; ++i) {
            const KeyValues before = read ? ValuesOfKey(*read, i) : KeyValues{};
            written = WriteElement(doc, KeyElementName(i).c_str(), ValuesOfKey(data, i), read ? &before : nullptr);
        }
        doc.LeaveElement();
    } else {
        doc.FindElement(L"ButtonSet");
    }
    const LightingValues before = read ? ValuesOfLighting(read->Lighting) : LightingValues{};
    return written && WriteElement(doc, L"Lighting", ValuesOfLighting(data.Lighting), read ? &before : nullptr);
}
