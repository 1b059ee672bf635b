/*
 * Reads a leading decimal integer from wide text under one of three rules. ScanDecimal does the
 * work and moves the caller's pointer on. ReadDecimal wraps it for callers that want only the
 * number, giving 0 when there is none.
 */
#include "DecimalText.h"

#include <climits>
#include <cwctype>

namespace {

bool IsBlank(wchar_t c, DECIMAL_RULE rule) {
    if (rule == DECIMAL_TYPED_VALUE) return c && iswspace(c);
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

}  // namespace

bool ScanDecimal(const wchar_t*& at, DECIMAL_RULE rule, int& value) {
    const wchar_t* p = at;
    while (IsBlank(*p, rule)) ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    if (*p < L'0' || *p > L'9') return false;
    long long number = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (rule == DECIMAL_SCAN_FIELD) {
            // Once the number reaches 2^32, later digits are still passed over but no longer
            // added, so the long long cannot overflow however many digits follow.
            if (number < 0x100000000LL) number = number * 10 + (*p - L'0');
        } else if (number <= INT_MAX) {
            number = number * 10 + (*p - L'0');
        }
    }
    if (negative) number = -number;
    if (rule != DECIMAL_SCAN_FIELD) {
        // The other rules stop adding just past INT_MAX and then clamp. For example,
        // "-99999999999" ends as INT_MIN.
        if (number > INT_MAX) number = INT_MAX;
        if (number < INT_MIN) number = INT_MIN;
    }
    value = int(number);
    at = p;
    return true;
}

int ReadDecimal(const wchar_t* text, DECIMAL_RULE rule) {
    int value = 0;
    if (text) ScanDecimal(text, rule, value);
    return value;
}
