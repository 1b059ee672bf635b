// CXmlDoc: the token scanner, the element loop and the paged element index.
#include "XmlDoc.h"

#include <unordered_map>
#include <vector>

#include "XmlInternal.h"

using namespace xmlinternal;

namespace {

// Elements per page of the paged index. Every page below the last holds exactly this many and the
// last holds the rest of m_nCapacity, so the last page is (m_nCapacity - 1) / kPageSize, as the
// destructor and GrowElements compute it.
const int kPageSize = 65536;

// Accepts upper-case ASCII letters, ':' and '_', and every unit above 0x60, which covers the
// lower-case letters as well as '{', '|', '}', '~' and all non-ASCII units; digits, '-' and '.' do
// not start a name.
inline bool StartsTagName(wchar_t c) { return (c >= L'A' && c <= L'Z') || c == L':' || c == L'_' || c > 0x60; }

// Builds "what at offset N", the start of the scanner's error messages.
std::wstring AtOffset(const wchar_t* what, int offset) {
    return std::wstring(what) + L" at offset " + std::to_wstring(offset);
}

// Returns the index of the terminating zero at or after i.
int EndOfText(const wchar_t* p, int i) {
    while (p[i]) ++i;
    return i;
}

// Every scan path returns through here, so a token always spans token.nStart up to end and the
// next scan starts at end.
int Finish(tagXML_SCANPOS& pos, tagXML_TOKEN& token, int kind, int end) {
    token.nKind = kind;
    token.nLength = end - token.nStart;
    pos.nNext = end;
    return kind;
}

// "K at offset N unterminated": the token runs to the end of the text.
int Unterminated(tagXML_SCANPOS& pos, tagXML_TOKEN& token, const wchar_t* what, int from) {
    // The message names the token's start, while from only tells where the search for the zero
    // begins; the token covers the rest of the text, so the following scan returns
    // XMLTOKEN_END_OF_TEXT.
    token.strText = AtOffset(what, token.nStart) + L" unterminated";
    return Finish(pos, token, XMLTOKEN_ERROR, EndOfText(pos.pText, from));
}

// After an error the token covers up to the next '>' (inclusive) or stops before the next '<'.
int Malformed(tagXML_SCANPOS& pos, tagXML_TOKEN& token, const wchar_t* what, int offset, int from) {
    // offset is the position the message names and can differ from the token start, as when
    // ScanDocumentType passes the end of its last complete construct. Example: for "<!X a>b" the
    // token is "<!X a>" and the next scan reads "b" as text.
    const wchar_t* p = pos.pText;
    token.strText = AtOffset(what, offset);
    int j = from;
    for (; p[j] && p[j] != L'<'; ++j) {
        if (p[j] == L'>') {
            ++j;
            break;
        }
    }
    return Finish(pos, token, XMLTOKEN_ERROR, j);
}

// Index of the '>' that completes the terminator (the units before it), searched from 'from';
// -1 at the end of the text.
int FindTerminator(const wchar_t* p, int from, const wchar_t* before, int beforeLength) {
    // A '>' completes the terminator only when the units before it match and lie at or after from,
    // so an opening marker cannot also close: in "<!-->" the search from the fifth unit finds a
    // '>' whose "--" starts before from, while "<!---->" closes at its last unit.
    for (int j = from; p[j]; ++j) {
        if (p[j] != L'>' || j - beforeLength < from) continue;
        bool complete = true;
        for (int k = 0; k < beforeLength; ++k)
            if (p[j - beforeLength + k] != before[k]) {
                complete = false;
                break;
            }
        if (complete) return j;
    }
    return -1;
}

// A declaration ends at the first '>' outside quotes; -1 at the end of the text.
int FindDeclarationEnd(const wchar_t* p, int from) {
    // A quote opened by '"' is closed only by '"', and likewise for '\''; the other kind inside it
    // is ordinary text. An unclosed quote hides every later '>' and gives -1.
    wchar_t quote = 0;
    for (int j = from; p[j]; ++j) {
        wchar_t c = p[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            return j;
        }
    }
    return -1;
}

// The token starts at "<!D". Plain units, '[' and ']' among them, are skipped until a '>' ends the
// declaration, while each '<' must open a construct that is jumped over whole, so a '>' within it
// does not end the declaration. Example: in "<!DOCTYPE a [<!ENTITY e "x>y">]>" the quoted '>'
// stays inside the ENTITY construct and the token ends at the last '>'.
int ScanDocumentType(tagXML_SCANPOS& pos, tagXML_TOKEN& token) {
    const wchar_t* p = pos.pText;
    // The end of the last complete construct, or the token start before any; malformed-token
    // messages name this offset.
    int lastClose = token.nStart;
    for (int j = token.nStart + 2;;) {
        wchar_t c = p[j];
        if (c == 0) return Unterminated(pos, token, L"Doctype", j);
        if (c == L'>') return Finish(pos, token, XMLTOKEN_DECLARATION, j + 1);
        if (c != L'<') {
            ++j;
            continue;
        }
        // A construct of the internal subset, ending at its own terminator.
        wchar_t c1 = p[j + 1];
        int close = -1;
        if (c1 == L'!') {
            wchar_t c2 = p[j + 2];
            // "<!D" and "<![" are not accepted inside the document type.
            if (c2 == L'D' || c2 == L'[') return Malformed(pos, token, L"Incorrect ! tag", lastClose, j + 2);
            if (c2 == L'-') {
                // "<!-" followed by a zero is an unterminated document type; followed by anything
                // else but '-' it is a malformed comment.
                if (p[j + 3] != L'-') {
                    if (p[j + 3] == 0) return Unterminated(pos, token, L"Doctype", j);
                    return Malformed(pos, token, L"Incorrect comment tag", lastClose, j + 3);
                }
                close = FindTerminator(p, j + 4, L"--", 2);
            } else if (c2 == L'E' || c2 == L'A' || c2 == L'N') {
                close = FindDeclarationEnd(p, j + 2);
            } else if (c2 == 0) {
                return Unterminated(pos, token, L"Doctype", j);
            } else {
                return Malformed(pos, token, L"Incorrect ! tag", lastClose, j + 2);
            }
        } else if (c1 == L'?') {
            // A processing instruction ends at the first "?>" after its "<?".
            close = FindTerminator(p, j + 2, L"?", 1);
        } else if (c1 == L'/' || StartsTagName(c1)) {
            // Start and end tags inside the document type end at their first unquoted '>'.
            close = FindDeclarationEnd(p, j + 1);
        } else if (c1 == 0) {
            return Unterminated(pos, token, L"Doctype", j);
        } else {
            return Malformed(pos, token, L"Incorrect tag name character", lastClose, j + 1);
        }
        // close < 0 means the construct's search reached the end of the text.
        if (close < 0) return Unterminated(pos, token, L"Doctype", j);
        lastClose = close;
        // The scan resumes just after the construct's '>'.
        j = close + 1;
    }
}

// Chooses by the unit after "<!": '-' for a comment, '[' for a CDATA section, 'D' for a document
// type, 'E', 'A' or 'N' for other declarations; every other unit gives a malformed token.
int ScanMarkupBang(tagXML_SCANPOS& pos, tagXML_TOKEN& token) {
    const wchar_t* p = pos.pText;
    int i = token.nStart;
    wchar_t c2 = p[i + 2];
    int close;
    switch (c2) {
    case 0: return Unterminated(pos, token, L"tag", i);
    case L'-':
        if (p[i + 3] == 0) return Unterminated(pos, token, L"tag", i);
        if (p[i + 3] != L'-') return Malformed(pos, token, L"Incorrect comment tag", i, i + 3);
        close = FindTerminator(p, i + 4, L"--", 2);
        if (close < 0) return Unterminated(pos, token, L"Comment", i);
        return Finish(pos, token, XMLTOKEN_COMMENT, close + 1);
    case L'[':
        if (p[i + 3] == 0) return Unterminated(pos, token, L"tag", i);
        // Only the 'C' after "<![" is checked before the search for the first "]]>".
        if (p[i + 3] != L'C') return Malformed(pos, token, L"Incorrect tag", i, i + 3);
        close = FindTerminator(p, i + 4, L"]]", 2);
        if (close < 0) return Unterminated(pos, token, L"CDATA Section", i);
        return Finish(pos, token, XMLTOKEN_CDATA, close + 1);
    case L'D': return ScanDocumentType(pos, token);
    case L'E':
    case L'A':
    case L'N':
        close = FindDeclarationEnd(p, i + 2);
        if (close < 0) return Unterminated(pos, token, L"Doctype", i);
        return Finish(pos, token, XMLTOKEN_DECLARATION, close + 1);
    default: return Malformed(pos, token, L"Incorrect ! tag", i, i + 2);
    }
}

// Records the name as the inclusive range nNameStart..nNameEnd in pos for the element loop and
// MatchName, and copies it into strText only when copyName is set, so the element loop, which
// passes false, builds no string per tag.
int ScanStartTag(tagXML_SCANPOS& pos, tagXML_TOKEN& token, bool copyName) {
    const wchar_t* p = pos.pText;
    int i = token.nStart;
    int nameEnd = i + 1 + TagNameLength(p + i + 1);
    pos.nNameStart = i + 1;
    pos.nNameEnd = nameEnd - 1;
    if (copyName) token.strText.assign(p + i + 1, nameEnd - i - 1);
    // Only what decides the end of the tag is followed: quoted values may hold '>'.
    bool valueExpected = false;
    int j = nameEnd;
    // A quote counts as a value only when it is the first non-space unit after '=', and then the
    // scan jumps to the matching quote; quotes elsewhere are ordinary units. Example: "<a b=">"
    // c>" ends at its last '>', while "<a "x>"" ends at the '>' inside the quotes.
    for (;; ++j) {
        wchar_t c = p[j];
        if (c == 0) return Unterminated(pos, token, L"Element tag", j);
        if (c == L'>') break;
        if (c == L'=') {
            if (p[j - 1] != L'=') valueExpected = true;
        } else if (!IsSpace(c) && valueExpected) {
            valueExpected = false;
            if (c == L'"' || c == L'\'') {
                ++j;
                while (p[j] && p[j] != c) ++j;
                // A value without its closing quote runs to the end of the text and leaves the tag
                // unterminated.
                if (p[j] == 0) return Unterminated(pos, token, L"Element tag", j);
            }
        }
    }
    // "/>" marks an empty element only when the '/' follows the name directly, a space or a
    // closing quote, as in "<br/>", "<br />" and "<a b="1"/>"; in "<a b=c/>" the '/' belongs to
    // the value and the element stays open.
    if (p[j - 1] == L'/') {
        wchar_t before = p[j - 2];
        if (j - 1 == nameEnd || IsSpace(before) || before == L'"' || before == L'\'')
            token.nFlags |= XMLTOKENFLAG_EMPTY_ELEMENT;
    }
    return Finish(pos, token, XMLTOKEN_START_TAG, j + 1);
}

// Chooses by the unit after '<': a name start for a start tag, '/' for an end tag, '?' for a
// processing instruction, '!' for comments, CDATA sections and declarations; any other unit gives
// a malformed token.
int ScanMarkup(tagXML_SCANPOS& pos, tagXML_TOKEN& token, bool copyName) {
    const wchar_t* p = pos.pText;
    int i = token.nStart;
    wchar_t c1 = p[i + 1];
    if (c1 == 0) return Unterminated(pos, token, L"tag", i);
    if (StartsTagName(c1)) return ScanStartTag(pos, token, copyName);
    if (c1 == L'/') {
        // The end tag's name range is recorded as for a start tag; whatever follows the name up to
        // the '>' is passed over unchecked.
        int nameEnd = i + 2 + TagNameLength(p + i + 2);
        pos.nNameStart = i + 2;
        pos.nNameEnd = nameEnd - 1;
        int j = nameEnd;
        while (p[j] && p[j] != L'>') ++j;
        if (p[j] == 0) return Unterminated(pos, token, L"Element end tag", j);
        return Finish(pos, token, XMLTOKEN_END_TAG, j + 1);
    }
    if (c1 == L'?') {
        int nameEnd = i + 2 + TagNameLength(p + i + 2);
        // A processing instruction's name is copied like a tag name, but its range is not recorded
        // in pos.
        if (copyName) token.strText.assign(p + i + 2, nameEnd - i - 2);
        int close = FindTerminator(p, i + 2, L"?", 1);
        if (close < 0) return Unterminated(pos, token, L"Processing instruction", i);
        return Finish(pos, token, XMLTOKEN_PI, close + 1);
    }
    if (c1 == L'!') return ScanMarkupBang(pos, token);
    return Malformed(pos, token, L"Incorrect tag name character", i, i + 1);
}

// Resets the token, then reads one token at pos.nNext: END_OF_TEXT at the zero, markup at '<', a
// whitespace token for a run of whitespace reaching '<' or the end, and text otherwise.
int ScanOneToken(tagXML_SCANPOS& pos, tagXML_TOKEN& token, bool copyName) {
    const wchar_t* p = pos.pText;
    int i = pos.nNext;
    token.nStart = i;
    token.nFlags = 0;
    token.strText.clear();
    wchar_t c = p[i];
    if (c == 0) return Finish(pos, token, XMLTOKEN_END_OF_TEXT, i);
    if (c == L'<') return ScanMarkup(pos, token, copyName);
    int j = i;
    if (IsSpace(c)) {
        while (IsSpace(p[j])) ++j;
        // Whitespace followed by other text is no token of its own: it stays at the start of the
        // text token.
        if (p[j] == 0 || p[j] == L'<') return Finish(pos, token, XMLTOKEN_WHITESPACE, j);
    }
    // p[j] made this a text token; a later '>' ends it too.
    for (++j; p[j] && p[j] != L'<'; ++j) {
        if (p[j] == L'>') {
            ++j;
            break;
        }
    }
    return Finish(pos, token, XMLTOKEN_TEXT, j);
}

// The names an end tag can have to close one of the open elements: an open
// element's name, and each start of it that stops before '=', '[' or ']'. Kept as
// counts by hash, so an end tag that closes nothing is known from its own name,
// without a walk down the open elements. A hash says "maybe"; the walk decides.
class CEndTagNames {
public:
    // Once the index is built, Add and Remove are kept in step with pushes and pops of the open
    // elements.
    void Add(const wchar_t* name, int length) { Count(name, length, 1); }
    void Remove(const wchar_t* name, int length) { Count(name, length, -1); }
    // Hashes the whole name with the same Step sequence Count uses, so a name equal to a counted
    // prefix or full name gives the same key.
    bool MayClose(const wchar_t* name, int length) const {
        unsigned long long hash = 0;
        for (int k = 0; k < length; ++k) hash = Step(hash, name[k]);
        return m_counts.count(Key(hash, length)) != 0;
    }

private:
    static unsigned long long Step(unsigned long long hash, wchar_t c) { return hash * 0x100000001B3ULL + c + 1; }
    // The length is mixed into the key, so keys of a prefix and of a full name differ by length as
    // well as by hash.
    static unsigned long long Key(unsigned long long hash, int length) {
        return hash ^ (static_cast<unsigned long long>(length) * 0x9E3779B97F4A7C15ULL);
    }
    void Count(const wchar_t* name, int length, int delta) {
        unsigned long long hash = 0;
        for (int k = 0; k < length; ++k) {
            wchar_t c = name[k];
            // Before each unit StartsNameSuffix accepts, the prefix read so far is counted under
            // its own length, using the hash of the units before that unit; the full name is
            // counted after the loop. If StartsNameSuffix accepts '=', the name "a=b" counts the
            // keys of "a" and "a=b".
            if (StartsNameSuffix(c)) Bump(Key(hash, k), delta);
            hash = Step(hash, c);
        }
        Bump(Key(hash, length), delta);
    }
    // Counts rather than flags: two open elements of the same name give 2, and closing one leaves
    // the key. A count reaching 0 is erased, so count() in MayClose finds only keys some open
    // element still adds.
    void Bump(unsigned long long key, int delta) {
        int& count = m_counts[key];
        count += delta;
        if (count == 0) m_counts.erase(key);
    }
    std::unordered_map<unsigned long long, int> m_counts;
};

}  // namespace

// The public scanner copies tag and instruction names into strText, which the element loop skips.
int CXmlDoc::ScanToken(tagXML_SCANPOS& pos, tagXML_TOKEN& token) { return ScanOneToken(pos, token, true); }

// Compares the name range the last scanned start or end tag left in pos, hence the + 1 for its
// inclusive end, and ignores case when the document flags ask for it.
BOOL CXmlDoc::MatchName(const tagXML_SCANPOS& pos, const wchar_t* name) {
    return NameMatches(pos.pText + pos.nNameStart, pos.nNameEnd - pos.nNameStart + 1, name, -1,
                       (pos.nDocFlags & XMLFLAG_IGNORE_CASE) != 0);
}

// Parsing at construction sets up the element index and element 0 before any other call.
CXmlDoc::CXmlDoc() { Parse(); }

// Frees pages 0 through the last; with capacity 0 no page exists and only the page table is freed.
CXmlDoc::~CXmlDoc() {
    if (m_nCapacity > 0) {
        for (int page = 0; page <= (m_nCapacity - 1) / kPageSize; ++page) delete[] m_ppPages[page];
    }
    delete[] m_ppPages;
}

// Grows the index to at least count elements, where count 0 means half as many again as are in
// use: with m_nUsed 12 the target is 18. Elements keep their indexes, and TRUE is returned in
// every case.
BOOL CXmlDoc::GrowElements(int count) {
    if (count == 0) count = m_nUsed + m_nUsed / 2;
    if (m_nCapacity >= count) return TRUE;
    // lastPage is the page that holds the last allocated slot, 0 when nothing is allocated yet.
    int lastPage = m_nCapacity > 0 ? (m_nCapacity - 1) / kPageSize : 0;
    int newPage = (count - 1) / kPageSize;
    // Grow by at most one page at a time, so that no full page is ever moved.
    if (newPage > lastPage + 1) {
        // Example: from capacity 100, a target of 200000 would reach page 3, so it is cut to page
        // 1 with count 131072, two full pages.
        newPage = lastPage + 1;
        count = (lastPage + 2) * kPageSize;
    }
    // The table holds page pointers only; it grows to 2 * newPage + 4 zeroed slots and the pages
    // themselves stay where they are.
    if (newPage >= m_nPageTableSize) {
        int size = 2 * newPage + 4;
        tagXML_ELEMENT** table = new tagXML_ELEMENT*[size]();
        for (int k = 0; k < m_nPageTableSize; ++k) table[k] = m_ppPages[k];
        delete[] m_ppPages;
        m_ppPages = table;
        m_nPageTableSize = size;
    }
    int inLastPage = m_nCapacity - lastPage * kPageSize;
    // Moving on to a new page first fills the old last page to kPageSize. Continuing the example,
    // page 0 is re-allocated with 65536 slots and its 100 elements copied, and page 1 then gets
    // 65536 new slots.
    if (newPage > lastPage && inLastPage < kPageSize) {
        tagXML_ELEMENT* full = new tagXML_ELEMENT[kPageSize];
        for (int k = 0; k < inLastPage; ++k) full[k] = m_ppPages[lastPage][k];
        delete[] m_ppPages[lastPage];
        m_ppPages[lastPage] = full;
    }
    tagXML_ELEMENT* page = new tagXML_ELEMENT[count - newPage * kPageSize];
    // Growing within the last page re-allocates it at the new size and copies its elements, so no
    // reference from Element() into that page outlives this call.
    if (newPage == lastPage && m_nCapacity > 0) {
        for (int k = 0; k < inLastPage; ++k) page[k] = m_ppPages[lastPage][k];
        delete[] m_ppPages[lastPage];
    }
    m_ppPages[newPage] = page;
    m_nCapacity = count;
    return TRUE;
}

// Parses m_strDoc into the element index and returns TRUE only when no error was found and there
// is exactly one root. A result text present before the call is kept in front of this parse's
// error, joined by a space.
BOOL CXmlDoc::Parse() {
    ResetPositions();
    std::wstring kept;
    // The earlier result is set aside because ParseElements writes its first error straight into
    // m_strResult.
    kept.swap(m_strResult);
    // Slot 0 is the document node; elements start at index 1.
    m_nUsed = 1;
    // A first guess of one slot per 64 units plus 8: a 6400-unit text starts with 108 slots, and
    // ParseElements grows further as needed.
    GrowElements(int(m_strDoc.size() / 64) + 8);
    Element(0) = tagXML_ELEMENT{};
    std::wstring error;
    if (m_strDoc.empty()) {
        error = L"Empty document";
    } else {
        tagXML_SCANPOS pos{0, 0, 0, m_strDoc.c_str(), m_nFlags};
        UINT first = ParseElements(pos);
        error.swap(m_strResult);
        // Element 0 spans the whole text.
        Element(0).nLength = int(m_strDoc.size());
        if (first == 0) {
            // This message and the one for a root with a sibling replace any error ParseElements
            // reported.
            error = L"No root element";
        } else {
            Element(0).nFirstChild = int(first);
            // A root with a sibling sets no ill-formed flag; the return value checks the sibling
            // itself.
            if (Element(first).nNext) error = L"Root element has sibling";
        }
    }
    ResetPositions();
    if (kept.empty()) m_strResult = error;
    else if (error.empty()) m_strResult = kept;
    else m_strResult = kept + L" " + error;
    const tagXML_ELEMENT& doc = Element(0);
    return !(doc.nState & XMLSTATE_ILL_FORMED) && doc.nFirstChild != 0 && Element(UINT(doc.nFirstChild)).nNext == 0;
}

// Walks the tokens once with a stack of open elements, linking each start tag into the index under
// the innermost open element, and returns the first element's index, 0 if none. Errors are
// recorded as they come and parsing goes on to the end of the text.
UINT CXmlDoc::ParseElements(tagXML_SCANPOS& pos) {
    const wchar_t* p = pos.pText;
    std::vector<OpenElement> open;
    open.reserve(6);
    UINT innermost = 0, first = 0;
    bool moved = false;                 // children were moved up: levels are set again at the end
    std::wstring& error = m_strResult;  // Parse keeps the earlier result text aside
    tagXML_TOKEN token;
    // Unended elements make the document ill-formed without an error inside an element.
    auto noteError = [&](const std::wstring& text, bool insideElement) {
        // Every error marks element 0 as ill-formed, and only the first message is kept. With no
        // element open innermost is 0, so an error inside marks element 0.
        Element(0).nState |= XMLSTATE_ILL_FORMED;
        if (insideElement) Element(innermost).nState |= XMLSTATE_ERROR_INSIDE;
        if (error.empty()) error = text;
    };
    auto openName = [&](const OpenElement& e) { return std::wstring(p + e.nNameStart, e.nNameLength); };
    // Built the first time an end tag does not close the innermost element:
    // well-formed text never pays for it.
    CEndTagNames closable;
    bool indexed = false;
    // Removes the names of open[keep] and those above it from the index just before they leave the
    // stack; before the index exists there is nothing to remove.
    auto closeOpen = [&](size_t keep) {
        if (!indexed) return;
        for (size_t t = keep; t < open.size(); ++t) closable.Remove(p + open[t].nNameStart, open[t].nNameLength);
    };
    // On first use enters every name then open; from then on the start tags and closeOpen keep the
    // index current.
    auto mayClose = [&](const wchar_t* name, int length) {
        if (!indexed) {
            for (const OpenElement& e : open) closable.Add(p + e.nNameStart, e.nNameLength);
            indexed = true;
        }
        return closable.MayClose(name, length);
    };

    for (;;) {
        int kind = ScanOneToken(pos, token, false);
        if (kind == XMLTOKEN_START_TAG) {
            // Growth comes before the references below are taken, since GrowElements can
            // re-allocate the last page.
            if (m_nUsed == m_nCapacity) GrowElements(0);
            UINT index = UINT(m_nUsed++);
            if (first == 0) first = index;
            tagXML_ELEMENT& e = Element(index);
            tagXML_ELEMENT& parent = Element(innermost);
            e.nStart = UINT(token.nStart);
            e.nStartTagLength = UINT(token.nLength);
            e.nParent = innermost;
            e.nFirstChild = 0;
            e.nNext = 0;
            // The level is the number of open elements, so the root is at 0, capped at
            // XMLSTATE_LEVEL_MASK.
            e.nState = open.size() < XMLSTATE_LEVEL_MASK ? UINT(open.size()) : XMLSTATE_LEVEL_MASK;
            // Siblings form a list through nNext that ends in 0, while nPrev is circular: the
            // first child's nPrev is the last child. Example: adding 9 after children 5 and 7 sets
            // 7's nNext to 9, 9's nPrev to 7 and 5's nPrev to 9.
            if (parent.nFirstChild == 0) {
                parent.nFirstChild = int(index);
                e.nState |= XMLSTATE_FIRST_CHILD;
                e.nPrev = index;
            } else {
                tagXML_ELEMENT& firstChild = Element(UINT(parent.nFirstChild));
                Element(firstChild.nPrev).nNext = index;
                e.nPrev = firstChild.nPrev;
                firstChild.nPrev = index;
            }
            // An empty element is complete with its start tag and never opens, so innermost stays
            // as it is.
            if (token.nFlags & XMLTOKENFLAG_EMPTY_ELEMENT) {
                e.nLength = token.nLength;
                e.nEndTagLength = 0;
            } else {
                open.push_back({index, pos.nNameStart, pos.nNameEnd - pos.nNameStart + 1});
                if (indexed) closable.Add(p + pos.nNameStart, open.back().nNameLength);
                innermost = index;
            }
        } else if (kind == XMLTOKEN_END_TAG) {
            int nameLength = pos.nNameEnd - pos.nNameStart + 1;
            const wchar_t* name = p + pos.nNameStart;
            auto closes = [&](int k) {
                return NameMatches(name, nameLength, p + open[k].nNameStart, open[k].nNameLength, false);
            };
            // The innermost element is tried first; only on a mismatch is the name index asked,
            // and a miss there skips the walk outward.
            int match = int(open.size()) - 1;
            if (match >= 0 && !closes(match)) {
                if (!mayClose(name, nameLength)) match = -1;
                while (match >= 0 && !closes(match)) --match;
            }
            // An end tag that closes nothing is an error inside the innermost element and is
            // otherwise skipped.
            if (match < 0) {
                noteError(L"No start tag for end tag '" + std::wstring(name, nameLength) + L"' at offset " +
                              std::to_wstring(token.nStart),
                          true);
                continue;
            }
            // Closing an outer element ends every element opened inside it at its start tag and
            // moves their children up; their levels then change, so SetLevels runs at the end.
            if (match < int(open.size()) - 1) {
                const OpenElement& inner = open.back();
                noteError(L"End tag '" + std::wstring(name, nameLength) + L"' at offset " +
                              std::to_wstring(token.nStart + 1) + L" does not match start tag '" + openName(inner) +
                              L"' at offset " + std::to_wstring(Element(inner.nIndex).nStart),
                          false);
                closeOpen(size_t(match) + 1);
                EndUnended(open, match);
                moved = true;
            }
            tagXML_ELEMENT& e = Element(open.back().nIndex);
            // The element spans from its '<' through its end tag: in "<a><b></b></a>" the b at 3
            // ends at 10, so its length is 7.
            e.nLength = int(UINT(token.nStart + token.nLength) - e.nStart);
            e.nEndTagLength = UINT(token.nLength);
            closeOpen(open.size() - 1);
            open.pop_back();
            // After the pop the innermost is the new top, or 0, the document node, with nothing
            // open.
            innermost = open.empty() ? 0 : open.back().nIndex;
        } else if (kind == XMLTOKEN_ERROR) {
            // A malformed or unterminated token is an error inside the innermost open element.
            noteError(token.strText, true);
        } else if (kind == XMLTOKEN_END_OF_TEXT) {
            // Elements still open at the end keep their children and are marked not ended.
            if (!open.empty()) {
                const OpenElement& inner = open.back();
                noteError(L"Element '" + openName(inner) + L"' at offset " +
                              std::to_wstring(Element(inner.nIndex).nStart) + L" not ended",
                          false);
                EndAtEndOfText(open);
            }
            break;
        }
    }
    if (moved) SetLevels();
    return first;
}

// An end tag closed an outer element: the open elements inside it end at their start
// tags, and their children move up, in order, to become children of the outer one.
void CXmlDoc::EndUnended(std::vector<OpenElement>& open, int match) {
    // outer is the element the end tag closes.
    UINT outer = open[match].nIndex;
    // From the top of the stack down, each unended element shrinks to its start tag and hands
    // ERROR_INSIDE to the element below it on the stack, so the flag reaches outer.
    for (int t = int(open.size()) - 1; t > match; --t) {
        tagXML_ELEMENT& e = Element(open[t].nIndex);
        e.nEndTagLength = 0;
        e.nLength = int(e.nStartTagLength);
        e.nState |= XMLSTATE_NOT_ENDED;
        if (e.nState & XMLSTATE_ERROR_INSIDE) Element(open[t - 1].nIndex).nState |= XMLSTATE_ERROR_INSIDE;
    }
    // Outermost first: each unended element is the outer one's last child when its turn comes.
    for (int t = match + 1; t < int(open.size()); ++t) {
        // Each element's children are spliced in right after it and become outer's last children.
        // Example: in "<a><b><c/>x</a>" b ends at "<b>" and c follows b as a child of a.
        UINT index = open[t].nIndex;
        tagXML_ELEMENT& e = Element(index);
        if (e.nFirstChild == 0) continue;
        UINT firstChild = UINT(e.nFirstChild);
        UINT lastChild = Element(firstChild).nPrev;
        Element(firstChild).nState &= ~XMLSTATE_FIRST_CHILD;
        Element(firstChild).nPrev = index;
        e.nNext = firstChild;
        e.nFirstChild = 0;
        // The circular nPrev of outer's first child moves to the last spliced child.
        Element(UINT(Element(outer).nFirstChild)).nPrev = lastChild;
        // The moved children take outer as their parent; SetLevels sets their levels later.
        for (UINT child = firstChild; child; child = Element(child).nNext) Element(child).nParent = outer;
    }
    // Only outer and the elements below it stay open; the caller then closes outer.
    open.resize(size_t(match) + 1);
}

// At the end of the text the open elements are not ended but keep their children, so a
// cut-off document still answers lookups; each then spans through its last child.
void CXmlDoc::EndAtEndOfText(std::vector<OpenElement>& open) {
    // From the top of the stack down, so an element's length is final before its parent reads it
    // as its last child. Example: in "<a><b>text" b has no children and spans "<b>", and a spans
    // from its '<' through the end of "<b>".
    for (int t = int(open.size()) - 1; t >= 0; --t) {
        tagXML_ELEMENT& e = Element(open[t].nIndex);
        e.nEndTagLength = 0;
        e.nState |= XMLSTATE_NOT_ENDED;
        if (e.nFirstChild) {
            const tagXML_ELEMENT& last = Element(Element(UINT(e.nFirstChild)).nPrev);
            e.nLength = int(last.nStart + UINT(last.nLength) - e.nStart);
        } else {
            e.nLength = int(e.nStartTagLength);
        }
        // ERROR_INSIDE passes to the parent; for the root that is element 0.
        if (e.nState & XMLSTATE_ERROR_INSIDE) Element(e.nParent).nState |= XMLSTATE_ERROR_INSIDE;
    }
    open.clear();
}

// Parents are made before their children, so one pass in index order sets every level.
void CXmlDoc::SetLevels() {
    for (int index = 1; index < m_nUsed; ++index) {
        tagXML_ELEMENT& e = Element(UINT(index));
        // Elements whose nParent is 0 get level 0, every other its parent's level plus 1, capped
        // at XMLSTATE_LEVEL_MASK. Children moved by EndUnended go to an element with a lower
        // index, so the parent's level is always set first.
        UINT level = e.nParent ? (Element(e.nParent).nState & XMLSTATE_LEVEL_MASK) + 1 : 0;
        if (level > XMLSTATE_LEVEL_MASK) level = XMLSTATE_LEVEL_MASK;
        e.nState = (e.nState & ~XMLSTATE_LEVEL_MASK) | level;
    }
}
