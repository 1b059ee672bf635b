// CXmlDoc: editing the text in place while keeping the element index in step.
#include "XmlDoc.h"

#include "XmlInternal.h"

using namespace xmlinternal;

// Only the text changes; the caller keeps the index in step through ShiftOffsets, with the new
// text's length minus removeCount as the difference.
void CXmlDoc::ReplaceText(UINT offset, int removeCount, const std::wstring& text) {
    m_strDoc.replace(size_t(offset), size_t(removeCount), text);
}

// Moves each record starting at or past changeAt, except index itself, by difference, and
// lengthens each ancestor of index and record 0; index's own length is left to the caller.
// Example: 4 units replacing 3 at 13 give difference 1, so a sibling at 20 moves to 21. A negative
// difference wraps through UINT and still subtracts.
void CXmlDoc::ShiftOffsets(UINT index, int difference, UINT changeAt) {
    if (difference == 0) return;
    for (int other = 1; other < m_nUsed; ++other) {
        tagXML_ELEMENT& e = Element(UINT(other));
        if (UINT(other) != index && e.nStart >= changeAt) e.nStart += UINT(difference);
    }
    for (UINT up = Element(index).nParent; up; up = Element(up).nParent) Element(up).nLength += difference;
    Element(0).nLength += difference;
}

// Record 0 heads the top-level list, so parent 0 is linked like any other. A first child's nPrev
// holds the last child, so both ends of a list are reached in one step.
void CXmlDoc::LinkElement(UINT parent, UINT prevSibling, UINT element) {
    tagXML_ELEMENT& n = Element(element);
    tagXML_ELEMENT& p = Element(parent);
    n.nParent = parent;
    n.nState &= ~(XMLSTATE_FIRST_CHILD | XMLSTATE_LEVEL_MASK);
    if (prevSibling) {
        tagXML_ELEMENT& s = Element(prevSibling);
        n.nNext = s.nNext;
        if (s.nNext) Element(s.nNext).nPrev = element;
        else Element(UINT(p.nFirstChild)).nPrev = element;
        s.nNext = element;
        n.nPrev = prevSibling;
    } else {
        n.nState |= XMLSTATE_FIRST_CHILD;
        if (p.nFirstChild) {
            tagXML_ELEMENT& oldFirst = Element(UINT(p.nFirstChild));
            n.nNext = UINT(p.nFirstChild);
            n.nPrev = oldFirst.nPrev;
            oldFirst.nPrev = element;
            oldFirst.nState &= ~XMLSTATE_FIRST_CHILD;
        } else {
            n.nNext = 0;
            n.nPrev = element;
        }
        p.nFirstChild = int(element);
    }
    // Top-level elements keep level 0; deeper levels stop at the mask.
    if (parent) {
        UINT level = (p.nState & XMLSTATE_LEVEL_MASK) + 1;
        n.nState |= level > XMLSTATE_LEVEL_MASK ? XMLSTATE_LEVEL_MASK : level;
    }
}

// Puts request.strText into the parent's text and returns how many units it overwrote.
// request.strText becomes the whole text that went in, and nChangeAt where it went. Content mode
// writes between the tags in place of the old content. Plain mode puts the element on a line of
// its own: after prevSibling, or after the last child when prevSibling is 0.
int CXmlDoc::InsertText(UINT parent, UINT& prevSibling, InsertRequest& request) {
    const bool contentMode = (request.nMode & 0x1000) != 0;
    tagXML_ELEMENT& p = Element(parent);
    const bool notEnded = parent && (p.nState & XMLSTATE_NOT_ENDED);
    const bool emptyTag = parent && UINT(p.nLength) == p.nStartTagLength;
    const bool noContent = parent && !emptyTag && p.nStartTagLength + p.nEndTagLength == UINT(p.nLength);
    const UINT startTagEnd = p.nStart + p.nStartTagLength;

    UINT offset;
    if (prevSibling) offset = Element(prevSibling).nStart + UINT(Element(prevSibling).nLength);
    else if (emptyTag) offset = notEnded ? startTagEnd : startTagEnd - 1;
    else if (contentMode) offset = startTagEnd;
    else offset = p.nStart + UINT(p.nLength) - p.nEndTagLength;

    if (!contentMode) {
        // Go past the line break that ends the element before.
        if (!emptyTag) {
            UINT j = offset;
            while (j < m_strDoc.size() && IsSpace(m_strDoc[j])) ++j;
            if (j == m_strDoc.size() || m_strDoc[j] == L'<') offset = j;
        }
        // Passed back through the reference, so LinkElement links the element last, where its text
        // went.
        if (!prevSibling && p.nFirstChild) prevSibling = Element(UINT(p.nFirstChild)).nPrev;
        // A line break goes in right before the element, so the element starts two units later.
        // Example: in "<a/>" at 10, the '/' at 12 becomes '>' plus a line break, and the new
        // element starts at 15.
        if (emptyTag || noContent) offset += 2;
        request.strText += L"\r\n";
    }

    int removed = 0;
    if (emptyTag) {
        // The end tag must close the element as the parser reads it, whatever GetTagName stops at.
        std::wstring name = m_strDoc.substr(p.nStart + 1, TagNameLength(m_strDoc.c_str() + p.nStart + 1));
        std::wstring text = (contentMode ? L">" : L">\r\n") + request.strText + L"</" + name;
        if (notEnded) {
            // "<a>" becomes "<a" + ">...</a" + ">".
            request.nChangeAt = startTagEnd - 1;
            p.nState &= ~XMLSTATE_NOT_ENDED;
        } else {
            // The '/' of "/>" is replaced.
            request.nChangeAt = startTagEnd - 2;
            removed = 1;
            p.nStartTagLength -= 1;
        }
        p.nEndTagLength = UINT(name.size()) + 3;
        request.strText = text;
    } else if (contentMode) {
        request.nChangeAt = startTagEnd;
        // All content between the tags goes, child elements' text included. Example: "<a>old</a>"
        // at 10 gives removed 3, starting at 13.
        removed = int(p.nStart + UINT(p.nLength) - p.nEndTagLength - startTagEnd);
    } else if (noContent) {
        request.strText = L"\r\n" + request.strText;
        request.nChangeAt = startTagEnd;
    } else {
        request.nChangeAt = offset;
    }
    ReplaceText(request.nChangeAt, removed, request.strText);
    request.nOffset = offset;
    return removed;
}

BOOL CXmlDoc::SetElementText(const wchar_t* text, UINT index) {
    // Only a leaf is written, since child records would keep offsets into the replaced content.
    if (index == 0 || int(index) >= m_nUsed || Element(index).nFirstChild) return FALSE;
    InsertRequest request{0, 0, INSERT_CONTENT, EscapeText(text)};
    UINT noSibling = 0;
    int removed = InsertText(index, noSibling, request);
    int difference = int(request.strText.size()) - removed;
    ShiftOffsets(index, difference, request.nChangeAt);
    tagXML_ELEMENT& e = Element(index);
    e.nLength += difference;
    e.nState &= ~XMLSTATE_ERROR_INSIDE;
    return TRUE;
}

// The records of an element's descendants follow it in the index, up to the
// first record whose parent comes before it: they go, and every index that
// pointed past them moves down.
void CXmlDoc::RemoveDescendants(UINT index) {
    UINT end = index + 1;
    while (int(end) < m_nUsed && Element(end).nParent >= index) ++end;
    const UINT removed = end - index - 1;
    // Cleared before any return so that SetElementText accepts the element afterwards. The
    // descendants' text stays until that call overwrites the content.
    Element(index).nFirstChild = 0;
    if (removed == 0) return;
    // Example: index 5 with descendants 6 and 7 gives end 8 and removed 2. Record 8 becomes 6, and
    // any link to 6 or 7 becomes 0.
    auto moved = [&](UINT at) { return at >= end ? at - removed : (at > index ? 0 : at); };
    for (int from = int(end); from < m_nUsed; ++from) Element(UINT(from) - removed) = Element(UINT(from));
    m_nUsed -= int(removed);
    for (int at = 0; at < m_nUsed; ++at) {
        tagXML_ELEMENT& e = Element(UINT(at));
        e.nParent = moved(e.nParent);
        e.nFirstChild = int(moved(UINT(e.nFirstChild)));
        e.nNext = moved(e.nNext);
        e.nPrev = moved(e.nPrev);
    }
    SetPositions(moved(m_nParentPos), moved(m_nCurrentPos), moved(m_nChildPos));
}

BOOL CXmlDoc::ReplaceElementContent(const wchar_t* text, UINT index) {
    if (index == 0 || int(index) >= m_nUsed) return FALSE;
    RemoveDescendants(index);
    return SetElementText(text, index);
}

BOOL CXmlDoc::AddElement(const wchar_t* name, const wchar_t* text) {
    if (!name || !*name) return FALSE;
    if (m_nUsed == m_nCapacity) GrowElements(0);
    // The new record goes at the end of the index, wherever its text lands.
    UINT index = UINT(m_nUsed++);
    tagXML_ELEMENT& n = Element(index);
    std::wstring tagName(name);
    UINT nameLength = UINT(tagName.size());
    InsertRequest request{0, 0, INSERT_PLAIN, std::wstring()};
    if (text && *text) {
        std::wstring escaped = EscapeText(text);
        request.strText = L"<" + tagName + L">" + escaped + L"</" + tagName + L">";
        // The lengths leave out the line break that InsertText adds after the element. Example:
        // "<ab>x</ab>" gives 1 + 2·2 + 5 = 10.
        n.nLength = int(escaped.size() + 2 * nameLength + 5);
        n.nStartTagLength = nameLength + 2;
        n.nEndTagLength = nameLength + 3;
    } else {
        request.strText = L"<" + tagName + L"/>";
        n.nLength = int(nameLength + 3);
        n.nStartTagLength = nameLength + 3;
        n.nEndTagLength = 0;
    }
    // With no current element, the new one becomes the parent's last child.
    UINT prevSibling = m_nCurrentPos;
    int removed = InsertText(m_nParentPos, prevSibling, request);
    n.nStart = request.nOffset;
    n.nFirstChild = 0;
    n.nState = 0;
    LinkElement(m_nParentPos, prevSibling, index);
    // The new record starts at or past nChangeAt, and ShiftOffsets skips index so that it is not
    // moved.
    ShiftOffsets(index, int(request.strText.size()) - removed, request.nChangeAt);
    // The new element becomes current, so a further AddElement puts the next one after it.
    m_nCurrentPos = index;
    m_nChildPos = 0;
    return TRUE;
}
