// The payloads of the keyboard's output reports, built from a profile: the key
// map, a macro block, and the positions and order of the per-key colours.
#pragma once
#include <windows.h>

#include "ProfileRecords.h"

const int KEY_MATRIX_POSITIONS = 138;  // 6 x 23
const int KEY_MAP_SIZE = 265;          // only positions 0..137 are sent
const int KEY_MAP_DATA_REPORTS = 23;
const int MACRO_BLOCK_USED = 242;  // repeat count and 80 events
const int MACRO_BLOCK_SIZE = 256;  // sent from this area, zero beyond the used part
const int MACRO_DATA_REPORTS = 41;
const int KEY_COLOR_REPORTS = 137;

// Codes the keyboard gives to assigned keys.
const BYTE DEVICE_CODE_LAUNCH_PROGRAM = 0xFE;
const BYTE DEVICE_CODE_MACRO = 0xCD;
const BYTE DEVICE_CODE_SINGLE_KEY_ALT = 0xE8;
const BYTE DEVICE_CODE_FN = 0xAC;

// The device key code each matrix position produces.
struct KeyMapTable {
    BYTE byCode[KEY_MAP_SIZE];
};

struct MacroBlock {
    BYTE byData[MACRO_BLOCK_SIZE];
};

// The function -> device code table, in lookup order.
struct tagFUNCTION_DEVICE_CODE {
    int nFunction;
    BYTE byDeviceCode;
};
const int FUNCTION_DEVICE_CODE_COUNT = 14;
extern const tagFUNCTION_DEVICE_CODE g_FunctionDeviceCodes[FUNCTION_DEVICE_CODE_COUNT];
// The first row with this device code; null when none.
const tagFUNCTION_DEVICE_CODE* FindFunctionByDeviceCode(BYTE deviceCode);

// The default codes of every matrix position with the profile's assignments applied.
KeyMapTable BuildKeyMap(const tagPROFILE_DATA& data);
// Repeat count big-endian, then the 80 events byte for byte.
MacroBlock BuildMacroBlock(const tagMACRO_INFO& macro);

// Column 0 of each row, and the positions no key slot uses, in sending order.
const int COLUMN_ZERO_POSITION_COUNT = 6;
const int FREE_POSITION_COUNT = 21;
extern const BYTE g_ColumnZeroPositions[COLUMN_ZERO_POSITION_COUNT];
extern const BYTE g_FreePositions[FREE_POSITION_COUNT];
