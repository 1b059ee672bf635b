// Section and key lookups, layout values and integer elements.
#include <gtest/gtest.h>

#include <string>

#include "SkinLookup.h"
#include "TestSupport.h"

namespace {

// Every test builds its document by putting the text in place and parsing it, so the index that
// lookups and writes walk comes only from Parse.
void Load(CXmlDoc& doc, const std::wstring& text) {
    doc.Text() = text;
    doc.Parse();
}

TEST(SkinLookup, ValuesBySectionAndKey) {
    struct LookupCase {
        const wchar_t* text;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    };
    // The expected values show the lookup rules: names match exactly and by case (BTN_1 does not
    // answer for BTN_10, s is not S), a key under repeated sections of one name is still found, a
    // key that only a later sibling section holds is not, entity references in the value are
    // decoded, and a cut-off or empty document answers with an empty string for what it lacks.
    const LookupCase cases[] = {
        {L"<root><MAIN><BK>a.bmp</BK></MAIN></root>", L"MAIN", L"BK", L"a.bmp"},
        {L"<root><MAIN><BK>a.bmp</BK></MAIN></root>", L"MAIN", L"NONE", L""},
        {L"<root><MAIN><BK>a.bmp</BK></MAIN></root>", L"NONE", L"BK", L""},
        {L"<root><S><S><K>1</K></S></S></root>", L"S", L"K", L"1"},
        {L"<root><S><S><S><K>deep</K></S></S></S></root>", L"S", L"K", L"deep"},
        {L"<root><S><K>1</K></S><S><K>2</K></S></root>", L"S", L"K", L"1"},
        {L"<root><S><X>0</X></S><S><K>2</K></S></root>", L"S", L"K", L""},
        {L"<root><s><K>1</K></s></root>", L"S", L"K", L""},
        {L"<root><MAIN><BTN_1>x</BTN_1><BTN_10>y</BTN_10></MAIN></root>", L"MAIN", L"BTN_10", L"y"},
        {L"<root><MAIN><TIP>Save &amp; exit</TIP></MAIN></root>", L"MAIN", L"TIP", L"Save & exit"},
        // A cut-off document still answers for what it holds.
        {L"<root><MAIN><BK>a.bmp</BK><OTHER>b", L"MAIN", L"BK", L"a.bmp"},
        {L"", L"MAIN", L"BK", L""},
    };
    // A fresh document for each case, so no position or index is left over from the one before.
    for (const LookupCase& c : cases) {
        CXmlDoc doc;
        Load(doc, c.text);
        EXPECT_EQ(GetXmlValue(doc, c.section, c.key), c.expected) << c.text << L" " << c.section << L"/" << c.key;
    }
}

TEST(SkinLookup, LayoutValues) {
    struct RectCase {
        const wchar_t* value;
        RECT expected;
        const wchar_t* name;
        BOOL flag;
    };
    // The rectangle every parse starts from, so the rows can show which fields are kept. Given
    // left and top alone, the old width 3-1=2 and height 4-2=2 are kept: "BTN,10,20" becomes {10,
    // 20, 12, 22}. Given width and height, right and bottom are left plus width and top plus
    // height: 10+30=40, 20+40=60, and -5+100=95, 7+8=15. A first number that is not a number
    // leaves all four as they were.
    const RECT callers = {1, 2, 3, 4};
    const RectCase cases[] = {
        {L"BTN,10,20,30,40,Save,FALSE", {10, 20, 40, 60}, L"Save", FALSE},
        {L"BTN,10,20,30,40,Save,TRUE", {10, 20, 40, 60}, L"Save", TRUE},
        {L"BTN,10,20,30,40,TRUEBLUE,FALSE", {10, 20, 40, 60}, L"TRUEBLUE", TRUE},
        {L"BTN,10,20,30,40", {10, 20, 40, 60}, L"30", FALSE},
        {L"BTN,-5, 7,100,+8,Tip,x", {-5, 7, 95, 15}, L"Tip", FALSE},
        {L"BTN,10,20", {10, 20, 12, 22}, L"10", FALSE},
        {L"BTN,10", {10, 2, 12, 4}, L"", FALSE},
        {L"BTN,x,20,30,40,Name,TRUE", callers, L"Name", TRUE},
        {L"NOCOMMA TRUE", callers, L"", TRUE},
        {L"", callers, L"", FALSE},
    };
    for (const RectCase& c : cases) {
        // The name and flag start as "old" and FALSE, so a row that expects "" or TRUE proves the
        // parse wrote them.
        tagSKIN_RECT rect{callers, L"old", FALSE};
        // Every row expects 1 as the result, the empty and comma-less values included.
        EXPECT_EQ(ParseSkinRect(c.value, rect), 1);
        EXPECT_EQ(rect.rcPos.left, c.expected.left) << c.value;
        EXPECT_EQ(rect.rcPos.top, c.expected.top) << c.value;
        EXPECT_EQ(rect.rcPos.right, c.expected.right) << c.value;
        EXPECT_EQ(rect.rcPos.bottom, c.expected.bottom) << c.value;
        EXPECT_EQ(rect.strName, c.name) << c.value;
        EXPECT_EQ(rect.bFlag, c.flag) << c.value;
    }
}

TEST(SkinLookup, WriteXmlIntRewritesOrAdds) {
    struct WriteCase {
        const wchar_t* before;
        const wchar_t* after;
    };
    // With MacroName current, a Repeat element that comes right after it is rewritten in place. A
    // Repeat that stands before it is not reused, and a new one is inserted after MacroName,
    // followed by a line break.
    const WriteCase cases[] = {
        {L"<m><MacroName>n</MacroName><Repeat>1</Repeat></m>", L"<m><MacroName>n</MacroName><Repeat>7</Repeat></m>"},
        {L"<m><Repeat>1</Repeat><MacroName>n</MacroName></m>",
         L"<m><Repeat>1</Repeat><MacroName>n</MacroName><Repeat>7</Repeat>\r\n</m>"},
    };
    for (const WriteCase& c : cases) {
        CXmlDoc doc;
        Load(doc, c.before);
        // Finding the child and going into it makes MacroName the current element, which is where
        // the writer starts.
        ASSERT_TRUE(doc.FindChildElement(L"MacroName"));
        doc.IntoElement();
        EXPECT_TRUE(WriteXmlInt(doc, 7, L"Repeat"));
        EXPECT_EQ(doc.Text(), c.after);
        // The element just written becomes current, so the next write goes on after it.
        EXPECT_EQ(doc.GetTagName(doc.GetCurrentPos()), L"Repeat");
    }
}

TEST(SkinLookup, ConsecutiveWritesFillConsecutiveElements) {
    CXmlDoc doc;
    Load(doc, L"<m/>");
    // Parent m with no current element: the first write adds A as m's first child, and B follows A
    // because A became current.
    doc.SetPositions(1, 0, 0);
    WriteXmlInt(doc, 1, L"A");
    WriteXmlInt(doc, -2, L"B");
    EXPECT_EQ(doc.Text(), L"<m>\r\n<A>1</A>\r\n<B>-2</B>\r\n</m>");
    // Going back to the same positions, both writes now find A and B already in place and rewrite
    // their texts, with no new elements. The extremes are written in full, the minimum with its
    // sign.
    doc.SetPositions(1, 0, 0);
    WriteXmlInt(doc, 2147483647, L"A");
    WriteXmlInt(doc, -2147483647 - 1, L"B");
    EXPECT_EQ(doc.Text(), L"<m>\r\n<A>2147483647</A>\r\n<B>-2147483648</B>\r\n</m>");
}

TEST(SkinLookup, LoadXmlFile) {
    std::wstring folder = testsupport::ScratchFolder(L"lookup");
    CXmlDoc doc;
    Load(doc, L"<root><MAIN><BK>stale</BK></MAIN></root>");
    // A file that cannot be loaded still empties the document: the stale BK value is no longer
    // found.
    EXPECT_FALSE(LoadXmlFile((folder + L"missing.xml").c_str(), doc));
    EXPECT_EQ(GetXmlValue(doc, L"MAIN", L"BK"), L"");

    std::wstring text = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root><MAIN><BK>\x65E5.bmp</BK></MAIN></root>";
    // A UTF-16LE file made by hand: the FF FE mark, then each unit with its low byte first.
    std::vector<unsigned char> bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back((unsigned char)(c & 0xFF));
        bytes.push_back((unsigned char)(c >> 8));
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"Skins.xml", bytes));
    EXPECT_TRUE(LoadXmlFile((folder + L"Skins.xml").c_str(), doc));
    // The loader records that the file began with the little-endian UTF-16 mark.
    EXPECT_EQ(doc.Flags(), UINT(XMLFLAG_UTF16LE_BOM));
    EXPECT_EQ(GetXmlValue(doc, L"MAIN", L"BK"), L"\x65E5.bmp");
}

}  // namespace
