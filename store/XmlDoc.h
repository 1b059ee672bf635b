// The one XML document class of the suite: the whole document as one UTF-16
// text plus an index of element records that address the text by offsets.
// Skin, language, key-table, profile and macro documents all go through it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class CStoreLock;

// Document flags (CXmlDoc::Flags, and the flags of LoadTextFile/SaveTextFile).
enum : UINT {
    XMLFLAG_UTF16LE_BOM = 0x01,  // FF FE
    XMLFLAG_UTF8_BOM = 0x04,     // EF BB BF
    XMLFLAG_IGNORE_CASE = 0x08,  // scanning only: names match in either ASCII case
    XMLFLAG_READING = 0x10,
    XMLFLAG_WRITING = 0x20,
    XMLFLAG_UTF16BE_BOM = 0x80,  // FE FF
};

// Element states (tagXML_ELEMENT::nState).
enum : UINT {
    XMLSTATE_LEVEL_MASK = 0x0000FFFF,
    XMLSTATE_FIRST_CHILD = 0x00080000,
    XMLSTATE_NOT_ENDED = 0x00100000,
    XMLSTATE_ERROR_INSIDE = 0x00200000,
    XMLSTATE_ILL_FORMED = 0x00800000,  // record 0 only
};

// Token kinds returned by CXmlDoc::ScanToken.
enum : int {
    XMLTOKEN_END_OF_TEXT = -2,
    XMLTOKEN_ERROR = -1,
    XMLTOKEN_END_TAG = 0,
    XMLTOKEN_START_TAG = 1,
    XMLTOKEN_TEXT = 2,
    XMLTOKEN_WHITESPACE = 4,
    XMLTOKEN_CDATA = 8,
    XMLTOKEN_PI = 16,
    XMLTOKEN_COMMENT = 32,
    XMLTOKEN_DECLARATION = 64,
};

enum : UINT { XMLTOKENFLAG_EMPTY_ELEMENT = 0x10000 };

// One element of the index; offsets and lengths count UTF-16 units of the text.
struct tagXML_ELEMENT {
    UINT nStart;           // offset of the element's '<'
    int nLength;           // through its end tag; its start tag alone when empty or not ended
    UINT nStartTagLength;  // '<' through '>'
    UINT nEndTagLength;    // 0 for an empty-element tag and an element not ended
    UINT nState;           // level and XMLSTATE_ bits
    UINT nParent;          // 0 for a top-level element
    int nFirstChild;       // 0 when none
    UINT nNext;            // 0 for the last child
    UINT nPrev;            // for a first child: the last child of the parent
};

struct tagXML_TOKEN {
    int nKind;
    int nStart;
    int nLength;
    UINT nFlags;           // XMLTOKENFLAG_EMPTY_ELEMENT
    std::wstring strText;  // start tag or processing instruction name; error text
};

struct tagXML_SCANPOS {
    int nNameStart;        // first character of the last name read
    int nNameEnd;          // its last character (inclusive)
    int nNext;             // where the next scan begins
    const wchar_t* pText;  // ends with a zero unit
    UINT nDocFlags;
};

class CXmlDoc {
public:
    CXmlDoc();
    ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // The document's own fields, passed to LoadTextFile/SaveTextFile by callers.
    std::wstring& Text() { return m_strDoc; }
    const std::wstring& Text() const { return m_strDoc; }
    std::wstring& ResultText() { return m_strResult; }
    const std::wstring& ResultText() const { return m_strResult; }
    UINT& Flags() { return m_nFlags; }
    UINT Flags() const { return m_nFlags; }

    // Positions: parent, current and child element (0: none).
    UINT GetParentPos() const { return m_nParentPos; }
    UINT GetCurrentPos() const { return m_nCurrentPos; }
    UINT GetChildPos() const { return m_nChildPos; }
    void SetPositions(UINT parent, UINT current, UINT child) {
        m_nParentPos = parent;
        m_nCurrentPos = current;
        m_nChildPos = child;
    }
    void ResetPositions() { SetPositions(0, 0, 0); }

    // The index: records 0 .. GetElementCount() - 1 (unchecked), record 0 being the document.
    int GetElementCount() const { return m_nUsed; }
    const tagXML_ELEMENT& GetElement(UINT index) const { return Element(index); }

    // Text files and encodings.
    static BOOL LoadTextFile(std::wstring& text, const wchar_t* path, std::wstring* result, UINT* flags);
    // Writes the file all or nothing (see AllOrNothingWrite.h), holding the
    // lock, when given, while the file is put in place. Writes nothing and
    // fails with ERROR_NO_UNICODE_TRANSLATION when the bytes would not load
    // back as exactly this text. On failure the file and the flags are as they
    // were, and the calling thread's last error holds the reason.
    static BOOL SaveTextFile(const std::wstring& text, const wchar_t* path, std::wstring* result, UINT* flags,
                             CStoreLock* lock = nullptr);
    static std::wstring FindDeclaredEncoding(const std::wstring& text);
    // Makes the XML declaration at the start of the text name this encoding in
    // place of the one it names; FALSE, with the text unchanged, when it names none.
    static BOOL SetDeclaredEncoding(std::wstring& text, const wchar_t* encoding);
    static BOOL IsUtf8(const BYTE* data, int count);
    static int CodePageFromName(const wchar_t* name);
    // Converts count units of data (bytes, UTF-16 units or UTF-32 units, by the
    // source encoding) into out (capacity outCount units of the target); with
    // out null it only counts. Returns the number of output units.
    static int ConvertText(const wchar_t* targetName, const wchar_t* sourceName, const void* data, int count, void* out,
                           int outCount, BOOL* usedDefault = nullptr);
    static std::wstring LastErrorText();

    // Parser and element index.
    BOOL Parse();
    static int ScanToken(tagXML_SCANPOS& pos, tagXML_TOKEN& token);
    UINT ParseElements(tagXML_SCANPOS& pos);
    BOOL GrowElements(int count);
    static BOOL MatchName(const tagXML_SCANPOS& pos, const wchar_t* name);

    // Navigation and editing.
    BOOL FindElement(const wchar_t* name);
    BOOL FindChildElement(const wchar_t* name);
    BOOL IntoElement();
    BOOL LeaveElement();
    UINT FindNextPos(UINT start, UINT parent, const wchar_t* name) const;
    std::wstring GetTagName(UINT index) const;
    std::wstring GetElementText(UINT index) const;
    std::wstring GetChildText() const { return GetElementText(m_nChildPos); }
    BOOL SetElementText(const wchar_t* text, UINT index);
    // As SetElementText, but an element's child elements go with the rest of
    // its content: the value is written whatever the element held.
    BOOL ReplaceElementContent(const wchar_t* text, UINT index);
    BOOL AddElement(const wchar_t* name, const wchar_t* text);
    static std::wstring EscapeText(const wchar_t* text);
    static std::wstring UnescapeText(const wchar_t* text, int length);

private:
    struct InsertRequest {
        UINT nOffset;    // where the new element begins, as settled
        UINT nChangeAt;  // where the text went in
        UINT nMode;
        std::wstring strText;
    };
    enum : UINT { INSERT_PLAIN = 0, INSERT_CONTENT = 0x1002 };

    tagXML_ELEMENT& Element(UINT index) const { return m_ppPages[index >> 16][index & 0xFFFF]; }
    UINT NewElement();
    int InsertText(UINT parent, UINT& prevSibling, InsertRequest& request);
    void ReplaceText(UINT offset, int removeCount, const std::wstring& text);
    void ShiftOffsets(UINT index, int difference, UINT changeAt);
    void LinkElement(UINT parent, UINT prevSibling, UINT element);
    void RemoveDescendants(UINT index);
    struct OpenElement {
        UINT nIndex;
        int nNameStart;
        int nNameLength;
    };
    void EndUnended(std::vector<OpenElement>& open, int match);
    void EndAtEndOfText(std::vector<OpenElement>& open);
    void SetLevels();
    BOOL TagNameMatches(UINT index, const wchar_t* name) const;

    std::wstring m_strDoc;
    std::wstring m_strResult;
    UINT m_nParentPos = 0;
    UINT m_nCurrentPos = 0;
    UINT m_nChildPos = 0;
    int m_nUsed = 0;
    UINT m_nFlags = 0;
    tagXML_ELEMENT** m_ppPages = nullptr;
    int m_nCapacity = 0;
    int m_nPageTableSize = 0;
};
