// CXmlDoc: reading and writing text files in their encodings.
#include "XmlDoc.h"

#include <algorithm>
#include <vector>

#include "AllOrNothingWrite.h"
#include "XmlInternal.h"

using namespace xmlinternal;

namespace {

// Values of this kind are caught by DecodeToWide and EncodeFromWide before any system conversion
// call, and are handled by their own loops.
const int kUtf32 = 65005;
const int kUtf8 = 65001;
const int kUtf16 = 1200;
const int kUtf16BigEndian = 1201;

// One byte-order mark. nFlag is the caller's flag bit that selects it or reports it, pBytes and
// nLength are the bytes that start the file, and pName is the encoding name used in result text
// and as the loader's encoding.
struct ByteOrderMark {
    UINT nFlag;
    const char* pBytes;
    int nLength;
    const wchar_t* pName;
};

// Tried in this order when reading and when choosing the mark to write.
const ByteOrderMark kMarks[] = {
    {XMLFLAG_UTF8_BOM, "\xEF\xBB\xBF", 3, L"UTF-8"},
    {XMLFLAG_UTF16LE_BOM, "\xFF\xFE", 2, L"UTF-16LE"},
    {XMLFLAG_UTF16BE_BOM, "\xFE\xFF", 2, L"UTF-16BE"},
};

// The loader clears these bits before reading, so on return the flags hold only the mark actually
// found in the file.
const UINT kEncodingFlags = XMLFLAG_UTF16LE_BOM | XMLFLAG_UTF8_BOM | XMLFLAG_UTF16BE_BOM;

// CodePageFromName returns -1 for overlong names. This turns any negative value into 0, the system
// default ANSI code page for the Windows conversion calls.
int UsableCodePage(int codePage) { return codePage < 0 ? 0 : codePage; }

// Swaps the two bytes of each 16-bit unit, so 0x3C00 becomes 0x003C. This turns big-endian units
// into the little-endian order wchar_t uses here, and back again.
void SwapBytes(wchar_t* units, size_t count) {
    for (size_t k = 0; k < count; ++k) units[k] = wchar_t(((units[k] & 0xFF) << 8) | ((units[k] >> 8) & 0xFF));
}

// 8-bit data (or UTF-32 code units as bytes) to UTF-16. False when non-empty data gave nothing.
bool DecodeToWide(int codePage, const char* data, int count, std::wstring& out) {
    // A zero or negative count gives empty output and success.
    out.clear();
    if (count <= 0) return true;
    if (codePage == kUtf32) {
        // A partial trailing unit is dropped; values beyond Unicode become U+FFFD.
        const BYTE* bytes = reinterpret_cast<const BYTE*>(data);
        out.reserve(size_t(count / 4));
        for (int k = 0; k + 4 <= count; k += 4) {
            // Units are little-endian: the bytes 41 00 00 00 give 0x41.
            UINT value = bytes[k] | (bytes[k + 1] << 8) | (bytes[k + 2] << 16) | (UINT(bytes[k + 3]) << 24);
            AppendCodePoint(out, value > 0x10FFFF ? 0xFFFD : value);
        }
        return !out.empty();
    }
    codePage = UsableCodePage(codePage);
    if (codePage == kUtf8) {
        // The buffer holds one unit per input byte and is then cut to the count DecodeUtf8
        // returns.
        out.resize(size_t(count));
        out.resize(DecodeUtf8(reinterpret_cast<const unsigned char*>(data), size_t(count), &out[0]));
        // Text of mostly multi-byte characters needs far less than one unit per byte.
        if (out.size() < size_t(count) / 2) out.shrink_to_fit();
        return true;
    }
    // This first call only asks for the needed length. The second call fills the buffer, and any
    // mismatch between the two counts means failure.
    int length = MultiByteToWideChar(UINT(codePage), 0, data, count, nullptr, 0);
    if (length <= 0) return false;
    out.resize(size_t(length));
    return MultiByteToWideChar(UINT(codePage), 0, data, count, &out[0], length) == length;
}

// UTF-16 to 8-bit data (or UTF-32 code units). False when non-empty text gave nothing.
bool EncodeFromWide(int codePage, const wchar_t* text, int count, std::string& out, BOOL* usedDefault) {
    out.clear();
    if (usedDefault) *usedDefault = FALSE;
    if (count <= 0) return true;
    if (codePage == kUtf32) {
        // Writes one UTF-32 value as four little-endian bytes.
        auto put = [&out](UINT value) {
            for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
        };
        for (int k = 0; k < count; ++k) {
            UINT unit = text[k];
            // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00 && k + 1 < count && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000) {
                put(0x10000 + ((unit - 0xD800) << 10) + (UINT(text[k + 1]) - 0xDC00));
                ++k;
            } else if (unit >= 0xD800 && unit < 0xE000) {
                put(L'?');
            } else {
                put(unit);
            }
        }
        return true;
    }
    codePage = UsableCodePage(codePage);
    BOOL used = FALSE;
    // A character with no exact mapping becomes the default character, never a
    // look-alike. UTF-8 and the stateful code pages take neither the flag nor
    // the question whether the default character was used.
    DWORD flags = codePage == kUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // Passing null here, when the caller does not ask, leaves used FALSE.
    BOOL* ask = (codePage == kUtf8 || !usedDefault) ? nullptr : &used;
    int length = WideCharToMultiByte(UINT(codePage), flags, text, count, nullptr, 0, nullptr, ask);
    // If the system rejects the flag for this code page, the length is asked again with no flag
    // and no default-character query. The second call below then repeats that plain form.
    if (length <= 0 && flags && (GetLastError() == ERROR_INVALID_PARAMETER || GetLastError() == ERROR_INVALID_FLAGS)) {
        flags = 0;
        ask = nullptr;
        length = WideCharToMultiByte(UINT(codePage), 0, text, count, nullptr, 0, nullptr, nullptr);
    }
    if (length <= 0) return false;
    out.resize(size_t(length));
    if (WideCharToMultiByte(UINT(codePage), flags, text, count, &out[0], length, nullptr, ask) != length) return false;
    // The caller sees the default-character result only after both calls have succeeded.
    if (usedDefault) *usedDefault = used;
    return true;
}

// The encoding the first bytes of a file without byte-order mark give: the one
// they declare, else UTF-8 when they begin with '<'; else none.
std::wstring HeadEncoding(const char* head, int length) {
    // The head is decoded as UTF-8 only to find a declaration in it. Its ASCII markup reads the
    // same in the 8-bit encodings it might name.
    std::wstring first;
    DecodeToWide(kUtf8, head, length, first);
    std::wstring encoding = CXmlDoc::FindDeclaredEncoding(first);
    // For example, "<?xml version="1.0" encoding="ISO-8859-1"?>" gives ISO-8859-1, "<root>" gives
    // UTF-8, and text starting with a space gives an empty name.
    if (encoding.empty() && length > 0 && head[0] == '<') encoding = L"UTF-8";
    return encoding;
}

// The loader reads this many bytes at most before choosing a form, so a declaration must lie
// within them to be found.
const size_t kHeadSize = 1024;

// How the loader takes a file's bytes: by its byte-order mark, else as the
// encoding its first bytes name (none yet when they name none).
struct FileForm {
    const ByteOrderMark* pMark = nullptr;
    std::wstring strEncoding;
};

FileForm FormOfFile(const char* head, size_t length) {
    FileForm form;
    // The first matching mark wins, and the table order decides ties. EF BB BF is tried before the
    // two UTF-16 marks.
    for (const ByteOrderMark& mark : kMarks) {
        if (length >= size_t(mark.nLength) && memcmp(head, mark.pBytes, size_t(mark.nLength)) == 0) {
            form.pMark = &mark;
            form.strEncoding = mark.pName;
            return form;
        }
    }
    // Encoding detection looks at the first kHeadSize bytes at most, even when ReadsBackAs passes
    // a whole file.
    form.strEncoding = HeadEncoding(head, int(std::min(length, kHeadSize)));
    return form;
}

// Only the UTF-16 marks are two bytes long.
bool IsUtf16(const FileForm& form) { return form.pMark && form.pMark->nLength == 2; }

// The loader's steps on the units of a UTF-16 body: zero units go, and
// big-endian units are swapped.
void TakeUtf16Body(std::wstring& units, const FileForm& form) {
    // A zero unit is zero in either byte order, so removing zeros before the swap gives the same
    // result as after it. Callers reach this only when IsUtf16 holds, so form.pMark is set.
    units.resize(units.empty() ? 0 : RemoveZeros(&units[0], units.size()));
    if (form.pMark->nFlag == XMLFLAG_UTF16BE_BOM && !units.empty()) SwapBytes(&units[0], units.size());
}

// The loader's steps on an 8-bit body: zero bytes go; a body whose encoding
// is not known yet is UTF-8 when it is valid UTF-8, else ANSI. False when the
// bytes do not decode.
bool TakeByteBody(std::string& bytes, std::wstring& encoding, std::wstring& text) {
    // Zero bytes go first. IsUtf8 stops at the first zero byte, so one left in place would cut the
    // check short.
    bytes.resize(bytes.empty() ? 0 : RemoveZeros(&bytes[0], bytes.size()));
    if (encoding.empty() && CXmlDoc::IsUtf8(reinterpret_cast<const BYTE*>(bytes.data()), int(bytes.size())))
        encoding = L"UTF-8";
    // An empty encoding gives code page 0, so undetected text decodes as ANSI. An unknown or
    // overlong name also falls back to 0.
    return DecodeToWide(UsableCodePage(CXmlDoc::CodePageFromName(encoding.c_str())), bytes.data(), int(bytes.size()),
                        text);
}

// True when the loader reads these file bytes as exactly this text.
bool ReadsBackAs(const std::string& file, const std::wstring& text) {
    // Repeats the loader's decisions in the same order: mark detection, the head's encoding, then
    // the same body steps. A trailing odd byte after a UTF-16 mark is dropped, as LoadTextFile
    // does.
    FileForm form = FormOfFile(file.data(), file.size());
    const size_t bodyStart = form.pMark ? size_t(form.pMark->nLength) : 0;
    std::wstring back;
    if (IsUtf16(form)) {
        back.resize((file.size() - bodyStart) / 2);
        if (!back.empty()) memcpy(&back[0], file.data() + bodyStart, back.size() * 2);
        TakeUtf16Body(back, form);
    } else {
        std::string body = file.substr(bodyStart);
        if (!TakeByteBody(body, form.strEncoding, back)) return false;
    }
    return back == text;
}

// ReadFile may return fewer bytes than asked, so reading loops until count is met. A zero-byte
// read before then sets ERROR_HANDLE_EOF, which gives LastErrorText a cause to report.
bool ReadAll(HANDLE file, void* buffer, DWORD count) {
    BYTE* at = static_cast<BYTE*>(buffer);
    while (count > 0) {
        DWORD done = 0;
        if (!ReadFile(file, at, count, &done, nullptr)) return false;
        if (done == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        at += done;
        count -= done;
    }
    return true;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

}  // namespace

// GetLastError is read first, before any other call here can change it. The system message is
// capped at 100 characters and cut at its first line break. The result is empty when the system
// has no message.
std::wstring CXmlDoc::LastErrorText() {
    DWORD error = GetLastError();
    wchar_t* message = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text;
    if (length && message) text.assign(message, std::min<DWORD>(length, 100));
    if (message) LocalFree(message);
    size_t lineEnd = text.find_first_of(L"\r\n");
    if (lineEnd != std::wstring::npos) text.erase(lineEnd);
    return text;
}

// Matching ignores ASCII case. A null or empty name gives 0, the default code page. Any name
// starting with "utf-32", such as "UTF-32LE", maps to kUtf32 without a lookup. Names of 100 or
// more characters give -1.
int CXmlDoc::CodePageFromName(const wchar_t* name) {
    if (!name || !*name) return 0;
    std::wstring lower(name);
    for (wchar_t& c : lower) c = AsciiLower(c);
    if (lower.compare(0, 6, L"utf-32") == 0) return kUtf32;
    if (lower.size() >= 100) return -1;
    return LookupCodePage(lower);
}

// The lead byte's high bits give the sequence length: C3 gives 2, E2 gives 3, F0 gives 4, and F8
// or above fails. Each following byte must have its top bit set. Runs of ASCII are skipped in one
// step, and scanning ends at the first zero byte with TRUE.
BOOL CXmlDoc::IsUtf8(const BYTE* data, int count) {
    for (int i = 0; i < count && data[i];) {
        BYTE lead = data[i];
        if (lead < 0x80) {
            i += int(AsciiRunLength(data + i, size_t(count - i)));
            continue;
        }
        int length;
        if (!(lead & 0x20)) length = 2;
        else if (!(lead & 0x10)) length = 3;
        else if (!(lead & 0x08)) length = 4;
        else return FALSE;
        // A sequence cut off by the end of the data counts as invalid.
        if (i + length > count) return FALSE;
        for (int k = 1; k < length; ++k)
            if (!(data[i + k] & 0x80)) return FALSE;
        i += length;
    }
    return TRUE;
}

// Converts through UTF-16. count and outCount are in the units of their own encoding: UTF-16
// units, UTF-32 units, or bytes. The return value is the full converted length in target units,
// even when out is null or too short, and only the first outCount units are copied. Zero means
// failure.
int CXmlDoc::ConvertText(const wchar_t* targetName, const wchar_t* sourceName, const void* data, int count, void* out,
                         int outCount, BOOL* usedDefault) {
    if (usedDefault) *usedDefault = FALSE;
    int source = CodePageFromName(sourceName), target = CodePageFromName(targetName);
    std::wstring wide;
    if (source == kUtf16) {
        wide.assign(static_cast<const wchar_t*>(data), size_t(std::max(count, 0)));
    } else {
        // Three UTF-32 units are passed to the decoder as 12 bytes.
        int bytes = source == kUtf32 ? count * 4 : count;
        if (!DecodeToWide(source, static_cast<const char*>(data), bytes, wide)) return 0;
    }
    if (target == kUtf16) {
        if (out)
            std::copy_n(wide.data(), std::min<size_t>(wide.size(), size_t(std::max(outCount, 0))),
                        static_cast<wchar_t*>(out));
        return int(wide.size());
    }
    std::string bytes;
    if (!EncodeFromWide(target, wide.data(), int(wide.size()), bytes, usedDefault)) return 0;
    int unitSize = target == kUtf32 ? 4 : 1;
    // For a UTF-32 target, outCount counts four-byte units, so the byte limit is multiplied by
    // unitSize.
    if (out) memcpy(out, bytes.data(), std::min<size_t>(bytes.size(), size_t(std::max(outCount, 0)) * unitSize));
    return int(bytes.size() / unitSize);
}

// Skips spaces, then takes either one delimiter character as a word or a run of characters up to
// the next delimiter. A zero character ends the scan like the limit does. On success, i moves past
// the word.
bool xmlinternal::ReadWord(const wchar_t* text, int& i, int limit, int& wordStart, int& wordLength) {
    while (i < limit && IsSpace(text[i])) ++i;
    if (i >= limit || text[i] == 0) return false;
    int j = i;
    if (IsWordDelimiter(text[j])) ++j;
    else
        while (j < limit && !IsWordDelimiter(text[j])) ++j;
    wordStart = i;
    wordLength = j - i;
    i = j;
    return true;
}

// Each word that is not a lone delimiter is taken as a name, optionally followed by "=" and a
// value. For ` version="1.0" encoding='UTF-8'`, asking for encoding gives UTF-8, with valueStart
// just after the opening quote. A name without "=" gets an empty value.
bool xmlinternal::FindAttribute(const wchar_t* text, int from, int to, const wchar_t* name, std::wstring& value,
                                int* valueStart) {
    int i = from, wordStart, wordLength;
    while (ReadWord(text, i, to, wordStart, wordLength)) {
        // Lone delimiter words are skipped and never taken as names.
        if (wordLength == 1 && IsWordDelimiter(text[wordStart])) continue;
        while (i < to && IsSpace(text[i])) ++i;
        int start = i, end = i;
        if (i < to && text[i] == L'=') {
            ++i;
            while (i < to && IsSpace(text[i])) ++i;
            if (i < to && (text[i] == L'"' || text[i] == L'\'')) {
                wchar_t quote = text[i];
                start = ++i;
                while (i < to && text[i] != quote) ++i;
                end = i;
                // An unterminated quote makes the value run to the range end. Otherwise the
                // closing quote is stepped over.
                if (i < to) ++i;
            } else {
                start = i;
                while (i < to && !IsSpace(text[i]) && text[i] != L'>') ++i;
                end = i;
            }
        }
        if (NameMatches(text + wordStart, wordLength, name, -1, true)) {
            value.assign(text + start, size_t(end - start));
            if (valueStart) *valueStart = start;
            return true;
        }
    }
    return false;
}

namespace {

// The word after "charset" and "=" in a meta tag's content value.
std::wstring CharsetOf(const std::wstring& content) {
    const wchar_t* text = content.c_str();
    int limit = int(content.size()), i = 0, start, length, state = 0;
    while (ReadWord(text, i, limit, start, length)) {
        if (state == 2) return content.substr(size_t(start), size_t(length));
        // When "=" does not follow, the state falls back to 0 before the next check, so this same
        // word can start a new match.
        if (state == 1) state = (length == 1 && text[start] == L'=') ? 2 : 0;
        if (state == 0 && NameMatches(text + start, length, L"charset", -1, true) && length == 7) state = 1;
    }
    return std::wstring();
}

bool TokenNameIs(const tagXML_TOKEN& token, const wchar_t* name) {
    return NameMatches(token.strText.c_str(), int(token.strText.size()), name, -1, true);
}

}  // namespace

std::wstring CXmlDoc::FindDeclaredEncoding(const std::wstring& text) {
    // Scanning ignores case.
    tagXML_SCANPOS pos{0, 0, 0, text.c_str(), XMLFLAG_IGNORE_CASE};
    tagXML_TOKEN token;
    bool inHtml = false;
    std::wstring value;
    for (;;) {
        int kind = ScanToken(pos, token);
        if (kind == XMLTOKEN_END_OF_TEXT || kind == XMLTOKEN_ERROR) break;
        int end = token.nStart + token.nLength;
        if (kind == XMLTOKEN_PI) {
            // Only a processing instruction named xml at offset 0 is a declaration. Any other is
            // skipped.
            if (token.nStart != 0 || !TokenNameIs(token, L"xml")) continue;
            // The attributes start after "<?" and the name, and end - 2 leaves out the closing
            // "?>".
            int attributes = token.nStart + 2 + int(token.strText.size());
            if (FindAttribute(text.c_str(), attributes, end - 2, L"encoding", value)) return value;
            // A declaration without an encoding ends the search.
            break;
        }
        if (kind == XMLTOKEN_START_TAG) {
            // The attributes start after "<" and the name, and end - 1 leaves out the closing ">".
            int attributes = token.nStart + 1 + int(token.strText.size());
            if (!inHtml) {
                // The first start tag must be html, otherwise there is nothing to find. Inside
                // html, only a meta tag whose http-equiv is Content-Type is used, up to the head's
                // end tag.
                if (!TokenNameIs(token, L"html")) break;
                inHtml = true;
            } else if (TokenNameIs(token, L"meta") &&
                       FindAttribute(text.c_str(), attributes, end - 1, L"http-equiv", value) &&
                       NameMatches(value.c_str(), int(value.size()), L"Content-Type", -1, true)) {
                if (FindAttribute(text.c_str(), attributes, end - 1, L"content", value)) return CharsetOf(value);
                break;
            }
        } else if (kind == XMLTOKEN_END_TAG && inHtml && MatchName(pos, L"head")) {
            break;
        }
    }
    return std::wstring();
}

// Replaces only the value of an existing encoding attribute in a declaration at the very start,
// keeping its quotes. Returns FALSE and leaves the text unchanged when there is no such
// declaration or attribute; none is ever added.
BOOL CXmlDoc::SetDeclaredEncoding(std::wstring& text, const wchar_t* encoding) {
    tagXML_SCANPOS pos{0, 0, 0, text.c_str(), XMLFLAG_IGNORE_CASE};
    tagXML_TOKEN token;
    if (ScanToken(pos, token) != XMLTOKEN_PI || token.nStart != 0 || !TokenNameIs(token, L"xml")) return FALSE;
    const int attributes = token.nStart + 2 + int(token.strText.size()), end = token.nStart + token.nLength;
    std::wstring value;
    int valueStart = 0;
    if (!FindAttribute(text.c_str(), attributes, end - 2, L"encoding", value, &valueStart)) return FALSE;
    text.replace(size_t(valueStart), value.size(), encoding);
    return TRUE;
}

// The file is opened for reading while others may still write or delete it. A successful result
// reads like "UTF-16LE BOM + length 5 " or "UTF-8 length 12 to 10 wide chars ". XMLFLAG_READING is
// set while loading and cleared only on success.
BOOL CXmlDoc::LoadTextFile(std::wstring& text, const wchar_t* path, std::wstring* result, UINT* pFlags) {
    text.clear();
    UINT flags = (pFlags ? *pFlags : 0) | XMLFLAG_READING;
    auto fail = [&](const std::wstring& prefix) {
        std::wstring error = LastErrorText();
        if (result) *result = prefix + error;
        return FALSE;
    };
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(L"");

    LARGE_INTEGER size{};
    char head[kHeadSize];
    DWORD headLength = 0;
    // size starts at zero, so a failed size query never reports a false too-large error. The cap
    // keeps the DWORD and int counts below from overflowing.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFF0) {
        if (size.QuadPart > 0x7FFFFFF0) SetLastError(ERROR_FILE_TOO_LARGE);
        CloseHandle(file);
        return fail(L"");
    }
    headLength = DWORD(std::min<LONGLONG>(size.QuadPart, sizeof(head)));
    if (!ReadAll(file, head, headLength)) {
        CloseHandle(file);
        return fail(L"");
    }
    flags &= ~kEncodingFlags;
    FileForm form = FormOfFile(head, headLength);
    const int markLength = form.pMark ? form.pMark->nLength : 0;
    // The flags report the mark found. Any mark flags the caller passed in were cleared above.
    if (form.pMark) flags |= form.pMark->nFlag;
    std::wstring& encoding = form.strEncoding;
    std::wstring prefix;
    if (!encoding.empty()) prefix = encoding + (markLength ? L" BOM + " : L" ");

    std::wstring readPart;
    // The mark length never exceeds the size, because a mark only matches when the head holds all
    // of its bytes.
    DWORD remaining = DWORD(size.QuadPart) - DWORD(markLength);
    bool ok = true;
    if (remaining == 0) {
        readPart = L"0 length ";
    } else {
        LARGE_INTEGER at{};
        at.QuadPart = markLength;
        // The head read has already moved the file position, so reading restarts just past the
        // mark.
        ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
        if (IsUtf16(form)) {
            // Read straight into the document text.
            size_t count = remaining / 2;
            text.resize(count);
            ok = ok && ReadAll(file, &text[0], DWORD(count * 2));
            if (ok) {
                TakeUtf16Body(text, form);
                readPart = L"length " + Number(LONGLONG(count)) + L" ";
                if (text.size() != count)
                    readPart += L"(" + Number(LONGLONG(count - text.size())) + L" nulls removed) ";
                if (flags & XMLFLAG_UTF16BE_BOM) readPart += L"endian swap ";
            }
        } else {
            size_t count = remaining;
            std::string bytes(count, '\0');
            ok = ok && ReadAll(file, &bytes[0], DWORD(count));
            if (ok) {
                // This must be captured before TakeByteBody can fill in a detected encoding.
                const bool detecting = encoding.empty();
                // Data that does not convert must not become an empty document.
                ok = TakeByteBody(bytes, encoding, text);
                readPart = L"length " + Number(LONGLONG(count)) + L" ";
                if (bytes.size() != count)
                    readPart += L"(" + Number(LONGLONG(count - bytes.size())) + L" nulls removed) ";
                if (detecting) readPart += L"(used UTF-8 detection) ";
                if (ok) readPart += L"to " + Number(LONGLONG(text.size())) + L" wide chars ";
            }
        }
    }
    if (!ok) {
        text.clear();
        std::wstring error = LastErrorText();
        CloseHandle(file);
        if (result) *result = prefix + error;
        return FALSE;
    }
    CloseHandle(file);
    flags &= ~(XMLFLAG_READING | XMLFLAG_WRITING);
    // When no encoding was named, the prefix is "ANSI " or the detected one, such as "UTF-8 ".
    if (prefix.empty()) prefix = encoding.empty() ? std::wstring(L"ANSI ") : encoding + L" ";
    if (result) *result = prefix + readPart;
    if (pFlags) *pFlags = flags;
    return TRUE;
}

// The mark is taken from the flags in table order. The two UTF-16 marks write raw units. Otherwise
// the encoding comes from the UTF-8 mark, the text's declaration, or a leading '<'. The whole file
// is built and checked in memory before WriteFileAllOrNothing writes it under lock.
BOOL CXmlDoc::SaveTextFile(const std::wstring& text, const wchar_t* path, std::wstring* result, UINT* pFlags,
                           CStoreLock* lock) {
    UINT flags = (pFlags ? *pFlags : 0) | XMLFLAG_WRITING;
    const ByteOrderMark* mark = nullptr;
    for (const ByteOrderMark& candidate : kMarks) {
        if (flags & candidate.nFlag) {
            mark = &candidate;
            break;
        }
    }
    std::wstring resultText, encoding;
    if (mark && mark->nLength == 2) resultText = std::wstring(mark->pName) + L" BOM + ";
    else if (!text.empty()) {
        // A file read with the UTF-8 mark goes back as UTF-8, whatever it declares.
        encoding = mark ? std::wstring(L"UTF-8") : FindDeclaredEncoding(text);
        // Text starting with '<' and declaring nothing is saved as UTF-8. Other undeclared text
        // gets code page 0, ANSI.
        if (encoding.empty() && text[0] == L'<') encoding = L"UTF-8";
        int codePage = CodePageFromName(encoding.c_str());
        if (codePage == kUtf16 || codePage == kUtf16BigEndian) {
            // No 8-bit form holds a UTF-16 text: write it as UTF-16 with its mark.
            flags |= codePage == kUtf16 ? XMLFLAG_UTF16LE_BOM : XMLFLAG_UTF16BE_BOM;
            // Indexes 1 and 2 rely on the order of kMarks: LE comes before BE.
            mark = &kMarks[codePage == kUtf16 ? 1 : 2];
            resultText = std::wstring(mark->pName) + L" BOM + ";
        } else if (!encoding.empty()) {
            resultText = encoding + L" ";
        }
    }
    // The error code is saved and restored, because LastErrorText calls into the system, which may
    // change it.
    auto fail = [&](const std::wstring& prefix) {
        DWORD error = GetLastError();
        if (result) *result = prefix + LastErrorText();
        SetLastError(error);
        return FALSE;
    };

    // Everything is converted before the file is touched, so a failure leaves it as it was.
    std::string bytes;
    // The UTF-8 mark, when chosen, is written before the converted bytes.
    if (mark) bytes.assign(mark->pBytes, size_t(mark->nLength));
    std::wstring writePart;
    if (text.empty()) {
        writePart = L"0 length ";
    } else if (mark && mark->nLength == 2) {
        // The copy lets the swap run without changing the caller's text.
        std::wstring units(text);
        if (mark->nFlag == XMLFLAG_UTF16BE_BOM) {
            SwapBytes(&units[0], units.size());
            writePart = L"endian swap ";
        }
        bytes.append(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        writePart += L"length " + Number(LONGLONG(units.size())) + L" ";
    } else {
        std::string converted;
        const int codePage = UsableCodePage(CodePageFromName(encoding.c_str()));
        // No default-character query is made here. Any character the encoding cannot hold surfaces
        // in the read-back check below.
        if (!EncodeFromWide(codePage, text.data(), int(text.size()), converted, nullptr)) return fail(resultText);
        bytes += converted;
        writePart = L"length " + Number(LONGLONG(converted.size())) + L" from wide length " +
                    Number(LONGLONG(text.size())) + L" ";
    }
    // A saved file must read back as the text saved: characters the encoding
    // cannot hold, a stateful encoding (utf-7) hiding its own declaration from
    // the loader, or a start that reads as a byte-order mark would change the
    // document unseen.
    if (!ReadsBackAs(bytes, text)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return fail(resultText);
    }

    bool failedWriting = false;
    // When failedWriting is false, the result holds only the error text, without the encoding
    // prefix.
    if (!WriteFileAllOrNothing(path, bytes, failedWriting, lock))
        return fail(failedWriting ? resultText : std::wstring());
    // On success, the flags lose the reading and writing bits but keep any UTF-16 mark flag added
    // above for a declared UTF-16 text.
    flags &= ~(XMLFLAG_READING | XMLFLAG_WRITING);
    if (result) *result = resultText + writePart;
    if (pFlags) *pFlags = flags;
    return TRUE;
}
