// Decimal numbers in text. The readers of the system differ in two rules, which
// callers keep: which blanks may lead, and what a number beyond int becomes.
#pragma once
#include <string>

enum DECIMAL_RULE {
    // Profile and macro file values: blanks ' ' and '\t'..'\r'; beyond the int
    // range the nearest limit.
    DECIMAL_FILE_VALUE,
    // Typed into an edit box: any blank iswspace knows; beyond the int range the
    // nearest limit.
    DECIMAL_TYPED_VALUE,
    // A "%d" field as the runtime's scanner reads it: blanks ' ' and '\t'..'\r';
    // a number too large keeps its low 32 bits.
    DECIMAL_SCAN_FIELD,
};

// Reads the blanks, an optional sign and the digits at `at`, moving `at` past
// them. False, with `at` and value unchanged, when no digit follows.
bool ScanDecimal(const wchar_t*& at, DECIMAL_RULE rule, int& value);

// The number at the start of the text; 0 when none stands there (null too).
int ReadDecimal(const wchar_t* text, DECIMAL_RULE rule);
inline int ReadDecimal(const std::wstring& text, DECIMAL_RULE rule) { return ReadDecimal(text.c_str(), rule); }
