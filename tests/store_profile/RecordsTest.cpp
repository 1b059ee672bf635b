// Defaults, repair and comparison rules of the settings and profile records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ProfileRecords.h"
#include "StoreTestUtil.h"

namespace {

// One row of the settings repair table: store writes a single field of a zeroed record, field
// reads that field back after ValidateSettings, and repaired is the value it must then hold; what
// labels a failing row.
struct SettingsCase {
    const char* what;
    std::function<void(tagSETTING_INFO&)> store;
    std::function<int(const tagSETTING_INFO&)> field;
    int repaired;
};

// The rows mark each range by its edges. Profile keeps 0 to 3 and turns 4 or 255 into 1. Language
// keeps 101 and 107 and turns 0, 100 and 108 into 101. UI_Autorun keeps 0 and turns -1 and 2 into
// 1.
TEST(SettingsRecord, ValidateRepairsOutOfRangeFields) {
    const SettingsCase cases[] = {
        {"Profile 0 (PC mode)", [](tagSETTING_INFO& s) { s.Profile = 0; },
         [](const tagSETTING_INFO& s) { return (int)s.Profile; }, 0},
        {"Profile 3", [](tagSETTING_INFO& s) { s.Profile = 3; },
         [](const tagSETTING_INFO& s) { return (int)s.Profile; }, 3},
        {"Profile 4", [](tagSETTING_INFO& s) { s.Profile = 4; },
         [](const tagSETTING_INFO& s) { return (int)s.Profile; }, 1},
        {"Profile 255", [](tagSETTING_INFO& s) { s.Profile = 255; },
         [](const tagSETTING_INFO& s) { return (int)s.Profile; }, 1},
        {"Language 0", [](tagSETTING_INFO& s) { s.Language = 0; },
         [](const tagSETTING_INFO& s) { return (int)s.Language; }, 101},
        {"Language 100", [](tagSETTING_INFO& s) { s.Language = 100; },
         [](const tagSETTING_INFO& s) { return (int)s.Language; }, 101},
        {"Language 108", [](tagSETTING_INFO& s) { s.Language = 108; },
         [](const tagSETTING_INFO& s) { return (int)s.Language; }, 101},
        {"Language 101", [](tagSETTING_INFO& s) { s.Language = 101; },
         [](const tagSETTING_INFO& s) { return (int)s.Language; }, 101},
        {"Language 107", [](tagSETTING_INFO& s) { s.Language = 107; },
         [](const tagSETTING_INFO& s) { return (int)s.Language; }, 107},
        {"UI_Autorun -1", [](tagSETTING_INFO& s) { s.UI_Autorun = -1; },
         [](const tagSETTING_INFO& s) { return s.UI_Autorun; }, 1},
        {"UI_Autorun 2", [](tagSETTING_INFO& s) { s.UI_Autorun = 2; },
         [](const tagSETTING_INFO& s) { return s.UI_Autorun; }, 1},
        {"UI_Autorun 0", [](tagSETTING_INFO& s) { s.UI_Autorun = 0; },
         [](const tagSETTING_INFO& s) { return s.UI_Autorun; }, 0},
    };
    // Each row starts from a freshly zeroed record, so only the one stored field differs between
    // rows. The other fields are zero and may be repaired too, but only the stored field is
    // checked.
    for (const auto& c : cases) {
        auto settings = storetest::Zeroed<tagSETTING_INFO>();
        c.store(*settings);
        ValidateSettings(*settings);
        EXPECT_EQ(c.field(*settings), c.repaired) << c.what;
    }
}

// Profile 2 is set so that repairing the current data uses slot 2's defaults. Effect 21 is one
// past the highest effect kept, and 0x01000000 is above 24 bits of colour. They become 6 and
// 0xFF0000, the slot 2 row of kSlotDefaults.
TEST(SettingsRecord, ValidateRepairsTheCurrentSlotsLightingWithItsDefaults) {
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    settings->Profile = 2;
    settings->CurrentData.Lighting.byLightEffect = 21;
    settings->CurrentData.Lighting.byLightColor = 0x01000000;
    ValidateSettings(*settings);
    EXPECT_EQ(settings->CurrentData.Lighting.byLightEffect, 6);
    EXPECT_EQ(settings->CurrentData.Lighting.byLightColor, 0xFF0000u);
}

TEST(SettingsRecord, InitStartsInPcModeWithNumberedDescriptors) {
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    // Every byte is overwritten with 0xAB so that each check below proves InitSettings wrote that
    // field, rather than finding the zero that Zeroed left.
    std::memset(settings.get(), 0xAB, sizeof(*settings));
    InitSettings(*settings);
    EXPECT_EQ(settings->Profile, 0);
    EXPECT_EQ(settings->Language, 101);
    EXPECT_EQ(settings->Plug, 0);
    // These are the expected names by slot index; the loop reads names[i], so PROFILE_SLOT_COUNT
    // may not exceed these four entries.
    const wchar_t* names[] = {L"Profile 0", L"Profile 1", L"Profile 2", L"Profile 3"};
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i) {
        const tagPROFILE_ICONINFO& info = settings->ProfileInfo[i];
        EXPECT_EQ(info.ProfileID, i);
        EXPECT_STREQ(info.ProfileName, names[i]);
        EXPECT_STREQ(info.ProfileIconName, L"");
        EXPECT_EQ(info.ProfileColor, 0);
    }
    EXPECT_STREQ(settings->CurrentData.ColorSet[0].szName, L"DEFAULT");
    EXPECT_EQ(settings->CurrentData.ButtonSet[0].bySelFunc, 0);
}

// Lighting defaults that differ by slot. Brightness, speed, colour type, RGB number and key colour
// type are shared by all slots and are checked as constants in the full reset test.
struct SlotDefaults {
    int slot;
    BYTE effect;
    BYTE direction;
    COLORREF color;
};
const SlotDefaults kSlotDefaults[] = {
    {0, 5, 1, 0xFFFFFF},
    {1, 6, 1, 0x0000FF},
    {2, 6, 0, 0xFF0000},
    {3, 6, 1, 0x00FF00},
};

// A record with every field away from its defaults.
std::unique_ptr<tagPROFILE_DATA> DirtyProfile() {
    // Every lighting value here is away from its default but still inside its range (effect 19,
    // direction 2, brightness 4, speed 0, colour type 7). A repair without the full flag must
    // therefore leave them all as they are. The memcmp in the repair table relies on this.
    auto data = storetest::Zeroed<tagPROFILE_DATA>();
    for (auto& key : data->ButtonSet) {
        key.bySelFunc = 'V';
        // 0x200 does not fit in a byte; the repair table later reads this exact value back from
        // ButtonSet[3] to show the keys were left alone.
        key.byBtnFun = 0x200;
        CopyTextField(key.MacroName, L"m");
        key.byKeyNumber = 9;
    }
    // Reserved bytes set to 7 let the clamp test check that byReserved[0] survives a repair.
    std::memset(data->byReserved, 7, sizeof(data->byReserved));
    tagLIGHT_SETTING& l = data->Lighting;
    l.byLightEffect = 19;
    l.byLightEffectDirect = 2;
    l.byLightBright = 4;
    l.byLightSpeed = 0;
    l.byLightColorType = 7;
    l.byLightRGBNUM = 3;
    l.byLightColor = 0x123456;
    l.bKeyColorType = 1;
    l.bySingleKeyColor = 0x010101;
    l.byAllKeyColor = 0x020202;
    for (auto& set : data->ColorSet) {
        CopyTextField(set.szName, L"Mine");
        for (auto& c : set.Color) c = 0x445566;
    }
    return data;
}

// With the full flag, SetProfileDefaults replaces everything with the slot's defaults. The one
// colour fills byLightColor, bySingleKeyColor and byAllKeyColor. Set 0 is named DEFAULT and the
// others NEW, all with zero colours. Keys and reserved bytes are zeroed.
TEST(ProfileRecord, FullResetGivesEachSlotItsDefaults) {
    for (const auto& d : kSlotDefaults) {
        auto data = DirtyProfile();
        SetProfileDefaults(d.slot, *data, TRUE);
        const tagLIGHT_SETTING& l = data->Lighting;
        EXPECT_EQ(l.byLightEffect, d.effect) << "slot " << d.slot;
        EXPECT_EQ(l.byLightEffectDirect, d.direction) << "slot " << d.slot;
        EXPECT_EQ(l.byLightBright, 2);
        EXPECT_EQ(l.byLightSpeed, 2);
        EXPECT_EQ(l.byLightColorType, 2);
        EXPECT_EQ(l.byLightRGBNUM, 0);
        EXPECT_EQ(l.bKeyColorType, 0);
        EXPECT_EQ(l.byLightColor, d.color) << "slot " << d.slot;
        EXPECT_EQ(l.bySingleKeyColor, d.color);
        EXPECT_EQ(l.byAllKeyColor, d.color);
        for (int i = 0; i < COLOR_SET_COUNT; ++i) {
            EXPECT_STREQ(data->ColorSet[i].szName, i == 0 ? L"DEFAULT" : L"NEW");
            EXPECT_TRUE(storetest::AllZero(data->ColorSet[i].Color, sizeof(data->ColorSet[i].Color)));
        }
        EXPECT_TRUE(storetest::AllZero(data->ButtonSet, sizeof(data->ButtonSet)));
        EXPECT_TRUE(storetest::AllZero(data->byReserved, sizeof(data->byReserved)));
    }
}

// One lighting repair row: set and get reach a single field through a DWORD, slot picks whose
// defaults replace an out-of-range value, and repaired is the value expected after the repair.
struct RepairCase {
    const char* field;
    std::function<void(tagLIGHT_SETTING&, DWORD)> set;
    std::function<DWORD(const tagLIGHT_SETTING&)> get;
    int slot;
    DWORD stored;
    DWORD repaired;
};

// Expands to three initializers, the field name as text, a setter that casts the DWORD to the
// field's own type, and a getter widening it back, so each row names the field once.
#define LIGHT_FIELD(name)                                                                                              \
#name, [](tagLIGHT_SETTING & l,                                                                                    \
              DWORD v) { l.name = (decltype(l.name))v; }, [](const tagLIGHT_SETTING& l) { return (DWORD)l.name; }

TEST(ProfileRecord, RepairWithoutFullFlagFixesOnlyOutOfRangeValues) {
    // Rows come in pairs at the range edge. Effect keeps 20, while 21 becomes slot 2's 6 and 255
    // becomes slot 0's 5. Direction 3 becomes 0 in slot 2 and 1 in slot 3. Brightness and speed
    // turn 5 into 2. Colour type keeps 7 and RGB number keeps 4. Colours above 0xFFFFFF take the
    // slot's colour.
    const RepairCase cases[] = {
        {LIGHT_FIELD(byLightEffect), 2, 20, 20},
        {LIGHT_FIELD(byLightEffect), 2, 21, 6},
        {LIGHT_FIELD(byLightEffect), 0, 255, 5},
        {LIGHT_FIELD(byLightEffectDirect), 2, 3, 0},
        {LIGHT_FIELD(byLightEffectDirect), 3, 3, 1},
        {LIGHT_FIELD(byLightEffectDirect), 2, 2, 2},
        {LIGHT_FIELD(byLightBright), 1, 5, 2},
        {LIGHT_FIELD(byLightBright), 1, 4, 4},
        {LIGHT_FIELD(byLightSpeed), 1, 5, 2},
        {LIGHT_FIELD(byLightSpeed), 1, 0, 0},
        {LIGHT_FIELD(byLightColorType), 1, 8, 2},
        {LIGHT_FIELD(byLightColorType), 1, 7, 7},
        {LIGHT_FIELD(byLightRGBNUM), 1, 5, 0},
        {LIGHT_FIELD(byLightRGBNUM), 1, 4, 4},
        {LIGHT_FIELD(bKeyColorType), 1, 2, 0},
        {LIGHT_FIELD(bKeyColorType), 1, 1, 1},
        {LIGHT_FIELD(byLightColor), 3, 0x1000000, 0x00FF00},
        {LIGHT_FIELD(byLightColor), 3, 0xFFFFFF, 0xFFFFFF},
        {LIGHT_FIELD(bySingleKeyColor), 1, 0xFFFFFFFF, 0x0000FF},
        {LIGHT_FIELD(bySingleKeyColor), 1, 0, 0},
        {LIGHT_FIELD(byAllKeyColor), 2, 0x1000000, 0xFF0000},
        {LIGHT_FIELD(byAllKeyColor), 2, 0xABCDEF, 0xABCDEF},
    };
    for (const auto& c : cases) {
        auto data = DirtyProfile();
        c.set(data->Lighting, c.stored);
        // Kept before the repair; writing the expected value into this copy at the next step turns
        // the whole-record memcmp into a check that no other lighting field moved.
        tagLIGHT_SETTING before = data->Lighting;
        SetProfileDefaults(c.slot, *data, FALSE);
        EXPECT_EQ(c.get(data->Lighting), c.repaired) << c.field << " = " << c.stored << ", slot " << c.slot;
        // Every other (in-range) field stays as it was.
        c.set(before, c.repaired);
        EXPECT_EQ(std::memcmp(&before, &data->Lighting, sizeof(before)), 0) << c.field;
        // Without the full flag the key records are not reset, so DirtyProfile's 0x200 must still
        // be there.
        EXPECT_EQ(data->ButtonSet[3].byBtnFun, 0x200) << "keys untouched without the full flag";
    }
}

// Without the full flag, only sets with an empty name get one: DEFAULT for set 0 and NEW for
// others. Their colours are cleared, as Color[110] reading 0 shows. Named sets keep their name and
// their 0x445566 colours.
TEST(ProfileRecord, RepairNamesOnlyUnnamedColourSets) {
    auto data = DirtyProfile();
    data->ColorSet[0].szName[0] = L'\0';
    data->ColorSet[2].szName[0] = L'\0';
    SetProfileDefaults(1, *data, FALSE);
    const wchar_t* names[] = {L"DEFAULT", L"Mine", L"NEW", L"Mine", L"Mine"};
    const COLORREF colors[] = {0, 0x445566, 0, 0x445566, 0x445566};
    for (int i = 0; i < COLOR_SET_COUNT; ++i) {
        EXPECT_STREQ(data->ColorSet[i].szName, names[i]) << "set " << i;
        EXPECT_EQ(data->ColorSet[i].Color[110], colors[i]) << "set " << i;
    }
}

// ClampProfileData takes the defaults slot as its second argument, the reverse of
// SetProfileDefaults. Effect 30, direction 9 and colour 0x7F000000 are all out of range and take
// that slot's defaults. Brightness 4 is in range and stays.
TEST(ProfileRecord, ClampUsesTheGivenDefaultsSlot) {
    const struct {
        int defaultsSlot;
        BYTE effect;
        BYTE direction;
        COLORREF color;
    } cases[] = {
        {0, 5, 1, 0xFFFFFF},
        {3, 6, 1, 0x00FF00},
        {2, 6, 0, 0xFF0000},
    };
    for (const auto& c : cases) {
        auto data = DirtyProfile();
        data->Lighting.byLightEffect = 30;
        data->Lighting.byLightEffectDirect = 9;
        data->Lighting.byLightColor = 0x7F000000;
        ClampProfileData(*data, c.defaultsSlot);
        EXPECT_EQ(data->Lighting.byLightEffect, c.effect) << c.defaultsSlot;
        EXPECT_EQ(data->Lighting.byLightEffectDirect, c.direction) << c.defaultsSlot;
        EXPECT_EQ(data->Lighting.byLightColor, c.color) << c.defaultsSlot;
        EXPECT_EQ(data->Lighting.byLightBright, 4) << "in range, kept";
        EXPECT_EQ(data->byReserved[0], 7) << "reserved untouched by the repair";
    }
}

// Unlike the full SetProfileDefaults, ResetProfileData leaves lighting all zero whatever slot is
// passed; only the colour set names are filled in.
TEST(ProfileRecord, ResetEmptiesEverythingAndNamesTheColourSets) {
    auto data = DirtyProfile();
    ResetProfileData(2, *data);
    EXPECT_TRUE(storetest::AllZero(data->ButtonSet, sizeof(data->ButtonSet)));
    EXPECT_TRUE(storetest::AllZero(&data->Lighting, sizeof(data->Lighting))) << "no slot defaults";
    EXPECT_TRUE(storetest::AllZero(data->byReserved, sizeof(data->byReserved)));
    for (int i = 0; i < COLOR_SET_COUNT; ++i) {
        EXPECT_STREQ(data->ColorSet[i].szName, i == 0 ? L"DEFAULT" : L"NEW");
        EXPECT_TRUE(storetest::AllZero(data->ColorSet[i].Color, sizeof(data->ColorSet[i].Color)));
    }
}

struct ChangeCase {
    const char* what;
    std::function<void(tagPROFILE_DATA&)> change;
    BOOL changed;
};

// IsProfileChanged looks at every part of the key records and at the first
// PROFILE_RESERVED_COMPARED reserved bytes. Lighting and colour sets never count. Each row is
// checked both ways round, so the answer must not depend on argument order.
TEST(ProfileRecord, IsProfileChangedLooksAtKeysAndReservedStartOnly) {
    const ChangeCase cases[] = {
        {"nothing", [](tagPROFILE_DATA&) {}, FALSE},
        {"lighting",
         [](tagPROFILE_DATA& d) {
             d.Lighting.byLightEffect = 3;
             d.Lighting.byLightColor = 1;
         },
         FALSE},
        {"colour sets",
         [](tagPROFILE_DATA& d) {
             d.ColorSet[0].Color[4] = 9;
             CopyTextField(d.ColorSet[1].szName, L"X");
         },
         FALSE},
        {"bySelFunc", [](tagPROFILE_DATA& d) { d.ButtonSet[0].bySelFunc = 'Q'; }, TRUE},
        {"byBtnFun", [](tagPROFILE_DATA& d) { d.ButtonSet[50].byBtnFun = -1; }, TRUE},
        {"repeatTime", [](tagPROFILE_DATA& d) { d.ButtonSet[1].repeatTime = 1; }, TRUE},
        {"byKeyNumber", [](tagPROFILE_DATA& d) { d.ButtonSet[2].byKeyNumber = 0x58; }, TRUE},
        {"reserved tail", [](tagPROFILE_DATA& d) { d.ButtonSet[3].byReservedTail[KEY_RESERVED_SIZE - 1] = 1; }, TRUE},
        {"MacroName of slot 110", [](tagPROFILE_DATA& d) { CopyTextField(d.ButtonSet[110].MacroName, L"Macro 1"); },
         TRUE},
        {"launch", [](tagPROFILE_DATA& d) { CopyTextField(d.ButtonSet[7].launch, L"C:\\a.exe"); }, TRUE},
        {"last character of launch",
         [](tagPROFILE_DATA& d) {
             // Fills launch up to the last place before its final element, so the text's end moves
             // to the edge of the field and that last character is compared too.
             for (int i = 0; i < LAUNCH_CAPACITY - 1; ++i) d.ButtonSet[7].launch[i] = L'a';
         },
         TRUE},
        {"byReserved[1299]", [](tagPROFILE_DATA& d) { d.byReserved[PROFILE_RESERVED_COMPARED - 1] = 1; }, TRUE},
        {"byReserved[1300]", [](tagPROFILE_DATA& d) { d.byReserved[PROFILE_RESERVED_COMPARED] = 1; }, FALSE},
    };
    for (const auto& c : cases) {
        // Both records are reset alike from zero, so the row's change is the only difference
        // between them.
        auto a = storetest::Zeroed<tagPROFILE_DATA>();
        auto b = storetest::Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *a);
        ResetProfileData(1, *b);
        c.change(*b);
        EXPECT_EQ(IsProfileChanged(*a, *b), c.changed) << c.what;
        EXPECT_EQ(IsProfileChanged(*b, *a), c.changed) << c.what << " (reversed)";
    }
}

// A text shortened in place leaves its old characters behind the terminator;
// that must not raise a "save changes?" question.
TEST(ProfileRecord, CharactersAfterTheTerminatorAreNoChange) {
    // Text fields are compared only up to their terminator.
    auto a = storetest::Zeroed<tagPROFILE_DATA>();
    auto b = storetest::Zeroed<tagPROFILE_DATA>();
    CopyTextField(a->ButtonSet[5].launch, L"C:\\x.exe");
    CopyTextField(b->ButtonSet[5].launch, L"C:\\x.exe");
    // Index 20 lies past the terminator of the eight-character path, so the Z is a leftover and
    // not part of the text.
    b->ButtonSet[5].launch[20] = L'Z';
    CopyTextField(a->ButtonSet[9].MacroName, L"Macro 2");
    // Twelve wide characters are copied: "Macro 2" (7), its terminator, "old" (3) and the
    // literal's own terminator. The stale "old" stays behind the first terminator.
    std::memcpy(b->ButtonSet[9].MacroName, L"Macro 2\0old", 12 * sizeof(wchar_t));
    EXPECT_FALSE(IsProfileChanged(*a, *b));
    // Index 3 is the x of the path, inside the text, so this difference must count.
    b->ButtonSet[5].launch[3] = L'y';
    EXPECT_TRUE(IsProfileChanged(*a, *b));
}

// No size is passed, so the capacity comes from the field's declared array. Five places hold at
// most four characters plus the terminator, so "abcdefg" becomes "abcd". A shorter text zero-fills
// the rest, and a null source empties the whole field.
TEST(ProfileRecord, CopyTextFieldCutsToCapacityAndZeroFills) {
    wchar_t field[5];
    std::memset(field, 0xFF, sizeof(field));
    CopyTextField(field, L"abcdefg");
    EXPECT_STREQ(field, L"abcd");
    CopyTextField(field, L"x");
    EXPECT_EQ(std::wstring(field, 5), std::wstring(L"x\0\0\0\0", 5));
    CopyTextField(field, nullptr);
    EXPECT_TRUE(storetest::AllZero(field, sizeof(field)));
}

}  // namespace

// A profile shown while its file could not be read: what the user changed
// from what was shown goes over the file once it is read, part by part (a
// key's record, a key colour, a lighting field); all else is the file's. One
// lighting value changed used to take the whole lighting record over, the
// effect and brightness shown (0) with it.
TEST(ProfileRecord, EditsMadeBeforeTheFileWasReadGoOverItPartByPart) {
    // shown is what was displayed, edited is what the user made of it, and file is what the read
    // finally returned. The edits are the parts where edited differs from shown.
    auto shown = storetest::Zeroed<tagPROFILE_DATA>(), edited = storetest::Zeroed<tagPROFILE_DATA>(),
         file = storetest::Zeroed<tagPROFILE_DATA>();
    ResetProfileData(1, *shown);
    *edited = *shown;
    edited->ButtonSet[4].bySelFunc = 0x51;    // a key the user gave another function
    edited->ColorSet[0].Color[9] = 0x00AB00;  // a key colour the user set
    edited->Lighting.byLightSpeed = 3;        // one lighting value the user set
    // The file starts from slot 1's full defaults, so its colour is 0x0000FF, the slot 1 row of
    // kSlotDefaults.
    SetProfileDefaults(1, *file, TRUE);
    file->Lighting.byLightEffect = 11;
    file->Lighting.byLightBright = 1;
    file->Lighting.byLightSpeed = 1;
    file->ButtonSet[4].bySelFunc = 0x55;
    file->ButtonSet[7].bySelFunc = 0x57;
    file->ColorSet[0].Color[10] = 0x0000CD;

    // Key 4, colour 9 and the lighting speed differ between shown and edited, so those three go
    // over the file. Key 7, colour 10, effect and brightness were not touched by the user and keep
    // the file's values.
    CarryProfileEdits(*shown, *edited, *file);
    EXPECT_EQ(file->ButtonSet[4].bySelFunc, 0x51) << "the user's key";
    EXPECT_EQ(file->ButtonSet[7].bySelFunc, 0x57) << "the file's key the user did not touch";
    EXPECT_EQ(file->ColorSet[0].Color[9], 0x00AB00u);
    EXPECT_EQ(file->ColorSet[0].Color[10], 0x0000CDu);
    EXPECT_EQ(file->Lighting.byLightSpeed, 3) << "the user's lighting value";
    EXPECT_EQ(file->Lighting.byLightEffect, 11) << "the lighting values the user left are the file's";
    EXPECT_EQ(file->Lighting.byLightBright, 1);
    EXPECT_EQ(file->Lighting.byLightColor, 0x0000FFu) << "slot 1's default colour, from the file";
}

// Whether there is anything to carry: one changed part of any kind is enough,
// a lighting value alone too (key changes alone are what the save question
// compares).
TEST(ProfileRecord, AnyPartChangedCountsAsAnEdit) {
    // HasProfileEdits counts a change in any part, a key record, a key colour or one lighting
    // value. This is wider than IsProfileChanged, which ignores lighting and colours.
    auto shown = storetest::Zeroed<tagPROFILE_DATA>();
    ResetProfileData(1, *shown);
    const std::function<void(tagPROFILE_DATA&)> edits[] = {
        [](tagPROFILE_DATA& data) { data.ButtonSet[4].bySelFunc = 0x51; },
        [](tagPROFILE_DATA& data) { data.ColorSet[0].Color[9] = 0x00AB00; },
        [](tagPROFILE_DATA& data) { data.Lighting.byLightBright = 4; },
    };
    auto edited = storetest::Zeroed<tagPROFILE_DATA>();
    *edited = *shown;
    // Equal copies give nothing to carry.
    EXPECT_FALSE(HasProfileEdits(*shown, *edited));
    for (const auto& edit : edits) {
        *edited = *shown;
        edit(*edited);
        EXPECT_TRUE(HasProfileEdits(*shown, *edited));
    }
}

// An import into a profile not read yet set what the imported file held, also
// where that equals what was shown (a key at its default, effect 0): those go
// over the file as the user's, but for what the user changed since; what the
// imported file did not hold stays the file's.
TEST(ProfileRecord, AnImportBeforeTheFileWasReadGoesOverItAsImported) {
    auto shown = storetest::Zeroed<tagPROFILE_DATA>(), edited = storetest::Zeroed<tagPROFILE_DATA>(),
         file = storetest::Zeroed<tagPROFILE_DATA>();
    // An import holds the imported data plus flags naming which keys and lighting values the
    // imported file set.
    auto import = storetest::Zeroed<tagPROFILE_IMPORT>();
    ResetProfileData(1, *shown);
    import->data = *shown;
    import->parts.Key[7] = true;  // the imported file's key 7 is at its default, as shown
    import->parts.Lighting[0] = import->parts.Lighting[2] = true;
    import->data.Lighting.byLightBright = 2;  // the imported file's effect 0 as shown, brightness 2
    *edited = import->data;
    edited->Lighting.byLightBright = 4;  // changed by the user after the import
    SetProfileDefaults(1, *file, TRUE);
    file->ButtonSet[7].bySelFunc = 0x57;
    file->Lighting.byLightEffect = 11;
    file->Lighting.byLightBright = 1;
    file->Lighting.byLightSpeed = 3;

    // With the import passed, each flagged part goes over the file even where it equals shown; key
    // 7 at 0 and effect 0 prove it. The user's later brightness 4 wins over the imported 2, and
    // the unflagged speed stays the file's 3.
    CarryProfileEdits(*shown, *edited, *file, import.get());
    EXPECT_EQ(file->ButtonSet[7].bySelFunc, 0) << "the imported key";
    EXPECT_EQ(file->Lighting.byLightEffect, 0) << "the imported effect";
    EXPECT_EQ(file->Lighting.byLightBright, 4) << "the user's since";
    EXPECT_EQ(file->Lighting.byLightSpeed, 3) << "the file's, which the import did not set";
}
