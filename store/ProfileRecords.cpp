/*
 * Gives profile and settings records their start values and repairs out-of-range values against
 * per-slot default tables; the full reset and the repair after a read share
 * RepairLightingAndColorSets. LIGHTING_FIELDS gives each lighting field a name, a kind and a byte
 * offset, so GetLightingValue and SetLightingValue reach any field by index. SameKey and
 * UsersParts compare records part by part: HasProfileEdits asks whether any part differs, and
 * CarryProfileEdits copies the user's parts, and optionally parts an import set, over a record
 * read from a file.
 */
#include "ProfileRecords.h"

#include <cstring>
#include <cwchar>

#include "StringFormat.h"

namespace {

// Per-slot lighting defaults, indexed by slot 0..3.
const BYTE kDefaultEffect[PROFILE_SLOT_COUNT] = {5, 6, 6, 6};
const BYTE kDefaultDirection[PROFILE_SLOT_COUNT] = {1, 1, 0, 1};
const COLORREF kDefaultColor[PROFILE_SLOT_COUNT] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00};
const BYTE kDefaultBright = 2;
const BYTE kDefaultSpeed = 2;
const BYTE kDefaultColorType = 2;
// A COLORREF above this has bits set outside its three colour bytes, so RepairColor replaces it.
const COLORREF kMaxColor = 0xFFFFFF;

// A slot outside 0..3 takes slot 0's defaults rather than reading past the tables.
int DefaultsIndex(int slot) { return (slot >= 0 && slot < PROFILE_SLOT_COUNT) ? slot : 0; }

// With full the field always takes fallback; otherwise only a value above highest does. For
// example, byLightBright 7 against highest 4 becomes kDefaultBright 2, while 4 stays. BYTE is
// unsigned, so no lower bound is needed.
void RepairByte(BYTE& field, BYTE highest, BYTE fallback, BOOL full) {
    if (full || field > highest) field = fallback;
}

void RepairColor(COLORREF& field, COLORREF fallback, BOOL full) {
    if (full || field > kMaxColor) field = fallback;
}

// Zeroes the whole set, its colours as well as its name, and then names set 0 "DEFAULT" and every
// other set "NEW".
void NameColorSet(tagCOLOR_SET& set, int index) {
    std::memset(&set, 0, sizeof(set));
    CopyTextField(set.szName, index == 0 ? L"DEFAULT" : L"NEW");
}

// Steps shared by the full reset and the repair after a read.
void RepairLightingAndColorSets(tagPROFILE_DATA& data, int slot, BOOL full) {
    const int s = DefaultsIndex(slot);
    tagLIGHT_SETTING& light = data.Lighting;
    RepairByte(light.byLightEffect, 20, kDefaultEffect[s], full);
    RepairByte(light.byLightEffectDirect, 2, kDefaultDirection[s], full);
    RepairByte(light.byLightBright, 4, kDefaultBright, full);
    RepairByte(light.byLightSpeed, 4, kDefaultSpeed, full);
    RepairByte(light.byLightColorType, 7, kDefaultColorType, full);
    // The highest valid index is COLOR_SET_COUNT - 1, which is 4, and anything above it falls back
    // to set 0.
    RepairByte(light.byLightRGBNUM, COLOR_SET_COUNT - 1, 0, full);
    RepairByte(light.bKeyColorType, 1, 0, full);
    RepairColor(light.byLightColor, kDefaultColor[s], full);
    RepairColor(light.byAllKeyColor, kDefaultColor[s], full);
    RepairColor(light.bySingleKeyColor, kDefaultColor[s], full);

    // In a partial repair, a set whose name is empty loses its colours too, because NameColorSet
    // clears the whole set.
    for (int i = 0; i < COLOR_SET_COUNT; ++i) {
        if (full || data.ColorSet[i].szName[0] == L'\0') NameColorSet(data.ColorSet[i], i);
    }
}

// Texts compare up to their terminator: what lies behind it is not part of the text.
bool SameText(const wchar_t* a, const wchar_t* b, size_t capacity) { return std::wcsncmp(a, b, capacity) == 0; }

// Compares field by field, so bytes between fields and text behind a terminator never make two
// keys differ.
bool SameKey(const tagKEY_SETTING& a, const tagKEY_SETTING& b) {
    return a.bySelFunc == b.bySelFunc && a.byBtnFun == b.byBtnFun && a.repeatTime == b.repeatTime &&
           a.byKeyNumber == b.byKeyNumber &&
           std::memcmp(a.byReservedTail, b.byReservedTail, sizeof(a.byReservedTail)) == 0 &&
           SameText(a.launch, b.launch, LAUNCH_CAPACITY) && SameText(a.MacroName, b.MacroName, KEY_MACRO_NAME_CAPACITY);
}

// Part by part, whether the value the user made goes over the file's: they
// changed it from what was shown, or an import set it and it still holds
// what the import gave.
struct UsersParts {
    const tagPROFILE_DATA& shown;
    const tagPROFILE_DATA& edited;
    const tagPROFILE_IMPORT* import;

    // A key counts as the user's when it differs from what was shown, or when the import marked it
    // and it still equals the import's value.
    bool Key(int i) const {
        const tagKEY_SETTING& key = edited.ButtonSet[i];
        return !SameKey(shown.ButtonSet[i], key) ||
               (import && import->parts.Key[i] && SameKey(import->data.ButtonSet[i], key));
    }
    bool Color(int i) const {
        const COLORREF color = edited.ColorSet[0].Color[i];
        return shown.ColorSet[0].Color[i] != color ||
               (import && import->parts.Color[i] && import->data.ColorSet[0].Color[i] == color);
    }
    // Values are compared as ints through GetLightingValue, so byte, flag and colour fields all
    // take one path.
    bool Lighting(int f) const {
        const tagLIGHTING_FIELD& field = LIGHTING_FIELDS[f];
        const int value = GetLightingValue(edited.Lighting, field);
        return GetLightingValue(shown.Lighting, field) != value ||
               (import && import->parts.Lighting[f] && GetLightingValue(import->data.Lighting, field) == value);
    }
};

}  // namespace

// L## #field pastes L onto the stringized field name, giving a wide literal such as
// L"byLightEffect", and the offset comes from offsetof on the same field.
#define LIGHTING_FIELD(field, kind)                                                                                    \
    { L## #field, tagLIGHTING_FIELD::kind, offsetof(tagLIGHT_SETTING, field) }
const tagLIGHTING_FIELD LIGHTING_FIELDS[LIGHTING_FIELD_COUNT] = {
    LIGHTING_FIELD(byLightEffect, BYTE_VALUE),     LIGHTING_FIELD(byLightEffectDirect, BYTE_VALUE),
    LIGHTING_FIELD(byLightBright, BYTE_VALUE),     LIGHTING_FIELD(byLightSpeed, BYTE_VALUE),
    LIGHTING_FIELD(byLightColorType, BYTE_VALUE),  LIGHTING_FIELD(byLightRGBNUM, BYTE_VALUE),
    LIGHTING_FIELD(byLightColor, COLOR_VALUE),     LIGHTING_FIELD(bKeyColorType, FLAG_VALUE),
    LIGHTING_FIELD(bySingleKeyColor, COLOR_VALUE), LIGHTING_FIELD(byAllKeyColor, COLOR_VALUE),
};
#undef LIGHTING_FIELD

// A colour field is read as four bytes at its offset, and any other kind as one byte; a flag is
// returned raw and not normalised.
int GetLightingValue(const tagLIGHT_SETTING& light, const tagLIGHTING_FIELD& field) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&light) + field.offset;
    return field.kind == tagLIGHTING_FIELD::COLOR_VALUE ? (int)*reinterpret_cast<const COLORREF*>(p) : (int)*p;
}

// A byte field keeps only the low byte, so 300 is stored as 44. A flag stores 1 for any non-zero
// value, so 5 becomes 1.
void SetLightingValue(tagLIGHT_SETTING& light, const tagLIGHTING_FIELD& field, int value) {
    BYTE* p = reinterpret_cast<BYTE*>(&light) + field.offset;
    switch (field.kind) {
    case tagLIGHTING_FIELD::BYTE_VALUE: *p = (BYTE)value; break;
    case tagLIGHTING_FIELD::FLAG_VALUE: *p = value != 0 ? 1 : 0; break;
    case tagLIGHTING_FIELD::COLOR_VALUE: *reinterpret_cast<COLORREF*>(p) = (COLORREF)value; break;
    }
}

// Capacity 0 writes nothing, and a null text gives an empty field. With capacity 4, "Hello"
// becomes "Hel" followed by one zero.
void CopyTextField(wchar_t* field, size_t capacity, const wchar_t* text) {
    if (capacity == 0) return;
    size_t length = text ? std::wcslen(text) : 0;
    if (length > capacity - 1) length = capacity - 1;
    if (length) std::memcpy(field, text, length * sizeof(wchar_t));
    std::memset(field + length, 0, (capacity - length) * sizeof(wchar_t));
}

// After the memset, ValidateSettings sets Language to 101, and the lighting stays zero because
// zero passes every range check; only the colour-set names are filled in.
void InitSettings(tagSETTING_INFO& settings) {
    std::memset(&settings, 0, sizeof(settings));
    ValidateSettings(settings);
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i) {
        tagPROFILE_ICONINFO& info = settings.ProfileInfo[i];
        info.ProfileID = i;
        CopyTextField(info.ProfileName, FormatText(L"Profile %d", i).c_str());
    }
}

void ValidateSettings(tagSETTING_INFO& settings) {
    if (settings.Language < LANGUAGE_FIRST || settings.Language > LANGUAGE_LAST) settings.Language = LANGUAGE_FIRST;
    // An out-of-range UI_Autorun becomes 1.
    if (settings.UI_Autorun < 0 || settings.UI_Autorun > 1) settings.UI_Autorun = 1;
    // Profile is a BYTE, so only values above 3 are out of range, and they become slot 1, not slot
    // 0.
    if (settings.Profile > PROFILE_SLOT_COUNT - 1) settings.Profile = 1;
    SetProfileDefaults(settings.Profile, settings.CurrentData, FALSE);
}

// full zeroes the keys and the reserved bytes and resets lighting and colour sets to the slot's
// defaults; the partial repair leaves keys untouched.
void SetProfileDefaults(int slot, tagPROFILE_DATA& data, BOOL full) {
    if (full) {
        std::memset(data.ButtonSet, 0, sizeof(data.ButtonSet));
        std::memset(data.byReserved, 0, sizeof(data.byReserved));
    }
    RepairLightingAndColorSets(data, slot, full);
}

// slot is ignored. Lighting and colours stay zero, and only the colour-set names are set.
void ResetProfileData(int /*slot*/, tagPROFILE_DATA& data) {
    std::memset(&data, 0, sizeof(data));
    for (int i = 0; i < COLOR_SET_COUNT; ++i) NameColorSet(data.ColorSet[i], i);
}

void ClampProfileData(tagPROFILE_DATA& data, int defaultsSlot) {
    RepairLightingAndColorSets(data, defaultsSlot, FALSE);
}

// Lighting, colours and the reserved bytes from PROFILE_RESERVED_COMPARED (1300) to the end of the
// 2600 are not compared.
BOOL IsProfileChanged(const tagPROFILE_DATA& a, const tagPROFILE_DATA& b) {
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        if (!SameKey(a.ButtonSet[i], b.ButtonSet[i])) return TRUE;
    }
    return std::memcmp(a.byReserved, b.byReserved, PROFILE_RESERVED_COMPARED) != 0;
}

// The parts are ORed, so a part marked in either record stays marked. Keys and colours share
// PROFILE_KEY_COUNT.
void AddParts(tagPROFILE_PARTS& parts, const tagPROFILE_PARTS& more) {
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        parts.Key[i] = parts.Key[i] || more.Key[i];
        parts.Color[i] = parts.Color[i] || more.Color[i];
    }
    for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f) parts.Lighting[f] = parts.Lighting[f] || more.Lighting[f];
}

// With no import, only parts that differ from what was shown count.
bool HasProfileEdits(const tagPROFILE_DATA& shown, const tagPROFILE_DATA& edited) {
    const UsersParts users{shown, edited, nullptr};
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i)
        if (users.Key(i) || users.Color(i)) return true;
    for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f)
        if (users.Lighting(f)) return true;
    return false;
}

// Parts that are not carried keep the file's values, and colours are carried for set 0 only.
void CarryProfileEdits(const tagPROFILE_DATA& shown, const tagPROFILE_DATA& edited, tagPROFILE_DATA& file,
                       const tagPROFILE_IMPORT* import) {
    const UsersParts users{shown, edited, import};
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        if (users.Key(i)) file.ButtonSet[i] = edited.ButtonSet[i];
        if (users.Color(i)) file.ColorSet[0].Color[i] = edited.ColorSet[0].Color[i];
    }
    for (int f = 0; f < LIGHTING_FIELD_COUNT; ++f) {
        if (users.Lighting(f))
            SetLightingValue(file.Lighting, LIGHTING_FIELDS[f], GetLightingValue(edited.Lighting, LIGHTING_FIELDS[f]));
    }
}
