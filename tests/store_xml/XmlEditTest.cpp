// Navigation, element texts with references, and edits that keep the index in step.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XmlDoc.h"
#include "XmlTestUtil.h"

using xmltest::DescribeFreshParse;
using xmltest::DescribeIndex;

namespace {

// Replaces the whole text and parses it again, so the index matches the text before each test
// edits it.
void Load(CXmlDoc& doc, const std::wstring& text) {
    doc.Text() = text;
    doc.Parse();
}

// The index of the first element with that tag name, in index order.
UINT IndexOf(const CXmlDoc& doc, const wchar_t* name) {
    // The loop starts at 1 and 0 is returned when nothing matches, so 0 stands for no element, as
    // the position setters and ReplaceElementContent take it.
    for (int k = 1; k < doc.GetElementCount(); ++k)
        if (doc.GetTagName(UINT(k)) == name) return UINT(k);
    return 0;
}

TEST(XmlNavigate, ElementTexts) {
    struct TextCase {
        const wchar_t* text;
        const wchar_t* expected;
    };
    // Named references match their names in any case (&AMP; and &AGRAVE;), numeric ones take x or
    // X, and a code point above U+FFFF becomes a surrogate pair. Zero, values past U+10FFFF,
    // unknown names and names longer than the reader takes stay as written. CDATA keeps its
    // content as it stands, comments and processing instructions add nothing, and a child
    // element's text is not part of its parent's.
    const TextCase cases[] = {
        {L"<a>x &amp; y</a>", L"x & y"},
        {L"<a>&#65;&#x42;&#X43;&#x4a;</a>", L"ABCJ"},
        {L"<a>&AMP;</a>", L"&"},
        {L"<a>&agrave;&Agrave;&AGRAVE;</a>", L"\x00E0\x00C0\x00C0"},
        {L"<a>&lt;&gt;&quot;&apos;&euro;&hearts;</a>", L"<>\"'\x20AC\x2665"},
        {L"<a>&bogus; &</a>", L"&bogus; &"},
        {L"<a>&#x1F600;</a>", L"\xD83D\xDE00"},
        {L"<a>&#0; &#x110000; &#65</a>", L"&#0; &#x110000; &#65"},
        {L"<a>&#65 x;</a>", L"A"},
        {L"<a>&abcdefghij;</a>", L"&abcdefghij;"},
        {L"<a> x <![CDATA[<y>]]> <!-- c --></a>", L" x <y>"},
        {L"<a>1<?p?>2<![CDATA[]]>3</a>", L"123"},
        {L"<a><![C]]></a>", L""},
        {L"<a><b/></a>", L""},
        {L"<a/>", L""},
        {L"<a></a>", L""},
    };
    for (const TextCase& c : cases) {
        CXmlDoc doc;
        Load(doc, c.text);
        EXPECT_EQ(doc.GetElementText(1), c.expected) << c.text;
    }
}

TEST(XmlNavigate, ReferencesStayInsideTheirStretch) {
    // The ';' after the stretch must not complete the reference.
    EXPECT_EQ(CXmlDoc::UnescapeText(L"&lt;", 3), L"&lt");
    // The length limits the reference to the characters handed in: with 3 characters "&lt" has no
    // ';' and is kept, and with 4 it becomes '<'.
    EXPECT_EQ(CXmlDoc::UnescapeText(L"&lt;", 4), L"<");
    // Escaping turns <, > and & into references but leaves both quote marks as they are.
    EXPECT_EQ(CXmlDoc::EscapeText(L"a<b>&\"'"), L"a&lt;b&gt;&amp;\"'");
}

TEST(XmlNavigate, FindingElements) {
    // Button_10 comes first, so a match on the prefix would stop there instead of at Button_1.
    CXmlDoc doc;
    Load(doc, L"<r><Button_10>a</Button_10><Button_1>b</Button_1><k>1</k><k>2</k><x/></r>");
    // The first child search makes the root current.
    ASSERT_TRUE(doc.FindChildElement(L"Button_1"));
    EXPECT_EQ(doc.GetCurrentPos(), 1u);
    EXPECT_EQ(doc.GetChildText(), L"b");
    // Only the part before '/' is compared: "x/y" finds the element x.
    EXPECT_TRUE(doc.FindChildElement(L"x/y"));
    EXPECT_EQ(doc.GetTagName(doc.GetChildPos()), L"x");
    // The search starts after the child found last, and a failed search leaves that child where it
    // was.
    EXPECT_FALSE(doc.FindChildElement(L"k"));  // nothing after x
    EXPECT_EQ(doc.GetTagName(doc.GetChildPos()), L"x");

    // Going down makes the child found the current element.
    UINT x = doc.GetChildPos();
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_EQ(doc.GetParentPos(), 1u);
    EXPECT_EQ(doc.GetCurrentPos(), x);
    EXPECT_EQ(doc.GetChildPos(), 0u);
    // Parent r with no current element, so FindElement searches r's children from the first one.
    doc.SetPositions(1, 0, 0);
    // The expected text "1" shows that "[2]" does not pick the second k: the first k is found.
    ASSERT_TRUE(doc.FindElement(L"k[2]"));
    EXPECT_EQ(doc.GetElementText(doc.GetCurrentPos()), L"1");
    ASSERT_TRUE(doc.FindElement(L"k"));
    UINT second = doc.GetCurrentPos();
    EXPECT_EQ(doc.GetElementText(second), L"2");
    // A failed FindElement leaves the current element where it was.
    EXPECT_FALSE(doc.FindElement(L"k"));
    EXPECT_EQ(doc.GetCurrentPos(), second);

    // Going up brings the parent back as current and keeps the element left as the child, so a
    // later child search goes on after it.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetCurrentPos(), 1u);
    EXPECT_EQ(doc.GetChildPos(), second);
    // Root r has no parent left to return to, and after ResetPositions there is neither a current
    // element nor a child.
    EXPECT_FALSE(doc.LeaveElement());
    doc.ResetPositions();
    EXPECT_FALSE(doc.IntoElement());
    EXPECT_EQ(doc.GetChildText(), L"");
}

// One edit: the text before, the call made on it, the result it must return and the exact text
// after.
struct EditCase {
    const wchar_t* before;
    std::function<BOOL(CXmlDoc&)> edit;
    BOOL result;
    const wchar_t* after;
};

// Positions at the element named parent, with current the element named current.
std::function<BOOL(CXmlDoc&)> Add(const wchar_t* parent, const wchar_t* current, const wchar_t* name,
                                  const wchar_t* text) {
    // Positions are looked up by name on the parsed document. A null name gives 0: no current
    // element makes AddElement append as the parent's last child, and no parent adds the element
    // at document level, after the declaration.
    return [=](CXmlDoc& doc) {
        doc.SetPositions(parent ? IndexOf(doc, parent) : 0, current ? IndexOf(doc, current) : 0, 0);
        return doc.AddElement(name, text);
    };
}

std::function<BOOL(CXmlDoc&)> Set(const wchar_t* element, const wchar_t* text) {
    // SetElementText refuses an element that holds child elements, leaving the text as it was, and
    // gives a self-closed element an end tag.
    return [=](CXmlDoc& doc) { return doc.SetElementText(text, IndexOf(doc, element)); };
}

std::function<BOOL(CXmlDoc&)> Replace(const wchar_t* element, const wchar_t* text) {
    // ReplaceElementContent removes child elements along with the text, and refuses index 0.
    return [=](CXmlDoc& doc) { return doc.ReplaceElementContent(text, IndexOf(doc, element)); };
}

TEST(XmlEdit, EditsMatchAFreshParse) {
    const EditCase cases[] = {
        {L"<r><a/><b>x</b></r>", Set(L"a", L"1 < 2"), TRUE, L"<r><a>1 &lt; 2</a><b>x</b></r>"},
        {L"<r><a>old</a><b/></r>", Set(L"a", L"new & more"), TRUE, L"<r><a>new &amp; more</a><b/></r>"},
        {L"<r><a>long old text</a><b/></r>", Set(L"a", L""), TRUE, L"<r><a></a><b/></r>"},
        {L"<r><a></a><b/></r>", Set(L"a", L"v"), TRUE, L"<r><a>v</a><b/></r>"},
        {L"<r><a x='1' /><b/></r>", Set(L"a", L"v"), TRUE, L"<r><a x='1' >v</a><b/></r>"},
        {L"<r><a><c/></a></r>", Set(L"a", L"v"), FALSE, L"<r><a><c/></a></r>"},
        {L"<r/>", Set(L"r", L"t"), TRUE, L"<r>t</r>"},
        {L"<root/>", Add(L"root", nullptr, L"b", nullptr), TRUE, L"<root>\r\n<b/>\r\n</root>"},
        {L"<root></root>", Add(L"root", nullptr, L"b", L"1"), TRUE, L"<root>\r\n<b>1</b>\r\n</root>"},
        {L"<root>\r\n<a/>\r\n</root>", Add(L"root", L"a", L"b", L"x>y"), TRUE,
         L"<root>\r\n<a/>\r\n<b>x&gt;y</b>\r\n</root>"},
        {L"<r><a/><c/></r>", Add(L"r", L"a", L"b", nullptr), TRUE, L"<r><a/><b/>\r\n<c/></r>"},
        {L"<r>\r\n  <a/>\r\n  <c/>\r\n</r>", Add(L"r", nullptr, L"d", L"4"), TRUE,
         L"<r>\r\n  <a/>\r\n  <c/>\r\n<d>4</d>\r\n</r>"},
        {L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n", Add(nullptr, nullptr, L"root", nullptr), TRUE,
         L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root/>\r\n"},
        // A cut-off element takes its end tag when a child is added.
        {L"<r><a>", Add(L"a", nullptr, L"b", nullptr), TRUE, L"<r><a>\r\n<b/>\r\n</a>"},
        {L"<r><a>", Set(L"a", L"t"), TRUE, L"<r><a>t</a>"},
        // The end tag carries the name as the parser reads it, past what GetTagName stops at.
        {L"<r><y'/></r>", Set(L"y", L"x"), TRUE, L"<r><y'>x</y'></r>"},
        {L"<r><a\\b/></r>", Add(L"a", nullptr, L"c", nullptr), TRUE, L"<r><a\\b>\r\n<c/>\r\n</a\\b></r>"},
        {L"<r><q;x=1 /></r>", Set(L"q", L"v"), TRUE, L"<r><q;x=1 >v</q;x=1></r>"},
        // Replacing the content takes child elements with it, wherever they stand.
        {L"<r><a><c/></a></r>", Replace(L"a", L"v"), TRUE, L"<r><a>v</a></r>"},
        {L"<r><z/><a>t<c><d/></c><e>x</e>u</a><b>2</b><f><g/></f></r>", Replace(L"a", L"7"), TRUE,
         L"<r><z/><a>7</a><b>2</b><f><g/></f></r>"},
        {L"<r><a><b><c/></b><d/></a><e/></r>", Replace(L"b", L"1 & 2"), TRUE,
         L"<r><a><b>1 &amp; 2</b><d/></a><e/></r>"},
        {L"<r><a/><b>x</b></r>", Replace(L"r", L"t"), TRUE, L"<r>t</r>"},
        {L"<r><a>old</a><b/></r>", Replace(L"a", L"new"), TRUE, L"<r><a>new</a><b/></r>"},
        {L"<r><a/></r>", Replace(L"a", L"v"), TRUE, L"<r><a>v</a></r>"},
        {L"<r><a><c/></a></r>", Replace(L"a", L""), TRUE, L"<r><a></a></r>"},
        {L"<r/>", [](CXmlDoc& doc) { return doc.ReplaceElementContent(L"x", 0); }, FALSE, L"<r/>"},
    };
    // Each edit is checked three ways: its result, the exact text, and the index it updated in
    // place, which must equal the index a fresh parse of the new text builds.
    for (const EditCase& c : cases) {
        CXmlDoc doc;
        Load(doc, c.before);
        EXPECT_EQ(c.edit(doc), c.result) << c.before;
        EXPECT_EQ(doc.Text(), c.after) << c.before;
        EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text())) << c.before;
    }
}

// Starting from a declaration alone, AddElement creates root and makes it current, and going into
// root makes it the parent of the next additions.
TEST(XmlEdit, AddedElementsFollowEachOtherAndBecomeCurrent) {
    CXmlDoc doc;
    Load(doc, L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n");
    ASSERT_TRUE(doc.AddElement(L"root", nullptr));
    ASSERT_TRUE(doc.IntoElement());
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        ASSERT_TRUE(doc.AddElement(name, name));
        EXPECT_EQ(doc.GetTagName(doc.GetCurrentPos()), name);
        // Each added element becomes current with no child, so the next one goes after it in order
        // a, b, c.
        EXPECT_EQ(doc.GetChildPos(), 0u);
    }
    EXPECT_EQ(doc.Text(), L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root>\r\n<a>a</a>\r\n<b>b</b>\r\n"
                          L"<c>c</c>\r\n</root>\r\n");
    EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text()));
    // Rewriting every text afterwards still agrees with a fresh parse.
    doc.ResetPositions();
    ASSERT_TRUE(doc.FindChildElement(L"a"));
    ASSERT_TRUE(doc.IntoElement());
    for (const wchar_t* text : {L"longer text", L"", L"&"}) {
        EXPECT_TRUE(doc.SetElementText(text, doc.GetCurrentPos())) << text;
        // FindElement with no name moves to the next sibling of any name: a, then b, then c take
        // the three texts in turn.
        doc.FindElement(nullptr);
    }
    EXPECT_EQ(doc.Text(), L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<root>\r\n<a>longer text</a>\r\n"
                          L"<b></b>\r\n<c>&amp;</c>\r\n</root>\r\n");
    EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text()));
}

// A value written over child elements: the writer goes on from the element
// as it would from any other, and the records after it moved down.
TEST(XmlEdit, ReplacedContentKeepsThePositions) {
    // The content of byLightEffect includes nested elements, so replacing it must drop three
    // records (x, y, z) from the index.
    CXmlDoc doc;
    Load(doc, L"<root><Lighting><byLightEffect><x/><y><z/></y></byLightEffect><byLightSpeed>1</byLightSpeed>"
              L"</Lighting><tail/></root>");
    ASSERT_TRUE(doc.FindElement(nullptr));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement(L"Lighting"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement(L"byLightEffect"));
    const UINT effect = doc.GetCurrentPos(), parent = doc.GetParentPos();
    EXPECT_TRUE(doc.ReplaceElementContent(L"7", effect));
    EXPECT_EQ(doc.GetCurrentPos(), effect);
    EXPECT_EQ(doc.GetParentPos(), parent);
    EXPECT_EQ(doc.GetElementText(effect), L"7");
    ASSERT_TRUE(doc.FindElement(L"byLightSpeed"));
    EXPECT_EQ(doc.GetElementText(doc.GetCurrentPos()), L"1");
    // With the three records gone, byLightSpeed now sits right after byLightEffect: effect + 1.
    EXPECT_EQ(doc.GetCurrentPos(), effect + 1) << "the records of x, y and z are gone";
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement(L"tail"));
    EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text()));

    // Across the page boundary: every record after the removed ones moves down a page's edge.
    std::wstring text = L"<r><a><c/><c/><c/></a>";
    for (int k = 0; k < 65540; ++k) text += L"<e/>";
    text += L"<last>z</last></r>";
    Load(doc, text);
    EXPECT_TRUE(doc.ReplaceElementContent(L"v", IndexOf(doc, L"a")));
    EXPECT_EQ(doc.GetElementCount(), 65540 + 4);
    EXPECT_EQ(doc.GetElementText(UINT(doc.GetElementCount() - 1)), L"z");
    EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text()));
}

// New records 65535 and 65536 land on both sides of the page boundary.
TEST(XmlEdit, AddingAcrossThePageBoundary) {
    std::wstring text = L"<r>";
    for (int k = 0; k < 65533; ++k) text += L"<e/>";
    text += L"</r>";
    CXmlDoc doc;
    Load(doc, text);
    // r and 65533 e make 65534 element records; with record 0 the count is 65535.
    ASSERT_EQ(doc.GetElementCount(), 65535);
    // Parent r, current the last e (record 65534), so x becomes record 65535 and y record 65536.
    doc.SetPositions(1, 65534, 0);
    ASSERT_TRUE(doc.AddElement(L"x", L"1"));
    ASSERT_TRUE(doc.AddElement(L"y", L"2"));
    EXPECT_EQ(doc.GetCurrentPos(), 65536u);
    EXPECT_EQ(doc.GetTagName(65535), L"x");
    EXPECT_EQ(doc.GetElementText(65536), L"2");
    // x starts at 3 + 65533 * 4, after "<r>" and the e elements. It takes 8 characters plus the
    // 2-character line break written after it, so y begins 10 characters further on.
    EXPECT_EQ(doc.GetElement(65536).nStart, 3 + 65533 * 4 + 10u);
    EXPECT_EQ(DescribeIndex(doc), DescribeFreshParse(doc.Text()));
}

}  // namespace
