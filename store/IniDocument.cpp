/*
 * Load sniffs the byte-order mark, splits the bytes into lines and runs Classify once per line, so
 * m_lines and m_kinds stay parallel. Every later edit goes through SetLine or InsertLine, or
 * erases the same range from both vectors. Lookups run FindSection and then FindKey, and compare
 * only the name spans Classify recorded. SetString and RemoveKey edit lines in place and set
 * m_changed. Save joins the lines with the line end Load detected and encodes them in the loaded
 * encoding.
 */
#include "IniDocument.h"

#include <windows.h>

#include <cwchar>
#include <utility>

#include "StringFormat.h"

namespace {

// The most characters GetString returns: one less than a 4096-unit buffer that also holds its
// terminator.
const size_t kValueLimit = 4095;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// Narrows [begin, end) of text to what stands between its blanks.
void Trim(const std::wstring& text, size_t& begin, size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

// SetString and RemoveKey use this to step over the blank lines that separate sections.
bool IsBlankLine(const std::wstring& line) {
    size_t begin = 0, end = line.size();
    Trim(line, begin, end);
    return begin == end;
}

// The low 32 bits of the number at the start of the value; 0 when none stands there.
int ParseIniInt(const std::wstring& value) {
    // c_str guarantees a terminating null, so the digit loop stops at the end without a length
    // check.
    const wchar_t* p = value.c_str();
    bool negative = false;
    // At most one sign is taken: "-12" sets negative and leaves p on '1'.
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    unsigned base = 10;
    // The prefix is tested before any digit is read, so "0x1F" gives base 16 with p on '1'. A bare
    // "0" stays decimal.
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'o' || p[1] == L'b')) {
        base = p[1] == L'x' ? 16 : p[1] == L'o' ? 8 : 2;
        p += 2;
    }
    unsigned number = 0;
    for (;; ++p) {
        unsigned digit;
        // Hex letters are accepted in every base and then rejected by the base test, so "12a" in
        // base 10 stops at 'a' and gives 12.
        if (*p >= L'0' && *p <= L'9') digit = unsigned(*p - L'0');
        else if (*p >= L'a' && *p <= L'f') digit = unsigned(*p - L'a' + 10);
        else if (*p >= L'A' && *p <= L'F') digit = unsigned(*p - L'A' + 10);
        else break;
        if (digit >= base) break;
        // Unsigned arithmetic wraps modulo 2^32 and keeps the low 32 bits: "0x1FFFFFFFF" gives
        // 0xFFFFFFFF, which reads as -1.
        number = number * base + digit;
    }
    // Negation is done unsigned and then cast: "-5" becomes 0xFFFFFFFB, read as -5.
    return int(negative ? 0u - number : number);
}

std::wstring Decode(const char* bytes, size_t size, UINT codePage) {
    if (size == 0) return std::wstring();
    // The first call measures the text and the second fills it; a measure of zero or less yields
    // empty text.
    const int length = MultiByteToWideChar(codePage, 0, bytes, int(size), nullptr, 0);
    std::wstring text(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, bytes, int(size), &text[0], length);
    return text;
}

// The lines, each ended as given, in UTF-16 with the byte-order mark.
std::string Utf16Bytes(const std::vector<std::wstring>& lines, const wchar_t* lineEnd, bool bigEndian) {
    // The size is fixed up front: 2 bytes for the mark plus 2 per unit. For example, lines "a" and
    // "bc" with CR LF make 7 units and 16 bytes.
    const size_t endLength = wcslen(lineEnd);
    size_t units = 0;
    for (const std::wstring& line : lines) units += line.size() + endLength;
    std::string bytes(2 + 2 * units, '\0');
    char* out = &bytes[0];
    auto put = [&](const wchar_t* text, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            // Each unit is split into its low and high byte, written high first when bigEndian is
            // set.
            const char low = char(text[i] & 0xFF), high = char((text[i] >> 8) & 0xFF);
            *out++ = bigEndian ? high : low;
            *out++ = bigEndian ? low : high;
        }
    };
    // U+FEFF comes out as FF FE in little-endian order and FE FF in big-endian order.
    put(L"\xFEFF", 1);
    for (const std::wstring& line : lines) {
        put(line.data(), line.size());
        put(lineEnd, endLength);
    }
    return bytes;
}

// Splits a text of that many units, unit(i) giving each, into lines ended by
// LF or CR LF, handing add(start, length) each line's units without its end.
// True when the lines end in LF alone.
template <typename Unit, typename Add>
bool SplitLines(size_t units, const Unit& unit, const Add& add) {
    // These record whether any line ended in LF and whether any ended in CR LF; the text counts as
    // LF-only only with at least one LF and no CR LF.
    bool lineFeed = false, carriageReturn = false;
    size_t start = 0;
    while (start < units) {
        size_t end = start;
        while (end < units && unit(end) != L'\n') ++end;
        size_t length = end - start;
        // ended is false only for a last line with no LF. A text ending in LF adds no empty line
        // after it, because start then equals units.
        const bool ended = end < units;
        // A CR is dropped only right before the LF, or at the very end of the text: "a\r\nb" gives
        // "a" and "b", and sets carriageReturn.
        const bool returned = length > 0 && unit(end - 1) == L'\r';
        if (returned) --length;
        lineFeed = lineFeed || ended;
        carriageReturn = carriageReturn || (ended && returned);
        add(start, length);
        // The +1 skips the LF itself.
        start = end + 1;
    }
    return lineFeed && !carriageReturn;
}

// False when the code page cannot hold the text exactly.
bool Encode(const std::wstring& text, UINT codePage, std::string& bytes) {
    bytes.clear();
    if (text.empty()) return true;
    BOOL lossy = FALSE;
    // With UTF-8 the platform takes neither the used-default flag nor WC_NO_BEST_FIT_CHARS. With
    // other code pages, that flag turns unmappable characters into the default character, so lossy
    // reports them instead of letting them become look-alikes.
    BOOL* lossyFlag = codePage == CP_UTF8 ? nullptr : &lossy;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, text.c_str(), int(text.size()), nullptr, 0, nullptr, lossyFlag);
    // A length of zero or less means the conversion failed.
    if (length <= 0) return false;
    bytes.resize(size_t(length));
    WideCharToMultiByte(codePage, flags, text.c_str(), int(text.size()), &bytes[0], length, nullptr, lossyFlag);
    return !lossy;
}

}  // namespace

// A line whose first non-blank character is '[' is a header even with no ']'. Its name runs to the
// first ']' or the line's end and is trimmed: "  [ Main ] ; x" gives "Main".
CIniDocument::LineKind CIniDocument::Classify(const std::wstring& line) {
    LineKind result;
    size_t begin = 0, end = line.size();
    Trim(line, begin, end);
    if (begin < end && line[begin] == L'[') {
        result.kind = LineKind::HEADER;
        size_t close = line.find(L']', begin);
        if (close == std::wstring::npos || close > end) close = end;
        size_t nameBegin = begin + 1, nameEnd = close;
        Trim(line, nameBegin, nameEnd);
        result.nameAt = nameBegin;
        result.nameLength = nameEnd - nameBegin;
        return result;
    }
    const size_t equals = line.find(L'=', begin);
    // Blank lines, lines starting with ';' and lines without '=' stay OTHER.
    if (begin == end || line[begin] == L';' || equals == std::wstring::npos || equals >= end) return result;
    result.kind = LineKind::KEY;
    // The name is split at the first '=', so "key = a=b" gives name "key" and value "a=b".
    size_t nameBegin = begin, nameEnd = equals, valueBegin = equals + 1, valueEnd = end;
    Trim(line, nameBegin, nameEnd);
    Trim(line, valueBegin, valueEnd);
    // One pair of matching quotes is removed: k = 'x y' reads as x y, while a value opening with '
    // and closing with " keeps both.
    if (valueEnd - valueBegin >= 2 && (line[valueBegin] == L'"' || line[valueBegin] == L'\'') &&
        line[valueEnd - 1] == line[valueBegin]) {
        ++valueBegin;
        --valueEnd;
    }
    result.nameAt = nameBegin;
    result.nameLength = nameEnd - nameBegin;
    result.valueAt = valueBegin;
    result.valueLength = valueEnd - valueBegin;
    return result;
}

// CompareStringOrdinal with TRUE ignores case. The name length bounds the line side, -1 reads the
// other name up to its null, and a null name compares as empty.
bool CIniDocument::NameIs(size_t line, const wchar_t* name) const {
    const LineKind& kind = m_kinds[line];
    return CompareStringOrdinal(m_lines[line].c_str() + kind.nameAt, int(kind.nameLength), name ? name : L"", -1,
                                TRUE) == CSTR_EQUAL;
}

std::wstring CIniDocument::Value(size_t line) const {
    const LineKind& kind = m_kinds[line];
    return m_lines[line].substr(kind.valueAt, kind.valueLength);
}

void CIniDocument::SetLine(size_t line, const std::wstring& text) {
    m_lines[line] = text;
    m_kinds[line] = Classify(text);
}

void CIniDocument::InsertLine(size_t at, const std::wstring& text) {
    m_lines.insert(m_lines.begin() + at, text);
    m_kinds.insert(m_kinds.begin() + at, Classify(text));
}

void CIniDocument::AddLine(std::wstring&& line) {
    // The line is classified before it is moved, because the move leaves it empty.
    m_kinds.push_back(Classify(line));
    m_lines.push_back(std::move(line));
}

void CIniDocument::Load(const std::string& bytes) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    m_lines.clear();
    m_kinds.clear();
    m_changed = false;
    // FF FE selects UTF16LE and FE FF selects UTF16BE; an odd trailing byte is dropped by the
    // halving below.
    if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        // Each line decoded straight from the bytes, the text never held whole.
        m_encoding = b[0] == 0xFF ? UTF16LE : UTF16BE;
        const bool bigEndian = m_encoding == UTF16BE;
        const unsigned char* units = b + 2;
        auto unit = [&](size_t i) {
            const unsigned first = units[2 * i], second = units[2 * i + 1];
            return wchar_t(bigEndian ? first << 8 | second : first | second << 8);
        };
        m_lineFeedsOnly = SplitLines((bytes.size() - 2) / 2, unit, [&](size_t start, size_t length) {
            std::wstring line(length, L'\0');
            for (size_t i = 0; i < length; ++i) line[i] = unit(start + i);
            AddLine(std::move(line));
        });
        return;
    }
    std::wstring text;
    // The UTF-8 mark EF BB BF is stripped before decoding so it never becomes part of the first
    // line.
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        m_encoding = UTF8;
        text = Decode(bytes.data() + 3, bytes.size() - 3, CP_UTF8);
    } else {
        // An empty file has no encoding to keep: it gets the store's own.
        m_encoding = bytes.empty() ? UTF16LE : ANSI;
        text = Decode(bytes.data(), bytes.size(), CP_ACP);
    }
    m_lineFeedsOnly = SplitLines(
        text.size(), [&](size_t i) { return text[i]; },
        [&](size_t start, size_t length) { AddLine(text.substr(start, length)); });
}

std::string CIniDocument::Save() const {
    // CR LF is used unless Load found LF-only lines, so new documents get CR LF.
    const wchar_t* lineEnd = m_lineFeedsOnly ? L"\n" : L"\r\n";
    if (m_encoding == UTF16LE || m_encoding == UTF16BE) return Utf16Bytes(m_lines, lineEnd, m_encoding == UTF16BE);
    size_t size = 0;
    // The reserve counts two units per line end, enough for either ending.
    for (const std::wstring& line : m_lines) size += line.size() + 2;
    std::wstring text;
    text.reserve(size);
    for (const std::wstring& line : m_lines) {
        text += line;
        text += lineEnd;
    }
    std::string bytes;
    if (m_encoding == UTF8) {
        Encode(text, CP_UTF8, bytes);
        return "\xEF\xBB\xBF" + bytes;
    }
    // When the ANSI code page would lose characters, the whole document is written as UTF-16LE
    // with its mark instead.
    if (Encode(text, CP_ACP, bytes)) return bytes;
    return Utf16Bytes(m_lines, lineEnd, false);
}

// Headers are walked in order, and a header met while inWanted is set closes the section. For
// lines "[a]", "k=1", "[b]" and section "b", begin becomes 2 and the loop ends, so the range is
// [2,3). Returning at the first closing header keeps the first section of a name.
bool CIniDocument::FindSection(const wchar_t* section, size_t& begin, size_t& end) const {
    // Lines before the first header form a section without a name.
    bool inWanted = !section || !*section;
    begin = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_kinds[i].kind != LineKind::HEADER) continue;
        if (inWanted) {
            end = i;
            return true;
        }
        inWanted = NameIs(i, section);
        begin = i;
    }
    // The last section runs to the end of the document.
    end = m_lines.size();
    return inWanted;
}

bool CIniDocument::FindKey(const wchar_t* section, const wchar_t* key, size_t& line) const {
    size_t begin, end;
    if (!FindSection(section, begin, end)) return false;
    // The range starts at the header line, which is HEADER and so is skipped.
    for (line = begin; line < end; ++line)
        if (m_kinds[line].kind == LineKind::KEY && NameIs(line, key)) return true;
    return false;
}

bool CIniDocument::FindValue(const wchar_t* section, const wchar_t* key, std::wstring& value) const {
    size_t line;
    if (!FindKey(section, key, line)) return false;
    value = Value(line);
    return true;
}

std::wstring CIniDocument::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const {
    size_t line;
    std::wstring value;
    if (FindKey(section, key, line)) {
        const LineKind& kind = m_kinds[line];
        // The value span is cut to kValueLimit before copying, so a huge line is never copied
        // whole.
        value = m_lines[line].substr(kind.valueAt, kind.valueLength < kValueLimit ? kind.valueLength : kValueLimit);
    } else {
        value = defaultText ? defaultText : L"";
    }
    // A long default text is cut to the same limit.
    if (value.size() > kValueLimit) value.resize(kValueLimit);
    return value;
}

int CIniDocument::GetInt(const wchar_t* section, const wchar_t* key, int defaultValue) const {
    std::wstring value;
    // An empty value gives the default, while a non-numeric value such as "abc" gives 0 through
    // ParseIniInt.
    if (!FindValue(section, key, value) || value.empty()) return defaultValue;
    return ParseIniInt(value);
}

bool CIniDocument::HasSection(const wchar_t* section) const {
    size_t begin, end;
    // A header followed only by comments or blank lines reads as no section.
    if (!FindSection(section, begin, end)) return false;
    for (size_t i = begin; i < end; ++i)
        if (m_kinds[i].kind == LineKind::KEY) return true;
    return false;
}

void CIniDocument::SetString(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    size_t line;
    if (FindKey(section, key, line)) {
        // The key keeps its own spelling; a value it holds already changes nothing.
        const LineKind& old = m_kinds[line];
        // The new value is compared against the stored value span; an equal value leaves m_changed
        // false.
        if (m_lines[line].compare(old.valueAt, old.valueLength, value) == 0) return;
        // The rewritten line keeps the key's spelling but not its spacing or quotes: "  Name =
        // 'old'" becomes "Name=new".
        SetLine(line, m_lines[line].substr(old.nameAt, old.nameLength) + L"=" + value);
        m_changed = true;
        return;
    }
    size_t begin, end;
    const std::wstring added = std::wstring(key) + L"=" + value;
    if (FindSection(section, begin, end)) {
        // After the section's last line, ahead of the blank lines before the next.
        size_t at = end;
        while (at > begin + 1 && IsBlankLine(m_lines[at - 1])) --at;
        InsertLine(at, added);
    } else {
        // A missing section is appended at the end as a header followed by the key.
        InsertLine(m_lines.size(), L"[" + std::wstring(section) + L"]");
        InsertLine(m_lines.size(), added);
    }
    m_changed = true;
}

void CIniDocument::SetInt(const wchar_t* section, const wchar_t* key, int value) {
    // FormatText with %d writes plain decimal, which GetInt reads back.
    SetString(section, key, FormatText(L"%d", value));
}

void CIniDocument::RemoveKey(const wchar_t* section, const wchar_t* key) {
    size_t line;
    if (!FindKey(section, key, line)) return;
    m_lines.erase(m_lines.begin() + line);
    m_kinds.erase(m_kinds.begin() + line);
    m_changed = true;
    size_t begin, end;
    // The section is searched again because the erase shifted indices. A nameless leading section
    // without a header line is never removed.
    if (!FindSection(section, begin, end) || begin >= m_lines.size() || m_kinds[begin].kind != LineKind::HEADER) return;
    // Only blank lines after the header let it go: with "[s]", "k=1", "", removing k erases "[s]"
    // and "" as well.
    for (size_t i = begin + 1; i < end; ++i)
        if (!IsBlankLine(m_lines[i])) return;
    m_lines.erase(m_lines.begin() + begin, m_lines.begin() + end);
    m_kinds.erase(m_kinds.begin() + begin, m_kinds.begin() + end);
}
