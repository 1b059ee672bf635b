// Helpers shared by the parts of CXmlDoc; not for use outside the class.
#pragma once
#include <windows.h>
#include <string>

namespace xmlinternal {

inline bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

inline wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

// Ends an element's name as the parser reads it from its tags.
inline bool EndsTagName(wchar_t c) { return c == 0 || IsSpace(c) || c == L'/' || c == L'>'; }

// The length of the name that starts at name, read as the parser reads it.
inline int TagNameLength(const wchar_t* name) {
    int length = 0;
    while (!EndsTagName(name[length])) ++length;
    return length;
}

// Ends a tag name or word as element names are read (and a word of one delimiter).
inline bool IsWordDelimiter(wchar_t c) {
    switch (c) {
    case 0:
    case L' ':
    case L'\t':
    case L'\n':
    case L'\r':
    case L'<':
    case L'>':
    case L'=':
    case L'\\':
    case L'/':
    case L'?':
    case L'!':
    case L'"':
    case L'\'':
    case L';': return true;
    default: return false;
    }
}

// Where a longer name may go on after a name that then still matches it (a tag
// name holds no space or '/', so these are the only such places inside one).
inline bool StartsNameSuffix(wchar_t c) { return c == L'=' || c == L'[' || c == L']'; }

// The name (L units) matches when the given name begins with it and goes on with
// nothing, a space, '/' or a StartsNameSuffix mark. givenLength -1: given ends with a zero.
inline bool NameMatches(const wchar_t* name, int length, const wchar_t* given, int givenLength, bool ignoreCase) {
    if (!given) return false;
    for (int k = 0; k < length; ++k) {
        if (givenLength >= 0 ? k >= givenLength : given[k] == 0) return false;
        wchar_t a = name[k], b = given[k];
        if (a != b && !(ignoreCase && AsciiLower(a) == AsciiLower(b))) return false;
    }
    if (givenLength >= 0 && length == givenLength) return true;
    wchar_t next = given[length];
    return next == 0 || next == L' ' || next == L'/' || StartsNameSuffix(next);
}

// Appends a code point as one UTF-16 unit or a surrogate pair.
inline void AppendCodePoint(std::wstring& out, UINT codePoint) {
    if (codePoint < 0x10000) {
        out += wchar_t(codePoint);
    } else {
        codePoint -= 0x10000;
        out += wchar_t(0xD800 + ((codePoint >> 10) & 0x3FF));
        out += wchar_t(0xDC00 + (codePoint & 0x3FF));
    }
}

// Decodes UTF-8 into out, which has room for count units (never more are
// needed); returns the number of units written.
size_t DecodeUtf8(const unsigned char* in, size_t count, wchar_t* out);

// The number of bytes 01..7F at the start of data.
size_t AsciiRunLength(const unsigned char* data, size_t count);

// Removes every zero unit, keeping the order of the rest; returns the count left.
size_t RemoveZeros(char* data, size_t count);
size_t RemoveZeros(wchar_t* data, size_t count);

// The code point of a named character reference, or 0 when the name is unknown.
UINT LookupEntity(const wchar_t* name, int length);

// The code page of a lower-case character-set name, or -1.
int LookupCodePage(const std::wstring& lowerName);

// The value of the first attribute of that name in text[from, to), matched in
// either ASCII case, and where it starts; false when there is none.
bool FindAttribute(const wchar_t* text, int from, int to, const wchar_t* name, std::wstring& value,
                   int* valueStart = nullptr);

// Reads the word at text[i] (skipping whitespace before it) up to limit; returns false at the end.
bool ReadWord(const wchar_t* text, int& i, int limit, int& wordStart, int& wordLength);

}  // namespace xmlinternal
