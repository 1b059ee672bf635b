// Key-function codes and where their display texts stand.
#include <gtest/gtest.h>

#include <string>

#include "KeyFunctions.h"

namespace {

// Joins the section and key of the entry FindKeyFunctionText finds into "section/key", so one
// string compares both parts; a code without an entry gives the empty string, which the cases use
// for "no text".
std::wstring TextKeyOf(int code) {
    const tagKEY_FUNCTION_TEXT* entry = FindKeyFunctionText(code);
    if (!entry) return L"";
    return std::wstring(entry->pszSection) + L"/" + entry->pszKey;
}

}  // namespace

TEST(KeyFunctionCodes, TextKeysOfClassesAndFunctions) {
    struct Case {
        int code;
        const wchar_t* textKey;
    };
    // Several codes share a text: KEYFUNC_SINGLE_KEY_ALT reads SINGLE_KEY, and KEYFUNC_DISABLE
    // reads the class's FUNC_ADVANCE/DISABLE. Keys are spelt exactly as the lookup returns them.
    const Case cases[] = {
        {KEYCLASS_DEFAULT, L"FUNC_ADVANCE/DEFAULT"},
        {KEYCLASS_DISABLE, L"FUNC_ADVANCE/DISABLE"},
        {KEYCLASS_MACRO, L"FUNC_ADVANCE/MACRO"},
        {KEYCLASS_MOUSE, L"FUNC_ADVANCE/MOUSE_FUNC"},
        {KEYCLASS_WINDOWS, L"FUNC_ADVANCE/WINDOWS_FUNC"},
        {KEYFUNC_MACRO, L"FUNC_STRING/MACRO"},
        {KEYFUNC_SINGLE_KEY, L"FUNC_STRING/SINGLE_KEY"},
        {KEYFUNC_SINGLE_KEY_ALT, L"FUNC_STRING/SINGLE_KEY"},
        {KEYFUNC_DISABLE, L"FUNC_ADVANCE/DISABLE"},
        {KEYFUNC_BACKWARD, L"FUNC_STRING/BACKWRARD"},
        {KEYFUNC_VOLUME_UP, L"FUNC_STRING/VOLUMN_UP"},
        {KEYFUNC_VOLUME_DOWN, L"FUNC_STRING/VOLUMN_DOWN"},
        {KEYFUNC_MEDIA_PLAYER, L"FUNC_STRING/MEDIAPLAYER"},
        {KEYFUNC_LAUNCH_PROGRAM, L"FUNC_STRING/LAUNCH_PROGRAM_FUNC"},
        {KEYFUNC_MODE_DPISWITCH7, L"FUNC_STRING/MODE_DPISWITCH7"},
        {KEYFUNC_FORWARD, L"FUNC_STRING/FORWARD"},
        {KEYFUNC_WIN_WEBHOME, L"FUNC_STRING/WINDOWS_WEBHOME"},
        // Codes without a text.
        {KEYFUNC_LAUNCH_DIRECT, L""},
        {0x1A6, L""},
        {0x59, L""},
        {0x201, L""},
        {-1, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextKeyOf(c.code), c.textKey) << std::hex << "code " << c.code;
}

TEST(KeyFunctionCodes, ClassValuesAreTheLettersQToX) {
    const BYTE classes[] = {KEYCLASS_DISABLE, KEYCLASS_MACRO,    KEYCLASS_PROFILE_SWITCH, KEYCLASS_LAUNCH_PROGRAM,
                            KEYCLASS_MOUSE,   KEYCLASS_KEYBOARD, KEYCLASS_MEDIA,          KEYCLASS_WINDOWS};
    // The eight classes are listed in ascending order, so stepping the letter from 'Q' checks each
    // value in turn and ends at 'X'.
    char letter = 'Q';
    for (BYTE value : classes) {
        EXPECT_EQ(value, (BYTE)letter);
        // Every class has a text of its own section, and no function code
        // takes a class value.
        const tagKEY_FUNCTION_TEXT* entry = FindKeyFunctionText(value);
        // ASSERT stops the test here, because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->pszSection, L"FUNC_ADVANCE");
        ++letter;
    }
    // The highest class value, KEYCLASS_WINDOWS ('X'), stays below KEYFUNC_LAUNCH_DIRECT.
    EXPECT_LT(KEYCLASS_WINDOWS, KEYFUNC_LAUNCH_DIRECT);
}
