// Key slots, the default key matrix and the key-code conversions on a US layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <utility>

#include "KeyCodes.h"

namespace {

HKL UsLayout() {
    static HKL layout = LoadKeyboardLayoutW(L"00000409", 0);
    return layout;
}

bool TableHasRow(int keyCode, int virtualKey) {
    for (const tagKEY_CODE_ROW& row : g_KeyCodeTable) {
        if (row.nKeyCode == keyCode && row.nVirtualKey == virtualKey) return true;
    }
    return false;
}

}  // namespace

TEST(KeySlots, EverySlotHasItsOwnMatrixPosition) {
    std::set<std::pair<int, int>> positions;
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        const tagKEY_POSITION& position = g_KeySlotPositions[slot];
        EXPECT_LT(position.byRow, KEY_MATRIX_ROWS) << "slot " << slot;
        EXPECT_LT(position.byColumn, KEY_MATRIX_COLUMNS) << "slot " << slot;
        positions.insert({position.byRow, position.byColumn});
        EXPECT_EQ(KeyMatrixIndex(slot), position.byRow * KEY_MATRIX_COLUMNS + position.byColumn);
    }
    EXPECT_EQ(positions.size(), 111u);
}

TEST(KeySlots, MatrixIndexAndDefaultCode) {
    struct Case {
        int slot;
        int index;
        int code;
    };
    const Case cases[] = {
        {0, 1, 0x29},      // Escape
        {15, 18, 0x48},    // Pause, last of the top row
        {16, 24, 0x35},    // grave accent
        {36, 45, 0x56},    // keypad minus
        {58, 70, 0x39},    // Caps Lock
        {103, 136, 0x63},  // keypad full stop
        {104, 82, 0x32},   // ISO key beside Enter
        {105, 94, 0x64},   // ISO key beside left Shift
        {107, 91, 0x85},   // keypad comma
        {108, 37, 0x00},  {110, 0, 0x00}, {-1, -1, 0x00}, {111, -1, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMatrixIndex(c.slot), c.index) << "slot " << c.slot;
        EXPECT_EQ(DefaultKeyCode(c.slot), c.code) << "slot " << c.slot;
    }
}

TEST(KeySlots, EveryKeyOfTheMatrixBelongsToOneSlotAndHasATableRow) {
    std::set<int> slotIndexes;
    std::set<int> slotCodes;
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        slotIndexes.insert(KeyMatrixIndex(slot));
        int code = DefaultKeyCode(slot);
        if (code == 0) continue;
        EXPECT_TRUE(slotCodes.insert(code).second) << "code " << code << " twice, slot " << slot;
        // The keyboard's own codes (from 0xA4 up) need no PC key.
        bool listed = code >= 0xA4;
        for (const tagKEY_CODE_ROW& row : g_KeyCodeTable) listed = listed || row.nKeyCode == code;
        EXPECT_TRUE(listed) << "slot " << slot << " code " << code;
    }
    for (int row = 0; row < KEY_MATRIX_ROWS; ++row) {
        for (int column = 0; column < KEY_MATRIX_COLUMNS; ++column) {
            if (g_DefaultKeyCodes[row][column] != 0) {
                EXPECT_EQ(slotIndexes.count(row * KEY_MATRIX_COLUMNS + column), 1u)
                    << "row " << row << " column " << column << " has a key but no slot";
            }
        }
    }
}

TEST(KeyCodeTable, RowsAreWellFormed) {
    for (int i = 0; i < KEY_CODE_ROW_COUNT; ++i) {
        const tagKEY_CODE_ROW& row = g_KeyCodeTable[i];
        EXPECT_TRUE(row.nExtended == 0 || row.nExtended == KEY_EXTENDED_FLAG) << "row " << i;
        EXPECT_GT(row.nKeyCode, 0) << "row " << i;
        EXPECT_LE(row.nKeyCode, 0xFF) << "row " << i;
    }
}

// Rows are searched in order and the first match wins, so where a row stands
// matters wherever a code, virtual key or scan code occurs twice.
TEST(KeyCodeTable, RowsStandWhereTheConversionsExpectThem) {
    struct Case {
        int row;
        tagKEY_CODE_ROW entry;
    };
    const Case cases[] = {
        {0, {0x04, 0x41, 0x1E, 0}},
        {45, {0x31, 0xDC, 0x2B, 0}},
        {46, {0x33, 0xBA, 0x27, 0}},  // no row for 0x32 before the keyboard's own codes
        {67, {0x55, 0x6A, 0x37, 0}},
        {70, {0x59, 0x61, 0x4F, 0}},
        {81, {0x67, 0x00, 0x00, 0}},
        {116, {0xE0, 0xA2, 0x1D, 0}},
        {120, {0x9C, 0x0C, 0x4C, 0}},
        {121, {0x58, 0x6C, 0x75, 0}},
        {122, {0xE4, 0xA3, 0x1D, KEY_EXTENDED_FLAG}},
        {138, {0x66, 0x00, 0x5E, KEY_EXTENDED_FLAG}},
        {139, {0xCE, 0x01, 0xA6, 0}},
        {144, {0x53, 0x90, 0x45, 0}},  // Num Lock before Pause: both scan code 45
        {145, {0x48, 0x13, 0x45, 0}},
        {147, {0x89, 0x3C, 0x00, 0}},
        {150, {0x35, 0xF3, 0x41, 0}},
        {152, {0x91, 0xE9, 0xE9, 0}},  // before the other row of virtual key E9
        {156, {0x64, 0xF6, 0xF6, 0}},
        {166, {0xAA, 0xE9, 0xE9, 0}},
        {174, {0xBC, 0xF8, 0xF8, 0}},
        {180, {0xC4, 0xCF, 0xCF, 0}},
    };
    for (const Case& c : cases) {
        const tagKEY_CODE_ROW& row = g_KeyCodeTable[c.row];
        EXPECT_EQ(row.nKeyCode, c.entry.nKeyCode) << "row " << c.row;
        EXPECT_EQ(row.nVirtualKey, c.entry.nVirtualKey) << "row " << c.row;
        EXPECT_EQ(row.nScanCode, c.entry.nScanCode) << "row " << c.row;
        EXPECT_EQ(row.nExtended, c.entry.nExtended) << "row " << c.row;
    }
}

TEST(KeyConversion, VirtualKeyToKeyCodeOnUsLayout) {
    struct Case {
        int virtualKey;
        int code;
    };
    const Case cases[] = {
        {0x41, 0x04},                // A
        {0x0D, 0x28},                // Enter: the only row with its scan code
        {0x25, 0x50},                // Left arrow, not keypad 4
        {0x64, 0x5C},                // keypad 4
        {0xA2, 0xE0},                // Left Ctrl, not Right Ctrl
        {0xA3, 0xE4}, {0xA4, 0xE2},  // Left Alt
        {0x76, 0x40},                // F7, not the row that shares its scan code
        {0xBF, 0x38},                // slash, not keypad divide
        {0x90, 0x53},                // Num Lock and Pause share a scan code
        {0x13, 0x48}, {0x2E, 0x4C},  // Delete
        {0xF0, 0x39},                // no scan code: first row of the virtual key
        {0xFA, 0xFA}, {0x00, 0x00},  // codes without a PC key are never a guess
        {0x07, 0x00},                // unassigned virtual key
    };
    HKL us = UsLayout();
    ASSERT_NE(us, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyToKeyCodeWithLayout(c.virtualKey, us), c.code) << std::hex << "vk " << c.virtualKey;
}

TEST(KeyConversion, KeyCodeToVirtualKeyOnUsLayout) {
    struct Case {
        int code;
        int virtualKey;
    };
    const Case cases[] = {
        {0x04, 0x41},
        {0x50, 0x25},  // through the layout
        {0x4C, 0x2E},
        {0xE4, 0xA3},  // extended row
        // Answered from the first row of the code whatever the layout says,
        // also where the layout would name another key.
        {0xB4, 0xE0},
        {0x32, 0xF4},
        {0x33, 0xBA},
        {0x58, 0x6C},
        {0x59, 0x61},  // keypad 1, not End
        {0x62, 0x60},  // keypad 0, not Insert
        {0x64, 0xF6},
        {0x85, 0xF8},
        {0x90, 0xFF},
        {0x91, 0xE9},
        {0xAA, 0xE9},
        {0xE4, 0xA3},
        {0xE7, 0x5C},
        {0xE8, 0x00},  // in the set, but no row
        {0xFF, 0x00},
        {0x35, 0xC0},  // not in the set: through the layout
        {0x39, 0x14},  // a key no layout moves: its own row
        {0x48, 0x13},
        {0x00, 0x00},
        {0x74, 0x00},  // a row without a PC key
        {0x67, 0x00},
        {0x8C, 0x00},
        {0xFE, 0x00},  // no row at all
    };
    HKL us = UsLayout();
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeToVirtualKeyWithLayout(c.code, us), c.virtualKey) << std::hex << "code " << c.code;
}

// Keys whose virtual key no layout moves resolve to their own rows whatever
// scan code the platform gives them: Wine's US layout puts Print Screen on
// the scan code of keypad * and names keypad / by the slash key's scan code.
TEST(KeyConversion, KeysNoLayoutMovesKeepTheirOwnRows) {
    struct Case {
        int virtualKey;
        int code;
        int named;  // KeyCodeToVirtualKey of the code
    };
    const Case cases[] = {
        {VK_SNAPSHOT, 0x46, VK_SNAPSHOT},
        {VK_MULTIPLY, 0x55, VK_MULTIPLY},
        {VK_DIVIDE, 0x54, VK_DIVIDE},
        {VK_PAUSE, 0x48, VK_PAUSE},
        {VK_NUMLOCK, 0x53, VK_NUMLOCK},
        {VK_SCROLL, 0x47, VK_SCROLL},
        {VK_RCONTROL, 0xE4, VK_RCONTROL},
        {VK_RMENU, 0xE6, VK_RMENU},
        {VK_APPS, 0x65, VK_APPS},
        {VK_LWIN, 0xE3, VK_LWIN},
        {VK_INSERT, 0x49, VK_INSERT},
        {VK_HOME, 0x4A, VK_HOME},
        {VK_CLEAR, 0x9C, VK_CLEAR},
        {VK_RETURN, 0x28, VK_RETURN},
        {VK_F1, 0x3A, VK_F1},
        {VK_F13, 0x68, VK_F13},
        {VK_F24, 0x73, VK_F24},
        {VK_NUMPAD0, 0x62, VK_NUMPAD0},
        {VK_DECIMAL, 0x63, VK_DECIMAL},
        {VK_SUBTRACT, 0x56, VK_SUBTRACT},
        // The left modifiers are named as the layout names them.
        {VK_LSHIFT, 0xE1, VK_SHIFT},
        {VK_LCONTROL, 0xE0, VK_CONTROL},
    };
    HKL us = UsLayout();
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyToKeyCodeWithLayout(c.virtualKey, us), c.code) << std::hex << "vk " << c.virtualKey;
        EXPECT_EQ(KeyCodeToVirtualKeyWithLayout(c.code, us), c.named) << std::hex << "code " << c.code;
    }
}

// The keys of the keyboard come back from the virtual key the layout gives
// them, as a code of that virtual key.
TEST(KeyConversion, EveryKeyboardKeyRoundTrips) {
    HKL us = UsLayout();
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        int code = DefaultKeyCode(slot);
        if (code == 0 || code >= 0xA4) continue;
        int virtualKey = KeyCodeToVirtualKeyWithLayout(code, us);
        EXPECT_NE(virtualKey, 0) << std::hex << "code " << code;
        EXPECT_TRUE(TableHasRow(code, virtualKey) || virtualKey == 0x10 || virtualKey == 0x11 || virtualKey == 0x12)
            << std::hex << "code " << code << " vk " << virtualKey;
        EXPECT_EQ(VirtualKeyToKeyCodeWithLayout(virtualKey, us), code)
            << std::hex << "code " << code << " vk " << virtualKey;
    }
}

TEST(KeyConversion, ForegroundLayoutIsUsedWithoutAForegroundWindow) {
    EXPECT_EQ(VirtualKeyToKeyCode(0x41), VirtualKeyToKeyCodeWithLayout(0x41, ForegroundKeyboardLayout()));
    EXPECT_EQ(VirtualKeyToKeyCode(0x41), 0x04);
    EXPECT_EQ(KeyCodeToVirtualKey(0x50), 0x25);
}
