// The event codes of WM_DEVICE_EVENT's low byte, as the input-report decoder
// posts them; any other code is a key's matrix index.
#pragma once
#include <windows.h>

const BYTE DEVICE_EVENT_PROFILE = 0xDA;         // value: slot, 6 for PC mode
const BYTE DEVICE_EVENT_DIRECTION = 0xDB;       // value: effect direction
const BYTE DEVICE_EVENT_BRIGHTNESS = 0xDC;      // value: brightness as reported
const BYTE DEVICE_EVENT_STATE_05 = 0xDE;        // value: report byte 3
const BYTE DEVICE_EVENT_EFFECT = 0xDF;          // value: lighting effect
const BYTE DEVICE_EVENT_FUNCTION = 0xFE;        // sub-code: the function, value its argument
const BYTE DEVICE_FUNCTION_CHOOSE_PROFILE = 4;  // value: slot + 1
