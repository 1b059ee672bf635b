/*
 * Builds output report payloads from a profile. BuildKeyMap starts from each matrix position's
 * default code and overwrites the positions of profile keys whose assignment maps to a device
 * code, using the function table and the rules in AssignedDeviceCode. BuildMacroBlock packs a
 * macro's repeat count and events.
 */
#include "DeviceReports.h"

#include <cstring>

#include "KeyCodes.h"
#include "KeyFunctions.h"

// Order matters: AssignedDeviceCode uses the first row whose function matches, and
// FindFunctionByDeviceCode uses the first row whose code matches.
const tagFUNCTION_DEVICE_CODE g_FunctionDeviceCodes[FUNCTION_DEVICE_CODE_COUNT] = {
    {KEYFUNC_LAUNCH_PROGRAM, DEVICE_CODE_LAUNCH_PROGRAM},
    {KEYFUNC_BACKWARD, 0xD3},
    {KEYFUNC_FORWARD, 0xD4},
    {KEYFUNC_MEDIA_PLAYER, 0xB0},
    {KEYFUNC_PLAY_PAUSE, 0xA7},
    {KEYFUNC_STOP, 0xA5},
    {KEYFUNC_PREVIOUS_TRACK, 0xA6},
    {KEYFUNC_NEXT_TRACK, 0xA8},
    {KEYFUNC_VOLUME_UP, 0xAB},
    {KEYFUNC_VOLUME_DOWN, 0xAA},
    {KEYFUNC_MUTE, 0xA9},
    {KEYFUNC_WIN_CALCULATOR, 0xB8},
    {KEYFUNC_WIN_MYCOMPUTER, 0xB9},
    {KEYFUNC_WIN_WEBHOME, 0xBB},
};

const BYTE g_ColumnZeroPositions[COLUMN_ZERO_POSITION_COUNT] = {0, 23, 46, 69, 92, 115};
const BYTE g_FreePositions[FREE_POSITION_COUNT] = {2,   19,  20,  21,  22,  60,  83,  85,  86,  87, 106,
                                                   110, 119, 120, 122, 123, 127, 129, 130, 135, 137};

const tagFUNCTION_DEVICE_CODE* FindFunctionByDeviceCode(BYTE deviceCode) {
    for (const auto& row : g_FunctionDeviceCodes)
        if (row.byDeviceCode == deviceCode) return &row;
    return nullptr;
}

namespace {

// The code a key's assignment puts at its matrix position; false keeps the default.
bool AssignedDeviceCode(const tagKEY_SETTING& key, BYTE* code) {
    if (key.bySelFunc == KEYCLASS_DEFAULT) return false;
    for (const auto& row : g_FunctionDeviceCodes) {
        if (row.nFunction == key.byBtnFun) {
            // A zero code in a matching row falls through to the rules below instead of being
            // used.
            if (!row.byDeviceCode) break;
            *code = row.byDeviceCode;
            return true;
        }
    }
    int function = key.byBtnFun;
    if (function == KEYFUNC_SINGLE_KEY) {
        if (!key.byKeyNumber) return false;
        *code = key.byKeyNumber;
    } else if (function >= KEYFUNC_MACRO && function <= 0xFFFF) {
        *code = DEVICE_CODE_MACRO;
    } else if (function == KEYFUNC_SINGLE_KEY_ALT) {
        *code = DEVICE_CODE_SINGLE_KEY_ALT;
    } else if (function == KEYFUNC_WIN_DESKTOP || function == KEYFUNC_WIN_ZOOM_IN || function == KEYFUNC_WIN_ZOOM_OUT) {
        *code = DEVICE_CODE_MACRO;
    } else if (function == KEYFUNC_DISABLE) {
        *code = 0x00;
    } else {
        // Any other function leaves the position's default code in place, whereas KEYFUNC_DISABLE
        // writes 0.
        return false;
    }
    return true;
}

}  // namespace

KeyMapTable BuildKeyMap(const tagPROFILE_DATA& data) {
    // Zero-initialised, so positions past the matrix stay 0; defaults are laid out row by row.
    KeyMapTable map{};
    for (int row = 0; row < KEY_MATRIX_ROWS; ++row)
        for (int column = 0; column < KEY_MATRIX_COLUMNS; ++column)
            map.byCode[row * KEY_MATRIX_COLUMNS + column] = g_DefaultKeyCodes[row][column];
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        BYTE code;
        if (AssignedDeviceCode(data.ButtonSet[slot], &code)) map.byCode[KeyMatrixIndex(slot)] = code;
    }
    return map;
}

MacroBlock BuildMacroBlock(const tagMACRO_INFO& macro) {
    MacroBlock block{};
    // Big-endian: a repeat count of 300 (0x012C) becomes bytes 0x01, 0x2C; bytes after the events
    // stay zero from the initialiser.
    block.byData[0] = (BYTE)(macro.Repeat >> 8);
    block.byData[1] = (BYTE)(macro.Repeat & 0xFF);
    memcpy(block.byData + 2, macro.Event, sizeof(macro.Event));
    return block;
}
