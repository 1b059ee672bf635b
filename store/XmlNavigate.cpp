// CXmlDoc: moving through the element index and reading element texts.
#include "XmlDoc.h"

#include "XmlInternal.h"

using namespace xmlinternal;

namespace {

// The tag name of the element at text[start]: after '<' and any whitespace, up to a
// delimiter, at least one character.
void TagNameRange(const wchar_t* text, UINT start, int& nameStart, int& nameLength) {
    // Skips the '<' at text[start] and any whitespace after it; the name then runs up to the first
    // unit IsWordDelimiter accepts. Callers pass an element's nStart, where the parser records the
    // '<' of its start tag.
    int i = int(start) + 1;
    while (IsSpace(text[i])) ++i;
    int j = i;
    while (!IsWordDelimiter(text[j])) ++j;
    // When the first unit after the whitespace is itself a delimiter, that unit alone is taken as
    // the name, so the length is 1; only at the end of the text does the length stay 0.
    if (j == i && text[j]) ++j;
    nameStart = i;
    nameLength = j - i;
}

}  // namespace

// Compares the element's tag name with name case-sensitively whatever the document flags say,
// since false is passed where MatchName passes the XMLFLAG_IGNORE_CASE test. index is not
// range-checked here, so it must name an existing element.
BOOL CXmlDoc::TagNameMatches(UINT index, const wchar_t* name) const {
    int nameStart, nameLength;
    TagNameRange(m_strDoc.c_str(), Element(index).nStart, nameStart, nameLength);
    return NameMatches(m_strDoc.c_str() + nameStart, nameLength, name, -1, false);
}

// Index 0 is the document node that Parse builds, not an element with a tag, so index 0 gives an
// empty string, as does any index at or past m_nUsed.
std::wstring CXmlDoc::GetTagName(UINT index) const {
    if (index == 0 || int(index) >= m_nUsed) return std::wstring();
    int nameStart, nameLength;
    TagNameRange(m_strDoc.c_str(), Element(index).nStart, nameStart, nameLength);
    return m_strDoc.substr(size_t(nameStart), size_t(nameLength));
}

// Begins after start among its following siblings, or at parent's first child when start is 0.
// Returns the first element whose tag is name, or the first candidate at all when name is null or
// empty; 0 means none. Siblings are followed through nNext, which the parser ends with 0.
UINT CXmlDoc::FindNextPos(UINT start, UINT parent, const wchar_t* name) const {
    UINT candidate = start ? Element(start).nNext : UINT(Element(parent).nFirstChild);
    // With no name no matching is done, so the result is 0 when start was the last sibling or
    // parent has no children.
    if (!name || !*name) return candidate;
    for (; candidate; candidate = Element(candidate).nNext)
        if (TagNameMatches(candidate, name)) return candidate;
    return 0;
}

// The cursor is three indexes: m_nParentPos, m_nCurrentPos among the parent's children, and
// m_nChildPos among the current element's children. A hit clears the child position, so a later
// FindChildElement starts at the new element's first child. With current and parent both 0 the
// search covers element 0's children, where Parse links the root.
BOOL CXmlDoc::FindElement(const wchar_t* name) {
    UINT found = FindNextPos(m_nCurrentPos, m_nParentPos, name);
    if (!found) return FALSE;
    m_nCurrentPos = found;
    m_nParentPos = Element(found).nParent;
    m_nChildPos = 0;
    return TRUE;
}

// With no current element, the first element under the parent is taken first with no name filter,
// and if there is none this call fails. The search then continues after m_nChildPos among the
// current element's children, so repeated calls visit same-named children in document order.
BOOL CXmlDoc::FindChildElement(const wchar_t* name) {
    if (!m_nCurrentPos && !FindElement(nullptr)) return FALSE;
    UINT found = FindNextPos(m_nChildPos, m_nCurrentPos, name);
    if (!found) return FALSE;
    m_nChildPos = found;
    m_nCurrentPos = Element(found).nParent;
    // The found child's parent is the current element, so its parent becomes the parent position
    // and the three indexes stay one level apart.
    m_nParentPos = Element(m_nCurrentPos).nParent;
    return TRUE;
}

// Descends one level: the current element becomes the parent and the found child, or 0 when none
// was found yet, becomes current, so FindElement then searches the current element's children.
BOOL CXmlDoc::IntoElement() {
    if (!m_nCurrentPos) return FALSE;
    m_nParentPos = m_nCurrentPos;
    m_nCurrentPos = m_nChildPos;
    m_nChildPos = 0;
    return TRUE;
}

// Ascends one level, undoing IntoElement: the current element becomes the child position, so
// FindChildElement continues after it. Fails at the top, where the parent position is 0.
BOOL CXmlDoc::LeaveElement() {
    if (!m_nParentPos) return FALSE;
    m_nChildPos = m_nCurrentPos;
    m_nCurrentPos = m_nParentPos;
    m_nParentPos = Element(m_nCurrentPos).nParent;
    return TRUE;
}

// Returns the unescaped text between start and end tag, or an empty string for index 0, an
// out-of-range index, an element with child elements or one with no content. Example:
// "<a>x&amp;y</a>" at nStart 0 has start tag length 3, length 14 and end tag length 4, so the
// content is units 3 to 10, "x&amp;y", returned as "x&y".
std::wstring CXmlDoc::GetElementText(UINT index) const {
    if (index == 0 || int(index) >= m_nUsed) return std::wstring();
    const tagXML_ELEMENT& e = Element(index);
    if (e.nFirstChild) return std::wstring();
    UINT contentStart = e.nStart + e.nStartTagLength;
    UINT contentEnd = e.nStart + UINT(e.nLength) - e.nEndTagLength;
    // Self-closing and unended elements have no end tag and a length equal to their start tag, so
    // their content range is empty here.
    if (contentEnd <= contentStart) return std::wstring();
    const wchar_t* text = m_strDoc.c_str();
    // Without a '<' the whole stretch is one text run, unescaped in one call.
    if (!wmemchr(text + contentStart, L'<', contentEnd - contentStart))
        return UnescapeText(text + contentStart, int(contentEnd - contentStart));

    // Mixed content: text tokens and CDATA sections count, markup and bare whitespace do not.
    std::wstring result;
    // The scan starts at the content's first unit but reads the whole document text, so a token
    // may run past contentEnd.
    tagXML_SCANPOS pos{0, 0, int(contentStart), text, m_nFlags};
    tagXML_TOKEN token;
    while (pos.nNext < int(contentEnd)) {
        int kind = ScanToken(pos, token);
        // A token that runs on past the content, such as an unterminated comment reaching the end
        // of the text, is cut at contentEnd.
        int end = token.nStart + token.nLength;
        if (end > int(contentEnd)) end = int(contentEnd);
        if (kind == XMLTOKEN_END_OF_TEXT) break;
        if (kind == XMLTOKEN_TEXT) {
            // Example: "a <!--c--> b" gives the text tokens "a " and " b", so the result is "a
            // b"; in "<!--c--> <![CDATA[x]]>" the lone space is a whitespace token and the result
            // is "x".
            result += UnescapeText(text + token.nStart, end - token.nStart);
        } else if (kind == XMLTOKEN_CDATA) {
            // "<![CDATA[" and "]]>"; a token shorter than its markers holds nothing.
            int innerStart = token.nStart + 9, innerEnd = end - 3;
            if (innerEnd > innerStart) result.append(text + innerStart, size_t(innerEnd - innerStart));
        }
    }
    return result;
}

// Replaces only '<', '&' and '>' with their references; quotes and all other units are copied as
// they are. A null text gives an empty string.
std::wstring CXmlDoc::EscapeText(const wchar_t* text) {
    std::wstring result;
    if (!text) return result;
    for (const wchar_t* c = text; *c; ++c) {
        switch (*c) {
        case L'<': result += L"&lt;"; break;
        case L'&': result += L"&amp;"; break;
        case L'>': result += L"&gt;"; break;
        default: result += *c; break;
        }
    }
    return result;
}

namespace {

// The code point of a reference name (after '&', before ';'), or 0.
UINT ReferenceValue(const wchar_t* name, int length) {
    // An empty name is no reference; a name without '#' goes to the entity table, which gives 0
    // for an unknown name.
    if (length == 0) return 0;
    if (name[0] != L'#') return LookupEntity(name, length);
    UINT value = 0;
    // "#x41" and "#X41" are read as hexadecimal and "#65" as decimal; all three give 65.
    bool hex = length > 1 && (name[1] == L'x' || name[1] == L'X');
    // Digits are read up to the first unit that is not one, keeping the value so far: "#12a" gives
    // 12, while "#" and "#x" give 0. UnescapeText passes at most 9 units, so at most 8 decimal or
    // 7 hexadecimal digits, which fit in a UINT.
    for (int k = hex ? 2 : 1; k < length; ++k) {
        wchar_t c = name[k];
        UINT digit;
        if (c >= L'0' && c <= L'9') digit = UINT(c - L'0');
        else if (hex && c >= L'a' && c <= L'f') digit = UINT(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F') digit = UINT(c - L'A' + 10);
        else break;
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

}  // namespace

// Copies length units of text one by one and replaces each '&' reference it can resolve with its
// code point; the stretch need not end in a zero.
std::wstring CXmlDoc::UnescapeText(const wchar_t* text, int length) {
    std::wstring result;
    if (!text) return result;
    result.reserve(size_t(length));
    for (int i = 0; i < length; ++i) {
        if (text[i] != L'&') {
            result += text[i];
            continue;
        }
        // A name of at most 9 ASCII characters and its ';', all inside the stretch.
        int semicolon = -1;
        // The search looks at most 10 units past the '&' and stops early at a non-ASCII unit;
        // other units, spaces and '<' among them, do not stop it.
        for (int k = i + 1; k <= i + 10 && k < length; ++k) {
            if (text[k] == L';') {
                semicolon = k;
                break;
            }
            if (text[k] >= 0x80) break;
        }
        // A found ';' lies at i + 1 or later, so semicolon > 0 just means found. Example: "&lt;"
        // has its ';' at i + 3 and the name "lt", 2 units long.
        UINT value = semicolon > 0 ? ReferenceValue(text + i + 1, semicolon - i - 1) : 0;
        // Zero and values beyond Unicode are malformed references, kept as text.
        if (value == 0 || value > 0x10FFFF) {
            // Only the '&' is copied and the loop goes on at the next unit, so the rest of an
            // unresolved reference such as "&bogus;" is kept as plain text.
            result += L'&';
            continue;
        }
        AppendCodePoint(result, value);
        // Setting i to the ';' makes the loop's ++i resume just after the reference.
        i = semicolon;
    }
    return result;
}
