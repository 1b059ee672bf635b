// The parser: error texts and offsets, recovery, the element records and the paged index.
#include <gtest/gtest.h>

#include <string>

#include "XmlDoc.h"
#include "XmlTestUtil.h"

using xmltest::DescribeFreshParse;
using xmltest::DescribeIndex;

namespace {

// Parse appends its message to the result text, so the text is cleared first; the reparse test
// shows a second parse of a broken text doubling the message.
BOOL ParseText(CXmlDoc& doc, const std::wstring& text) {
    doc.Text() = text;
    doc.ResultText().clear();
    return doc.Parse();
}

// The exact result text Parse must leave (empty when the text is well formed) and the value it
// must return.
struct ParseCase {
    const wchar_t* text;
    const wchar_t* result;
    BOOL wellFormed;
};

// Offsets count wide characters up to the '<' of the tag named: in "<r><b></r>" the start tag b
// sits at 3 and the end tag r at 7. "<a b=1/>" is unended because the scanner gives a '/' after an
// unquoted value no empty-element flag, and "<A></a>" fails because names compare by case unless
// XMLFLAG_IGNORE_CASE is set.
const ParseCase kParseCases[] = {
    {L"", L"Empty document", FALSE},
    {L"<?xml version=\"1.0\"?>", L"No root element", FALSE},
    {L"<!-- only a comment -->", L"No root element", FALSE},
    {L"<a/><b/>", L"Root element has sibling", FALSE},
    {L"<r><b></r>", L"End tag 'r' at offset 7 does not match start tag 'b' at offset 3", FALSE},
    {L"<r><b>", L"Element 'b' at offset 3 not ended", FALSE},
    {L"<r></x></r>", L"No start tag for end tag 'x' at offset 3", FALSE},
    {L"<r><1/></r>", L"Incorrect tag name character at offset 3", FALSE},
    {L"<r>< a/></r>", L"Incorrect tag name character at offset 3", FALSE},
    {L"<r><!-- open", L"Comment at offset 3 unterminated", FALSE},
    {L"<r><!x></r>", L"Incorrect ! tag at offset 3", FALSE},
    {L"<r><!-x></r>", L"Incorrect comment tag at offset 3", FALSE},
    {L"<r><![x]></r>", L"Incorrect tag at offset 3", FALSE},
    {L"<r><![CDATA[ x", L"CDATA Section at offset 3 unterminated", FALSE},
    {L"<r><?pi x", L"Processing instruction at offset 3 unterminated", FALSE},
    {L"<r></r", L"Element end tag at offset 3 unterminated", FALSE},
    {L"<r><a b='x>", L"Element tag at offset 3 unterminated", FALSE},
    {L"<r><", L"tag at offset 3 unterminated", FALSE},
    {L"<r><!", L"tag at offset 3 unterminated", FALSE},
    {L"<r><!DOCTYPE x", L"Doctype at offset 3 unterminated", FALSE},
    {L"<r><!ENTITY e 'x>", L"Doctype at offset 3 unterminated", FALSE},
    {L"<!DOCTYPE r [<!ENTITY e 'x'><!DOCTYPE y>]><r/>", L"Incorrect ! tag at offset 27", FALSE},
    {L"<!DOCTYPE r [<!ENTITY e 'x'><1>]><r/>", L"Incorrect tag name character at offset 27", FALSE},
    {L"<a b=1/>", L"Element 'a' at offset 0 not ended", FALSE},
    {L"<A></a>", L"No start tag for end tag 'a' at offset 3", FALSE},
    {L"<r><a></b></r>", L"No start tag for end tag 'b' at offset 6", FALSE},
    // End tags close by the name rule: the open name, or a start of it before '=', '[' or ']'.
    {L"<r><a><a></a></a></r>", L"", TRUE},
    {L"<r><a[1]><a></a></a></r>", L"", TRUE},
    {L"<r><a=1><a]2></a></a></r>", L"", TRUE},
    {L"<r><ab></a></ab></r>", L"No start tag for end tag 'a' at offset 7", FALSE},
    {L"<r><a></a></a></r>", L"No start tag for end tag 'a' at offset 10", FALSE},
    {L"<a b='x>y'/>", L"", TRUE},
    {L"<a b='1\"'/>", L"", TRUE},
    {L"<a />", L"", TRUE},
    {L"<!DOCTYPE r [<!ENTITY e 'x>'><!-- > --><?p > ?>]><r/>", L"", TRUE},
    {L"<?xml version=\"1.0\"?>\r\n<r a=\"1\" b='2'><![CDATA[<x>]]><!-- c --><k>t</k></r>\r\n", L"", TRUE},
};

TEST(XmlParse, ResultTextsAndWellFormedness) {
    for (const ParseCase& c : kParseCases) {
        CXmlDoc doc;
        EXPECT_EQ(ParseText(doc, c.text), c.wellFormed) << c.text;
        EXPECT_EQ(doc.ResultText(), c.result) << c.text;
        // Whatever the outcome, Parse must leave the parent, current and child positions at 0;
        // OR-ing them checks all three in one comparison.
        EXPECT_EQ(doc.GetParentPos() | doc.GetCurrentPos() | doc.GetChildPos(), 0u) << c.text;
    }
}

TEST(XmlParse, NewDocumentIsEmpty) {
    // Before any parse, record 0 (the document record) already exists with no children, and parsed
    // elements take indexes from 1 on.
    CXmlDoc doc;
    EXPECT_EQ(doc.ResultText(), L"Empty document");
    EXPECT_EQ(doc.GetElementCount(), 1);
    EXPECT_EQ(doc.GetElement(0).nFirstChild, 0);
}

// Expected trees: (name start length start-tag end-tag state ...children).
struct TreeCase {
    // The DescribeIndex text: "doc", the document's length and state, then each element's record
    // in parentheses with its children nested inside.
    const wchar_t* text;
    const wchar_t* tree;
};

// Traced for "<r><b></r>": r starts at 0 and spans all 10 characters, with a start tag of 3 and an
// end tag of 4; b at 3 spans only its own 3-character start tag and has no end tag. In "<a
// b='x>y'/>", the quoted '>' does not end the tag, so the start tag is all 12 characters.
const TreeCase kTreeCases[] = {
    // b ends at its start tag; r is complete.
    {L"<r><b></r>", L"doc 10 8388608(r 0 10 3 4 524288(b 3 3 3 0 1572865))"},
    // Cut off: both not ended, r keeps b so that lookups below r still work.
    {L"<r><b>", L"doc 6 8388608(r 0 6 3 0 1572864(b 3 3 3 0 1572865))"},
    {L"<r><k>v</k><s><k>w",
     L"doc 18 8388608(r 0 17 3 0 1572864(k 3 8 3 4 524289)(s 11 6 3 0 1048577(k 14 3 3 0 1572866)))"},
    {L"<r></x></r>", L"doc 11 8388608(r 0 11 3 4 2621440)"},
    {L"<r><1/></r>", L"doc 11 8388608(r 0 11 3 4 2621440)"},
    {L"<a b='x>y'/>", L"doc 12 0(a 0 12 12 0 524288)"},
    {L"<a b=1/>", L"doc 8 8388608(a 0 8 8 0 1572864)"},
    // An end tag that closes an outer element: the unended elements' children move up to it.
    {L"<r><a><b/><c/></r>", L"doc 18 8388608(r 0 18 3 4 524288(a 3 3 3 0 1572865)(b 6 4 4 0 1)(c 10 4 4 0 1))"},
    {L"<r><a><b><c/></r>", L"doc 17 8388608(r 0 17 3 4 524288(a 3 3 3 0 1572865)(b 6 3 3 0 1048577)(c 9 4 4 0 1))"},
    {L"<r><a><x><y/></x><b><c/></r>",
     L"doc 28 8388608(r 0 28 3 4 524288(a 3 3 3 0 1572865)(x 6 11 3 4 1(y 9 4 4 0 524290))(b 17 3 3 0 1048577)"
     L"(c 20 4 4 0 1))"},
    {L"<!DOCTYPE r [<!ENTITY e 'x>'>]><r/>", L"doc 35 0(r 31 4 4 0 524288)"},
    // An element left unended by an outer end tag closes nothing later: its end tag is stray.
    {L"<r><x><a></x></a></r>", L"doc 21 8388608(r 0 21 3 4 2621440(x 3 10 3 4 524289(a 6 3 3 0 1572866)))"},
};

// The return value of Parse is not checked here. DescribeIndex writes BAD- markers for broken
// links, so an equal text also shows the links agree.
TEST(XmlParse, ElementRecords) {
    for (const TreeCase& c : kTreeCases) {
        CXmlDoc doc;
        ParseText(doc, c.text);
        EXPECT_EQ(DescribeIndex(doc), c.tree) << c.text;
    }
}

// Many stray end tags below many open elements: each is known to close nothing,
// and the open elements are closed by their own end tags afterwards.
TEST(XmlParse, StrayEndTagsBelowDeepNesting) {
    // In the first text there is no root. The first stray "</b>" follows depth three-character
    // start tags, so it sits at offset 3 * depth = 60000. The count of depth + 1 includes record
    // 0, and the deepest element's level is depth - 1 because the outermost element is level 0.
    const int depth = 20000;
    std::wstring opens, strays, closes;
    for (int k = 0; k < depth; ++k) {
        opens += L"<a>";
        strays += L"</b>";
        closes += L"</a>";
    }
    CXmlDoc doc;
    EXPECT_FALSE(ParseText(doc, opens + strays));
    EXPECT_EQ(doc.ResultText(), L"No start tag for end tag 'b' at offset " + std::to_wstring(3 * depth));
    ASSERT_EQ(doc.GetElementCount(), depth + 1);
    EXPECT_EQ(doc.GetElement(UINT(depth)).nState & XMLSTATE_LEVEL_MASK, UINT(depth - 1));

    // Wrapping the text in r moves the first stray by 3. The deepest a spans its 3-character start
    // tag, all depth four-character strays and its own 4-character "</a>". The outermost a, record
    // 2, gets its own end tag of 4.
    const std::wstring text = L"<r>" + opens + strays + closes + L"</r>";
    EXPECT_FALSE(ParseText(doc, text));
    EXPECT_EQ(doc.ResultText(), L"No start tag for end tag 'b' at offset " + std::to_wstring(3 * depth + 3));
    ASSERT_EQ(doc.GetElementCount(), depth + 2);
    EXPECT_EQ(doc.GetElement(1).nLength, int(text.size()));
    const tagXML_ELEMENT& deepest = doc.GetElement(UINT(depth + 1));
    EXPECT_EQ(deepest.nLength, int(3 + 4 * depth + 4)) << "the deepest element ends after the strays";
    EXPECT_EQ(deepest.nState & (XMLSTATE_ERROR_INSIDE | XMLSTATE_NOT_ENDED), UINT(XMLSTATE_ERROR_INSIDE));
    EXPECT_EQ(doc.GetElement(2).nEndTagLength, 4u);
}

TEST(XmlParse, OverlongStartTagKeepsElementBounds) {
    // The start tag is the attribute plus 8 characters: "<a v='" is 6 and "'>" is 2. b starts 8
    // characters before the end, the length of "<b/></r>".
    std::wstring attribute(5000000, L'x');
    std::wstring text = L"<r><a v='" + attribute + L"'>t</a><b/></r>";
    CXmlDoc doc;
    ASSERT_TRUE(ParseText(doc, text)) << doc.ResultText();
    const tagXML_ELEMENT& a = doc.GetElement(2);
    EXPECT_EQ(a.nStartTagLength, attribute.size() + 8);
    EXPECT_EQ(doc.GetElementText(2), L"t");
    EXPECT_EQ(doc.GetTagName(3), L"b");
    EXPECT_EQ(doc.GetElement(3).nStart, text.size() - 8);
}

TEST(XmlParse, ReparseGivesSameIndexAndGrowsErrorText) {
    // A second Parse without clearing rebuilds the same index. It leaves an empty result text
    // empty, but it appends a failure message after the one already there.
    CXmlDoc good;
    ParseText(good, L"<r><a/><b>x</b></r>");
    std::wstring first = DescribeIndex(good);
    EXPECT_TRUE(good.Parse());
    EXPECT_EQ(DescribeIndex(good), first);
    EXPECT_EQ(good.ResultText(), L"");

    CXmlDoc bad;
    ParseText(bad, L"<r><b>");
    first = DescribeIndex(bad);
    bad.Parse();
    EXPECT_EQ(DescribeIndex(bad), first);
    EXPECT_EQ(bad.ResultText(), L"Element 'b' at offset 3 not ended Element 'b' at offset 3 not ended");
}

// Records 65535 and 65536 sit on both sides of the first page boundary.
TEST(XmlParse, IndexSpreadsOverPages) {
    struct PageCase {
        int elements;
        const wchar_t* content;  // long content makes the first allocation span two pages
    };
    // The long content is 58 characters, so each "<e>...</e>" is 65 characters against 4 for
    // "<e/>".
    const PageCase cases[] = {{70000, L""}, {70000, L"0123456789012345678901234567890123456789012345678901234567"}};
    for (const PageCase& c : cases) {
        std::wstring text = L"<r>";
        std::wstring content = c.content;
        std::wstring one = content.empty() ? L"<e/>" : L"<e>" + content + L"</e>";
        for (int k = 0; k < c.elements; ++k) text += one;
        text += L"</r>";
        CXmlDoc doc;
        ASSERT_TRUE(ParseText(doc, text)) << doc.ResultText();
        ASSERT_EQ(doc.GetElementCount(), c.elements + 2);
        // These are the first child, the children around the boundary and the last child. With
        // "<e/>", record 65536 starts at 3 + 65534 * 4 = 262139.
        for (UINT index : {2u, 65535u, 65536u, 65537u, UINT(c.elements + 1)}) {
            const tagXML_ELEMENT& e = doc.GetElement(index);
            EXPECT_EQ(e.nStart, 3 + (index - 2) * one.size()) << index;
            EXPECT_EQ(e.nParent, 1u) << index;
            EXPECT_EQ(doc.GetElementText(index), content) << index;
        }
        EXPECT_EQ(doc.GetElement(65535).nNext, 65536u);
        EXPECT_EQ(doc.GetElement(65536).nPrev, 65535u);
        // The prev link of the first child wraps round to the last child; DescribeIndex checks the
        // same link with BAD-LAST.
        EXPECT_EQ(doc.GetElement(2).nPrev, UINT(c.elements + 1));
        // Walking the sibling links reaches every record once.
        int walked = 0;
        // The walk stops at an nNext of 0.
        for (UINT e = UINT(doc.GetElement(1).nFirstChild); e; e = doc.GetElement(e).nNext) ++walked;
        EXPECT_EQ(walked, c.elements);
    }
}

TEST(XmlParse, ScanTokenKindsAndNames) {
    struct TokenCase {
        const wchar_t* text;
        int kind;
        int length;
        const wchar_t* name;
        UINT flags;
    };
    const TokenCase cases[] = {
        {L"<a/>", XMLTOKEN_START_TAG, 4, L"a", XMLTOKENFLAG_EMPTY_ELEMENT},
        {L"<a b=1/>", XMLTOKEN_START_TAG, 8, L"a", 0},
        {L"<ab c=\"/>\"/>x", XMLTOKEN_START_TAG, 12, L"ab", XMLTOKENFLAG_EMPTY_ELEMENT},
        {L"</a >", XMLTOKEN_END_TAG, 5, L"", 0},
        {L"<?xml v?>", XMLTOKEN_PI, 9, L"xml", 0},
        {L"<!-- a -- b -->", XMLTOKEN_COMMENT, 15, L"", 0},
        {L"<![CDATA[x]]>", XMLTOKEN_CDATA, 13, L"", 0},
        {L"<!ELEMENT a '>'>", XMLTOKEN_DECLARATION, 16, L"", 0},
        {L"  \r\n<", XMLTOKEN_WHITESPACE, 4, L"", 0},
        {L"  x > y<", XMLTOKEN_TEXT, 5, L"", 0},
        {L">x", XMLTOKEN_TEXT, 2, L"", 0},
        {L"", XMLTOKEN_END_OF_TEXT, 0, L"", 0},
    };
    // Each scan starts at offset 0, and nNext must equal the token length, so the scanner leaves
    // pos just past the token. Only start tags and processing instructions return a name in
    // strText.
    for (const TokenCase& c : cases) {
        tagXML_SCANPOS pos{0, 0, 0, c.text, 0};
        tagXML_TOKEN token;
        EXPECT_EQ(CXmlDoc::ScanToken(pos, token), c.kind) << c.text;
        EXPECT_EQ(token.nLength, c.length) << c.text;
        EXPECT_EQ(pos.nNext, c.length) << c.text;
        EXPECT_EQ(token.strText, c.name) << c.text;
        EXPECT_EQ(token.nFlags, c.flags) << c.text;
    }
}

// A scanned end-tag name matches a given name that equals it, or that continues with '/', '[', ' '
// or '='. A longer name on either side does not match, and case counts unless XMLFLAG_IGNORE_CASE
// is set.
TEST(XmlParse, MatchNameRule) {
    struct MatchCase {
        const wchar_t* scanned;
        const wchar_t* given;
        UINT flags;
        BOOL matches;
    };
    const MatchCase cases[] = {
        {L"Button_1", L"Button_1", 0, TRUE},
        {L"Button_1", L"Button_10", 0, FALSE},
        {L"Button_10", L"Button_1", 0, FALSE},
        {L"a", L"a/b", 0, TRUE},
        {L"a", L"a[1]", 0, TRUE},
        {L"a", L"a b", 0, TRUE},
        {L"a", L"a=1", 0, TRUE},
        {L"a", L"A", 0, FALSE},
        {L"HEAD", L"head", XMLFLAG_IGNORE_CASE, TRUE},
    };
    for (const MatchCase& c : cases) {
        // The name is wrapped as an end tag, so ScanToken records it in pos, where MatchName reads
        // it.
        std::wstring text = std::wstring(L"</") + c.scanned + L">";
        tagXML_SCANPOS pos{0, 0, 0, text.c_str(), c.flags};
        tagXML_TOKEN token;
        ASSERT_EQ(CXmlDoc::ScanToken(pos, token), XMLTOKEN_END_TAG);
        EXPECT_EQ(CXmlDoc::MatchName(pos, c.given), c.matches) << c.scanned << L" / " << c.given;
    }
}

}  // namespace
