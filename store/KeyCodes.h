// Key addressing: key slots of the keyboard picture, positions on the
// keyboard's 6 x 23 key matrix, device key codes (USB HID keyboard usages and
// the keyboard's own codes from 0xA4 up) and Windows virtual keys.
#pragma once
#include <windows.h>

#include "ProfileRecords.h"  // PROFILE_KEY_COUNT: one key slot per key record

const int KEY_MATRIX_ROWS = 6;
const int KEY_MATRIX_COLUMNS = 23;
const int KEY_CODE_ROW_COUNT = 181;
const int KEY_EXTENDED_FLAG = 0xE0;

// Where a key slot sits on the key matrix.
struct tagKEY_POSITION {
    BYTE byRow;
    BYTE byColumn;
};

// One row of the key-code table: device key code, virtual key, scan code and
// KEY_EXTENDED_FLAG for an extended key (0 otherwise).
struct tagKEY_CODE_ROW {
    int nKeyCode;
    int nVirtualKey;
    int nScanCode;
    int nExtended;
};

extern const tagKEY_POSITION g_KeySlotPositions[PROFILE_KEY_COUNT];
// 0 marks a matrix position without a key.
extern const BYTE g_DefaultKeyCodes[KEY_MATRIX_ROWS][KEY_MATRIX_COLUMNS];
// Searched from the first row; the first match wins.
extern const tagKEY_CODE_ROW g_KeyCodeTable[KEY_CODE_ROW_COUNT];

// Row x 23 + column of a slot (0 to 137); -1 for a slot outside 0 to 110.
int KeyMatrixIndex(int slot);
// The code at the slot's matrix position (0 for a slot outside 0 to 110).
BYTE DefaultKeyCode(int slot);

// Conversions through the keyboard layout of the foreground window's thread,
// taken anew on every call. Both return 0 when nothing matches.
int VirtualKeyToKeyCode(int virtualKey);
int KeyCodeToVirtualKey(int keyCode);

// The same conversions through a given layout.
int VirtualKeyToKeyCodeWithLayout(int virtualKey, HKL layout);
int KeyCodeToVirtualKeyWithLayout(int keyCode, HKL layout);

// The layout of the thread that owns the foreground window (the window the
// user types into); the calling thread's layout when there is none.
HKL ForegroundKeyboardLayout();
