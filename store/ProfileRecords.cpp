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
const COLORREF kMaxColor = 0xFFFFFF;

// A slot outside 0..3 takes slot 0's defaults rather than reading past the tables.
int DefaultsIndex(int slot) { return (slot >= 0 && slot < PROFILE_SLOT_COUNT) ? slot : 0; }

void RepairByte(BYTE& field, BYTE highest, BYTE fallback, BOOL full) {
    if (full || field > highest) field = fallback;
}

void RepairColor(COLORREF& field, COLORREF fallback, BOOL full) {
    if (full || field > kMaxColor) field = fallback;
}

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
    RepairByte(light.byLightRGBNUM, COLOR_SET_COUNT - 1, 0, full);
    RepairByte(light.bKeyColorType, 1, 0, full);
    RepairColor(light.byLightColor, kDefaultColor[s], full);
    RepairColor(light.byAllKeyColor, kDefaultColor[s], full);
    RepairColor(light.bySingleKeyColor, kDefaultColor[s], full);

    for (int i = 0; i < COLOR_SET_COUNT; ++i) {
        if (full || data.ColorSet[i].szName[0] == L'\0') NameColorSet(data.ColorSet[i], i);
    }
}

// Texts compare up to their terminator: what lies behind it is not part of the text.
bool SameText(const wchar_t* a, const wchar_t* b, size_t capacity) { return std::wcsncmp(a, b, capacity) == 0; }

bool SameKey(const tagKEY_SETTING& a, const tagKEY_SETTING& b) {
    return a.bySelFunc == b.bySelFunc && a.byBtnFun == b.byBtnFun && a.repeatTime == b.repeatTime &&
           a.byKeyNumber == b.byKeyNumber &&
           std::memcmp(a.byReservedTail, b.byReservedTail, sizeof(a.byReservedTail)) == 0 &&
           SameText(a.launch, b.launch, LAUNCH_CAPACITY) && SameText(a.MacroName, b.MacroName, KEY_MACRO_NAME_CAPACITY);
}

}  // namespace

void CopyTextField(wchar_t* field, size_t capacity, const wchar_t* text) {
    if (capacity == 0) return;
    size_t length = text ? std::wcslen(text) : 0;
    if (length > capacity - 1) length = capacity - 1;
    if (length) std::memcpy(field, text, length * sizeof(wchar_t));
    std::memset(field + length, 0, (capacity - length) * sizeof(wchar_t));
}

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
    if (settings.UI_Autorun < 0 || settings.UI_Autorun > 1) settings.UI_Autorun = 1;
    if (settings.Profile > PROFILE_SLOT_COUNT - 1) settings.Profile = 1;
    SetProfileDefaults(settings.Profile, settings.CurrentData, FALSE);
}

void SetProfileDefaults(int slot, tagPROFILE_DATA& data, BOOL full) {
    if (full) {
        std::memset(data.ButtonSet, 0, sizeof(data.ButtonSet));
        std::memset(data.byReserved, 0, sizeof(data.byReserved));
    }
    RepairLightingAndColorSets(data, slot, full);
}

void ResetProfileData(int /*slot*/, tagPROFILE_DATA& data) {
    std::memset(&data, 0, sizeof(data));
    for (int i = 0; i < COLOR_SET_COUNT; ++i) NameColorSet(data.ColorSet[i], i);
}

void ClampProfileData(tagPROFILE_DATA& data, int defaultsSlot) {
    RepairLightingAndColorSets(data, defaultsSlot, FALSE);
}

BOOL IsProfileChanged(const tagPROFILE_DATA& a, const tagPROFILE_DATA& b) {
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        if (!SameKey(a.ButtonSet[i], b.ButtonSet[i])) return TRUE;
    }
    return std::memcmp(a.byReserved, b.byReserved, PROFILE_RESERVED_COMPARED) != 0;
}

void CarryProfileEdits(const tagPROFILE_DATA& shown, const tagPROFILE_DATA& edited, tagPROFILE_DATA& file) {
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        if (!SameKey(shown.ButtonSet[i], edited.ButtonSet[i])) file.ButtonSet[i] = edited.ButtonSet[i];
        if (shown.ColorSet[0].Color[i] != edited.ColorSet[0].Color[i])
            file.ColorSet[0].Color[i] = edited.ColorSet[0].Color[i];
    }
    // Records are made zeroed and copied whole, so their padding compares too.
    if (std::memcmp(&shown.Lighting, &edited.Lighting, sizeof(tagLIGHT_SETTING)) != 0) file.Lighting = edited.Lighting;
}
