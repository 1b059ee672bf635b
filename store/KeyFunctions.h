// Key-function codes of a key record: the function class (bySelFunc) and the
// function code (byBtnFun), with where their display texts stand in the
// language document.
#pragma once
#include <windows.h>
#include <string>

// Function classes (bySelFunc). Class values and function codes share only 0.
const BYTE KEYCLASS_DEFAULT = 0;
const BYTE KEYCLASS_DISABLE = 0x51;         // 'Q'
const BYTE KEYCLASS_MACRO = 0x52;           // 'R'
const BYTE KEYCLASS_PROFILE_SWITCH = 0x53;  // 'S'
const BYTE KEYCLASS_LAUNCH_PROGRAM = 0x54;  // 'T'
const BYTE KEYCLASS_MOUSE = 0x55;           // 'U'
const BYTE KEYCLASS_KEYBOARD = 0x56;        // 'V'
const BYTE KEYCLASS_MEDIA = 0x57;           // 'W', also for the Windows functions
const BYTE KEYCLASS_WINDOWS = 0x58;         // 'X'

// Function codes (byBtnFun).
const int KEYFUNC_NONE = 0;
const int KEYFUNC_LAUNCH_DIRECT = 0xDF;
const int KEYFUNC_MODE_SWITCH1 = 0x101;
const int KEYFUNC_MODE_SWITCH2 = 0x102;
const int KEYFUNC_MODE_SWITCH3 = 0x103;
const int KEYFUNC_MODE_SWITCH_CYCLE = 0x104;
const int KEYFUNC_MODE_SWITCH_UP = 0x105;
const int KEYFUNC_MODE_SWITCH_DOWN = 0x106;
const int KEYFUNC_MODE_SWITCHEX1 = 0x107;
const int KEYFUNC_MODE_SWITCHEX2 = 0x108;
const int KEYFUNC_MODE_SWITCHEX3 = 0x109;
const int KEYFUNC_LAUNCH_PROGRAM = 0x180;
const int KEYFUNC_MODE_SNIPER1 = 0x190;
const int KEYFUNC_MODE_DPISWITCH1 = 0x191;
const int KEYFUNC_MODE_DPISWITCH2 = 0x192;
const int KEYFUNC_MODE_DPISWITCH3 = 0x193;
const int KEYFUNC_MODE_DPISWITCH4 = 0x194;
const int KEYFUNC_MODE_DPISWITCH5 = 0x195;
const int KEYFUNC_MODE_DPISWITCH6 = 0x196;
const int KEYFUNC_MODE_DPISWITCH7 = 0x197;
// Mouse functions; 0x1A6 is no function, forward is KEYFUNC_FORWARD.
const int KEYFUNC_LEFT_CLICK = 0x1A1;
const int KEYFUNC_RIGHT_CLICK = 0x1A2;
const int KEYFUNC_WHEEL_CLICK = 0x1A3;
const int KEYFUNC_DOUBLE_CLICK = 0x1A4;
const int KEYFUNC_BACKWARD = 0x1A5;
const int KEYFUNC_SCROLL_UP = 0x1A7;
const int KEYFUNC_SCROLL_DOWN = 0x1A8;
const int KEYFUNC_MEDIA_PLAYER = 0x1C0;
const int KEYFUNC_VOLUME_UP = 0x1C1;
const int KEYFUNC_VOLUME_DOWN = 0x1C2;
const int KEYFUNC_MUTE = 0x1C3;
const int KEYFUNC_PLAY_PAUSE = 0x1C4;
const int KEYFUNC_PREVIOUS_TRACK = 0x1C5;
const int KEYFUNC_NEXT_TRACK = 0x1C6;
const int KEYFUNC_STOP = 0x1C7;
const int KEYFUNC_SINGLE_KEY = 0x1D1;
const int KEYFUNC_SINGLE_KEY_ALT = 0x1D2;
const int KEYFUNC_DISABLE = 0x1D3;
const int KEYFUNC_WIN_DESKTOP = 0x1E1;
const int KEYFUNC_WIN_CALCULATOR = 0x1E2;
const int KEYFUNC_WIN_ZOOM_IN = 0x1E3;
const int KEYFUNC_WIN_ZOOM_OUT = 0x1E4;
const int KEYFUNC_WIN_MYCOMPUTER = 0x1E5;
const int KEYFUNC_WIN_MAIL = 0x1E6;
const int KEYFUNC_WIN_WEBHOME = 0x1E7;
const int KEYFUNC_FORWARD = 0x1E8;
const int KEYFUNC_MACRO = 0x200;

// Where a code's display text stands: section and key in Strings.xml.
struct tagKEY_FUNCTION_TEXT {
    int nCode;
    const wchar_t* pszSection;
    const wchar_t* pszKey;
};

// The entry of a class value or function code; null for a code that has no
// display text (KEYFUNC_LAUNCH_DIRECT, 0x1A6, anything unlisted).
const tagKEY_FUNCTION_TEXT* FindKeyFunctionText(int code);

// The display text of a class value or function code from the language
// document of GetKeyTextDocuments; empty when the code has none or the
// language document lacks the entry.
std::wstring GetKeyFunctionText(int code);
