/*
 * Maps each class value and function code to the section and key of its display text, using two
 * static tables scanned in order. The class table is tried first, so code 0 resolves to its
 * DEFAULT entry, and the function table is reached only for codes no class matches. Some codes
 * share a key, as both single-key codes give SINGLE_KEY. A code in neither table yields null.
 */
#include "KeyFunctions.h"

namespace {

// FUNC_ADVANCE holds the class texts and the disable function's text; FUNC_STRING holds the rest.
const wchar_t kAdvance[] = L"FUNC_ADVANCE";
const wchar_t kString[] = L"FUNC_STRING";

// Class 0 and function code 0 are one entry: their text is the same.
const tagKEY_FUNCTION_TEXT kClassTexts[] = {
    {KEYCLASS_DEFAULT, kAdvance, L"DEFAULT"},
    {KEYCLASS_DISABLE, kAdvance, L"DISABLE"},
    {KEYCLASS_MACRO, kAdvance, L"MACRO"},
    {KEYCLASS_PROFILE_SWITCH, kAdvance, L"PROFILE_SWITCH"},
    {KEYCLASS_LAUNCH_PROGRAM, kAdvance, L"LAUNCH_PROGRAM"},
    {KEYCLASS_MOUSE, kAdvance, L"MOUSE_FUNC"},
    {KEYCLASS_KEYBOARD, kAdvance, L"KEYBOARD_FUNC"},
    {KEYCLASS_MEDIA, kAdvance, L"MEDIA_FUNC"},
    {KEYCLASS_WINDOWS, kAdvance, L"WINDOWS_FUNC"},
};

// The misspelt keys (BACKWRARD, VOLUMN_...) are the language documents' own.
const tagKEY_FUNCTION_TEXT kFunctionTexts[] = {
    {KEYFUNC_MODE_SWITCH1, kString, L"MODE_SWITCH1"},
    {KEYFUNC_MODE_SWITCH2, kString, L"MODE_SWITCH2"},
    {KEYFUNC_MODE_SWITCH3, kString, L"MODE_SWITCH3"},
    {KEYFUNC_MODE_SWITCH_CYCLE, kString, L"MODE_SWITCH_CYCLE"},
    {KEYFUNC_MODE_SWITCH_UP, kString, L"MODE_SWITCH_UP"},
    {KEYFUNC_MODE_SWITCH_DOWN, kString, L"MODE_SWITCH_DOWN"},
    {KEYFUNC_MODE_SWITCHEX1, kString, L"MODE_SWITCHEX1"},
    {KEYFUNC_MODE_SWITCHEX2, kString, L"MODE_SWITCHEX2"},
    {KEYFUNC_MODE_SWITCHEX3, kString, L"MODE_SWITCHEX3"},
    {KEYFUNC_LAUNCH_PROGRAM, kString, L"LAUNCH_PROGRAM_FUNC"},
    {KEYFUNC_MODE_SNIPER1, kString, L"MODE_SNIPER1"},
    {KEYFUNC_MODE_DPISWITCH1, kString, L"MODE_DPISWITCH1"},
    {KEYFUNC_MODE_DPISWITCH2, kString, L"MODE_DPISWITCH2"},
    {KEYFUNC_MODE_DPISWITCH3, kString, L"MODE_DPISWITCH3"},
    {KEYFUNC_MODE_DPISWITCH4, kString, L"MODE_DPISWITCH4"},
    {KEYFUNC_MODE_DPISWITCH5, kString, L"MODE_DPISWITCH5"},
    {KEYFUNC_MODE_DPISWITCH6, kString, L"MODE_DPISWITCH6"},
    {KEYFUNC_MODE_DPISWITCH7, kString, L"MODE_DPISWITCH7"},
    {KEYFUNC_LEFT_CLICK, kString, L"LEFT_CLICK"},
    {KEYFUNC_RIGHT_CLICK, kString, L"RIGHT_CLICK"},
    {KEYFUNC_WHEEL_CLICK, kString, L"WHEEL_CLICK"},
    {KEYFUNC_DOUBLE_CLICK, kString, L"DOUBLE_CLICK"},
    {KEYFUNC_BACKWARD, kString, L"BACKWRARD"},
    {KEYFUNC_SCROLL_UP, kString, L"SCROLL_UP"},
    {KEYFUNC_SCROLL_DOWN, kString, L"SCROLL_DOWN"},
    {KEYFUNC_MEDIA_PLAYER, kString, L"MEDIAPLAYER"},
    {KEYFUNC_VOLUME_UP, kString, L"VOLUMN_UP"},
    {KEYFUNC_VOLUME_DOWN, kString, L"VOLUMN_DOWN"},
    {KEYFUNC_MUTE, kString, L"MUTE"},
    {KEYFUNC_PLAY_PAUSE, kString, L"PLAY_PAUSE"},
    {KEYFUNC_PREVIOUS_TRACK, kString, L"PREVIOUS_TRACK"},
    {KEYFUNC_NEXT_TRACK, kString, L"NEXT_TRACK"},
    {KEYFUNC_STOP, kString, L"STOP"},
    {KEYFUNC_SINGLE_KEY, kString, L"SINGLE_KEY"},
    {KEYFUNC_SINGLE_KEY_ALT, kString, L"SINGLE_KEY"},
    {KEYFUNC_DISABLE, kAdvance, L"DISABLE"},
    {KEYFUNC_WIN_DESKTOP, kString, L"WINDOWS_DESKTOP"},
    {KEYFUNC_WIN_CALCULATOR, kString, L"WINDOWS_CALCULATOR"},
    {KEYFUNC_WIN_ZOOM_IN, kString, L"WINDOWS_ZOOM_IN"},
    {KEYFUNC_WIN_ZOOM_OUT, kString, L"WINDOWS_ZOOM_OUT"},
    {KEYFUNC_WIN_MYCOMPUTER, kString, L"WINDOWS_MYCOMPUTER"},
    {KEYFUNC_WIN_MAIL, kString, L"WINDOWS_MAIL"},
    {KEYFUNC_WIN_WEBHOME, kString, L"WINDOWS_WEBHOME"},
    {KEYFUNC_FORWARD, kString, L"FORWARD"},
    {KEYFUNC_MACRO, kString, L"MACRO"},
};

// A linear scan returning the first entry with a matching code; Count is deduced from the array,
// so the loop covers every entry.
template <size_t Count>
const tagKEY_FUNCTION_TEXT* FindIn(const tagKEY_FUNCTION_TEXT (&table)[Count], int code) {
    for (const tagKEY_FUNCTION_TEXT& entry : table) {
        if (entry.nCode == code) return &entry;
    }
    return nullptr;
}

}  // namespace

// 0x52 is found in the class table as MACRO under FUNC_ADVANCE, while 0x200 misses it and is found
// in the function table under FUNC_STRING.
const tagKEY_FUNCTION_TEXT* FindKeyFunctionText(int code) {
    const tagKEY_FUNCTION_TEXT* entry = FindIn(kClassTexts, code);
    return entry ? entry : FindIn(kFunctionTexts, code);
}
