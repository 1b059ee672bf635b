// The decimal readers of the edit boxes, the profile and macro files and the
// layout values: the same digits, their own blanks and overflow.
#include <gtest/gtest.h>

#include "DecimalText.h"

namespace {

TEST(DecimalText, ReadLikeTheEditBoxes) {
    struct Case {
        const wchar_t* text;
        int value;
    };
    const Case cases[] = {
        {L"", 0},
        {L"12", 12},
        {L"  42x", 42},
        {L"-7", -7},
        {L"+9", 9},
        {L"abc", 0},
        {L"70000", 70000},
        {L"99999999999999", 2147483647},
        {L"-99999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, ReadDecimal(c.text, DECIMAL_TYPED_VALUE)) << c.text;
    EXPECT_EQ(0, ReadDecimal(nullptr, DECIMAL_TYPED_VALUE));
}

TEST(DecimalText, EachRuleKeepsItsBlanksAndOverflow) {
    struct Case {
        const wchar_t* text;
        int typed, file, scan;
    };
    const Case cases[] = {
        {L" \t17,", 17, 17, 17},
        {L"\x3000"
         L"5",
         5, 0, 0},  // an ideographic space leads only typed text
        {L"2147483648", 2147483647, 2147483647, -2147483647 - 1},
        {L"-2147483649", -2147483647 - 1, -2147483647 - 1, 2147483647},
        {L"4294967297", 2147483647, 2147483647, 1},  // the scanner keeps the low 32 bits
        {L"-", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.typed, ReadDecimal(c.text, DECIMAL_TYPED_VALUE)) << c.text;
        EXPECT_EQ(c.file, ReadDecimal(c.text, DECIMAL_FILE_VALUE)) << c.text;
        EXPECT_EQ(c.scan, ReadDecimal(c.text, DECIMAL_SCAN_FIELD)) << c.text;
    }
}

TEST(DecimalText, ScanMovesPastTheDigitsOnlyWhenThereAreSome) {
    const wchar_t text[] = L" -12,x";
    const wchar_t* at = text;
    int value = 99;
    ASSERT_TRUE(ScanDecimal(at, DECIMAL_SCAN_FIELD, value));
    EXPECT_EQ(-12, value);
    EXPECT_EQ(text + 4, at);
    ++at;
    EXPECT_FALSE(ScanDecimal(at, DECIMAL_SCAN_FIELD, value));
    EXPECT_EQ(-12, value);
    EXPECT_EQ(text + 5, at);
}

}  // namespace
