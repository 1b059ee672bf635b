// The plain records that hold everything the user configures: settings, the
// four profile descriptors, one slot's key assignments and lighting, macros.
// Linkward and the settings library share them and the rules below.
// Records are large (a profile is over 100 KB): keep them off small stacks.
#pragma once
#include <windows.h>

#include <cstddef>

constexpr int PROFILE_SLOT_COUNT = 4;   // slot 0 is PC mode, 1..3 the profiles
constexpr int PROFILE_KEY_COUNT = 111;  // key slots 0..110
constexpr int COLOR_SET_COUNT = 5;
constexpr int MACRO_EVENT_COUNT = 80;
constexpr int PROFILE_RESERVED_SIZE = 2600;
constexpr int PROFILE_RESERVED_COMPARED = 1300;
constexpr int KEY_RESERVED_SIZE = 16;

// Text capacities, terminator included.
constexpr int PROFILE_NAME_CAPACITY = 260;
constexpr int LAUNCH_CAPACITY = 520;
constexpr int KEY_MACRO_NAME_CAPACITY = 50;
constexpr int COLOR_SET_NAME_CAPACITY = 50;
constexpr int MACRO_NAME_CAPACITY = 520;

constexpr BYTE LANGUAGE_FIRST = 101;  // "Strings.xml" beside the library
constexpr BYTE LANGUAGE_LAST = 107;

// One key's assignment.
struct tagKEY_SETTING {
    BYTE bySelFunc;                   // function class; 0 = the key's default
    int byBtnFun;                     // function code
    wchar_t launch[LAUNCH_CAPACITY];  // program of a launch-program key
    wchar_t MacroName[KEY_MACRO_NAME_CAPACITY];
    WORD repeatTime;                         // carried only
    BYTE byKeyNumber;                        // device key code of a single-key function
    BYTE byReservedTail[KEY_RESERVED_SIZE];  // always zero
};

// One slot's lighting.
struct tagLIGHT_SETTING {
    BYTE byLightEffect;        // 0..20
    BYTE byLightEffectDirect;  // 0..2
    BYTE byLightBright;        // 0..4
    BYTE byLightSpeed;         // 0..4
    BYTE byLightColorType;     // 0..7
    BYTE byLightRGBNUM;        // colour set being edited, 0..4
    COLORREF byLightColor;
    BYTE bKeyColorType;  // 0..1
    COLORREF bySingleKeyColor;
    COLORREF byAllKeyColor;
};

// The lighting record's fields, in the record's order and the file's.
struct tagLIGHTING_FIELD {
    const wchar_t* name;
    enum Kind { BYTE_VALUE, COLOR_VALUE, FLAG_VALUE } kind;  // a flag is 1 for any non-zero value
    size_t offset;
};
constexpr int LIGHTING_FIELD_COUNT = 10;
extern const tagLIGHTING_FIELD LIGHTING_FIELDS[LIGHTING_FIELD_COUNT];
int GetLightingValue(const tagLIGHT_SETTING& light, const tagLIGHTING_FIELD& field);
void SetLightingValue(tagLIGHT_SETTING& light, const tagLIGHTING_FIELD& field, int value);

// A named set of key colours; only set 0 is stored and sent.
struct tagCOLOR_SET {
    wchar_t szName[COLOR_SET_NAME_CAPACITY];
    COLORREF Color[PROFILE_KEY_COUNT];
};

// One slot's data.
struct tagPROFILE_DATA {
    tagKEY_SETTING ButtonSet[PROFILE_KEY_COUNT];
    tagLIGHT_SETTING Lighting;
    BYTE byReserved[PROFILE_RESERVED_SIZE];  // always zero, in no file
    tagCOLOR_SET ColorSet[COLOR_SET_COUNT];
};

// A profile descriptor, one per slot in config.ini.
struct tagPROFILE_ICONINFO {
    int ProfileID;                               // number of its [MyXlistIconInfo<n>] section
    wchar_t ProfileName[PROFILE_NAME_CAPACITY];  // names Profiles\<name>.profile and .ini
    wchar_t ProfileIconName[PROFILE_NAME_CAPACITY];
    int ProfileColor;
};

// The settings record.
struct tagSETTING_INFO {
    BYTE Plug;       // as Linkward records it; not acted on
    BYTE Profile;    // current slot 0..3
    BYTE Language;   // 101..107
    int UI_Autorun;  // 0 or 1
    tagPROFILE_ICONINFO ProfileInfo[PROFILE_SLOT_COUNT];
    tagPROFILE_DATA CurrentData;
};

// The upload sends the event array byte for byte: no padding allowed.
#pragma pack(push, 1)
struct tagMACRO_EVENT {
    BYTE attributeH;  // bit 7 press; bits 6..0 = value bits 14..8
    BYTE attributeL;  // value bits 7..0
    BYTE map;         // device key code, mouse button or move
};
#pragma pack(pop)
static_assert(sizeof(tagMACRO_EVENT) == 3, "a macro event is exactly three bytes");
static_assert(offsetof(tagMACRO_EVENT, attributeL) == 1 && offsetof(tagMACRO_EVENT, map) == 2,
              "macro event bytes in device order");

// A macro: the content of one macro file.
struct tagMACRO_INFO {
    WORD Repeat;
    wchar_t MacroName[MACRO_NAME_CAPACITY];
    tagMACRO_EVENT Event[MACRO_EVENT_COUNT];  // the first all-zero event ends the list
};
static_assert(sizeof(tagMACRO_INFO::Event) == 3 * MACRO_EVENT_COUNT, "events packed");

// Copies a text into a fixed field, cut to capacity - 1 and the rest zeroed, so
// two fields holding the same text are equal byte for byte.
void CopyTextField(wchar_t* field, size_t capacity, const wchar_t* text);
template <size_t N>
inline void CopyTextField(wchar_t (&field)[N], const wchar_t* text) {
    CopyTextField(field, N, text);
}

// Gives a settings record its start values (PC mode, "Profile 0".."Profile 3").
void InitSettings(tagSETTING_INFO& settings);
// Repairs the [Setting] fields and the current slot's out-of-range values.
void ValidateSettings(tagSETTING_INFO& settings);
// full: the slot's data becomes its defaults; otherwise out-of-range values are repaired.
void SetProfileDefaults(int slot, tagPROFILE_DATA& data, BOOL full);
// Empties a record before a profile file is read into it (lighting all zero).
void ResetProfileData(int slot, tagPROFILE_DATA& data);
// The repair run after every profile-file read, with the defaults of the given slot.
void ClampProfileData(tagPROFILE_DATA& data, int defaultsSlot);
// TRUE when the key assignments (or the compared reserved bytes) differ.
BOOL IsProfileChanged(const tagPROFILE_DATA& a, const tagPROFILE_DATA& b);
// The parts of a slot's data that are set one by one: each key's record (one
// choice of what the key does), each key colour of set 0, each lighting field.
struct tagPROFILE_PARTS {
    bool Key[PROFILE_KEY_COUNT];
    bool Color[PROFILE_KEY_COUNT];
    bool Lighting[LIGHTING_FIELD_COUNT];
};

// Adds the parts marked in more to parts.
void AddParts(tagPROFILE_PARTS& parts, const tagPROFILE_PARTS& more);

// An import into a profile whose file could not be read: the parts the
// imported file held, and the record as the import left it.
struct tagPROFILE_IMPORT {
    tagPROFILE_PARTS parts;
    tagPROFILE_DATA data;
};

// A profile was shown as `shown` while its file could not be read, and the
// user made it `edited`: what they changed goes over what the file holds,
// now read into `file`. Each part the user changed keeps the user's value,
// and so does each part an import (when given) set that the user left as the
// import gave it; all else is the file's.
void CarryProfileEdits(const tagPROFILE_DATA& shown, const tagPROFILE_DATA& edited, tagPROFILE_DATA& file,
                       const tagPROFILE_IMPORT* import = nullptr);
// Whether the user changed any part that CarryProfileEdits would carry.
bool HasProfileEdits(const tagPROFILE_DATA& shown, const tagPROFILE_DATA& edited);
