/*
 * Turns a document's element index into one string, so tests compare whole trees as text.
 * DescribeIndex writes the document record, then Describe walks each child list by nFirstChild and
 * nNext, recursing before each closing parenthesis. Links that disagree add BAD-PARENT, BAD-PREV
 * or BAD-LAST, so a broken index never matches an expected tree.
 */
#include "XmlTestUtil.h"

#include <windows.h>

namespace xmltest {

namespace {

void Describe(const CXmlDoc& doc, UINT parent, std::wstring& out) {
    const tagXML_ELEMENT& p = doc.GetElement(parent);
    UINT first = UINT(p.nFirstChild);
    // The first child's nPrev must name the last child in the walk, or BAD-LAST is added; a parent
    // without children is not checked.
    UINT expectedPrev = first ? doc.GetElement(first).nPrev : 0;
    UINT last = 0;
    for (UINT child = first; child; child = doc.GetElement(child).nNext) {
        const tagXML_ELEMENT& e = doc.GetElement(child);
        out += L"(" + doc.GetTagName(child) + L" " + std::to_wstring(e.nStart) + L" " + std::to_wstring(e.nLength) +
               L" " + std::to_wstring(e.nStartTagLength) + L" " + std::to_wstring(e.nEndTagLength) + L" " +
               std::to_wstring(e.nState);
        if (e.nParent != parent) out += L" BAD-PARENT";
        if (child != first && doc.GetElement(e.nPrev).nNext != child) out += L" BAD-PREV";
        Describe(doc, child, out);
        out += L")";
        last = child;
    }
    if (first && expectedPrev != last) out += L" BAD-LAST";
}

}  // namespace

std::wstring DescribeIndex(const CXmlDoc& doc) {
    const tagXML_ELEMENT& root = doc.GetElement(0);
    std::wstring out = L"doc " + std::to_wstring(root.nLength) + L" " + std::to_wstring(root.nState);
    Describe(doc, 0, out);
    return out;
}

std::wstring DescribeFreshParse(const std::wstring& text) {
    CXmlDoc fresh;
    fresh.Text() = text;
    fresh.Parse();
    return DescribeIndex(fresh);
}

}  // namespace xmltest
