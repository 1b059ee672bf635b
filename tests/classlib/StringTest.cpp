// CString formats through the one formatting path and never reads past its text.
#include <gtest/gtest.h>

#include "Collections.h"
#include "CString.h"

namespace {

// Each case formats into its own object and all are compared afterwards, so one wrong result does
// not hide the others; %s with a wide argument is expected to read wide text, just as %ls does.
TEST(CString, FormatUsesWideStrings) {
    struct Case {
        const wchar_t* expected;
        CString actual;
    };
    CString a, b, c, d, e;
    a.Format(L"%s%s%s.ini", L"C:\\Data\\", L"Profiles\\", L"Profile 1");
    b.Format(L"[%ls]", L"wide");
    c.Format(L"%d", -12345);
    d.Format(L"%02x%02X", 5, 0xAB);
    e = L"x=";
    // AppendFormat keeps the existing "x=" and adds the formatted text after it; the two non-ASCII
    // characters must pass through unchanged.
    e.AppendFormat(L"%d/%s", 3, L"\x65E5\x672C");
    const Case cases[] = {{L"C:\\Data\\Profiles\\Profile 1.ini", a},
                          {L"[wide]", b},
                          {L"-12345", c},
                          {L"05AB", d},
                          {L"x=3/\x65E5\x672C", e}};
    for (const auto& item : cases) EXPECT_STREQ(item.actual, item.expected);
}

TEST(CString, SlicesClampOutOfRangeArguments) {
    CString text(L"Keyboard");
    struct Case {
        CString actual;
        const wchar_t* expected;
    };
    // Out-of-range arguments clamp: Left(99) and Right(99) give all eight characters, Left(-1)
    // gives nothing, Mid(50, 2) starts past the end and is empty, and Mid(-2, 3) starts at 0,
    // giving "Key".
    const Case cases[] = {{text.Left(3), L"Key"},    {text.Left(99), L"Keyboard"},  {text.Left(-1), L""},
                          {text.Right(5), L"board"}, {text.Right(99), L"Keyboard"}, {text.Mid(3), L"board"},
                          {text.Mid(3, 2), L"bo"},   {text.Mid(50, 2), L""},        {text.Mid(-2, 3), L"Key"}};
    for (const auto& item : cases) EXPECT_STREQ(item.actual, item.expected);
    EXPECT_EQ(text.Find(L"board"), 3);
    EXPECT_EQ(text.Find(L'z'), -1);
    // A start beyond the end finds nothing instead of reading past the text.
    EXPECT_EQ(text.Find(L'd', 100), -1);
    EXPECT_EQ(text.ReverseFind(L'o'), 4);
}

TEST(CString, ReplaceDoesNotRescanItsOwnOutput) {
    CString text(L"a.a.a");
    // Three matches are replaced; the inserted "aa" is not searched again, or the count would keep
    // growing.
    EXPECT_EQ(text.Replace(L"a", L"aa"), 3);
    EXPECT_STREQ(text, L"aa.aa.aa");
    // An empty search string replaces nothing and returns 0 rather than matching at every
    // position.
    EXPECT_EQ(text.Replace(L"", L"x"), 0);
}

TEST(CString, BufferWritingTakesLengthUpToTerminator) {
    CString text;
    // GetBuffer(20) gives room for at least 20 characters; ReleaseBuffer with no length takes the
    // length up to the first terminator, here 3.
    wcscpy(text.GetBuffer(20), L"abc");
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 3);
    EXPECT_STREQ(text, L"abc");
}

TEST(Collections, ListKeepsOrderThroughInsertAndRemove) {
    CList<int> list(10);
    list.AddTail(2);
    list.AddTail(4);
    list.AddHead(1);
    list.InsertAfter(list.FindIndex(1), 3);
    list.RemoveAt(list.FindIndex(3));
    std::vector<int> seen;
    for (POSITION at = list.GetHeadPosition(); at;) seen.push_back(list.GetNext(at));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.RemoveTail(), 3);
    EXPECT_EQ(list.GetTail(), 2);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(Collections, ArrayRemoveAtClampsCount) {
    CArray<int> array;
    for (int i = 0; i < 5; ++i) array.Add(i);
    array.RemoveAt(3, 10);
    array.InsertAt(0, 9);
    ASSERT_EQ(array.GetSize(), 4);
    EXPECT_EQ(array[0], 9);
    EXPECT_EQ(array[3], 2);
    array.RemoveAt(7);
    EXPECT_EQ(array.GetSize(), 4);
}

}  // namespace
