// UTF-8 and UTF-16 files are decoded by the document itself, for speed.
// Ill-formed UTF-8 follows Unicode's rule of maximal subparts, as Windows'
// conversion does; Wine's conversion differs, so the expectations are fixed
// strings and a plain decoder made from Unicode's table of well-formed
// sequences, not the platform.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XmlDoc.h"

using Bytes = std::string;

namespace {

std::wstring Ours(const Bytes& bytes) {
    int units = CXmlDoc::ConvertText(L"UTF-16", L"UTF-8", bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(units), L'\0');
    if (units) CXmlDoc::ConvertText(L"UTF-16", L"UTF-8", bytes.data(), int(bytes.size()), &out[0], units);
    return out;
}

// The well-formed UTF-8 byte sequences (Unicode, table 3-7): for each range
// of lead bytes, the range each following byte must lie in.
struct WellFormedRow {
    unsigned char leadLow, leadHigh;
    int following;
    unsigned char low[3], high[3];
};
const WellFormedRow kWellFormed[] = {
    {0x00, 0x7F, 0, {}, {}},
    {0xC2, 0xDF, 1, {0x80}, {0xBF}},
    {0xE0, 0xE0, 2, {0xA0, 0x80}, {0xBF, 0xBF}},
    {0xE1, 0xEC, 2, {0x80, 0x80}, {0xBF, 0xBF}},
    {0xED, 0xED, 2, {0x80, 0x80}, {0x9F, 0xBF}},
    {0xEE, 0xEF, 2, {0x80, 0x80}, {0xBF, 0xBF}},
    {0xF0, 0xF0, 3, {0x90, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF1, 0xF3, 3, {0x80, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}},
    {0xF4, 0xF4, 3, {0x80, 0x80, 0x80}, {0x8F, 0xBF, 0xBF}},
};

// One byte at a time by the table: a sequence that breaks off is one U+FFFD
// for the bytes that still matched, and decoding goes on after them.
std::wstring Reference(const Bytes& bytes) {
    std::wstring out;
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = (unsigned char)bytes[i];
        const WellFormedRow* row = nullptr;
        for (const WellFormedRow& r : kWellFormed)
            if (lead >= r.leadLow && lead <= r.leadHigh) row = &r;
        if (!row) {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        int matched = 0;
        while (matched < row->following && i + 1 + matched < bytes.size()) {
            unsigned char c = (unsigned char)bytes[i + 1 + matched];
            if (c < row->low[matched] || c > row->high[matched]) break;
            ++matched;
        }
        if (matched < row->following) {
            out += L'\xFFFD';
            i += 1 + matched;
            continue;
        }
        static const unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
        unsigned long codePoint = lead & kLeadBits[row->following];
        for (int k = 1; k <= row->following; ++k) codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        i += 1 + row->following;
        if (codePoint < 0x10000) {
            out += wchar_t(codePoint);
        } else {
            out += wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out += wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Hex(const std::wstring& units) {
    std::string text;
    char part[8];
    for (wchar_t c : units) {
        snprintf(part, sizeof part, "%04X ", unsigned(c));
        text += part;
    }
    return text;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    char part[8];
    for (unsigned char c : bytes) {
        snprintf(part, sizeof part, "%02X ", unsigned(c));
        text += part;
    }
    return text;
}

// Fails with the bytes and both results when ours differs from the table's; true when equal.
bool SameAsReference(const Bytes& bytes) {
    std::wstring want = Reference(bytes), got = Ours(bytes);
    EXPECT_EQ(Hex(got), Hex(want)) << "bytes " << Hex(bytes);
    return got == want;
}

const wchar_t R = L'\xFFFD';

struct Sequence {
    const char* name;
    Bytes bytes;
    std::wstring text;
};

const Sequence kSequences[] = {
    {"ASCII", "plain text", L"plain text"},
    {"NUL kept by the conversion", Bytes("a\0b", 3), std::wstring(L"a\0b", 3)},
    {"two-byte", "\xC3\xA9", L"\x00E9"},
    {"three-byte", "\xE2\x82\xAC", L"\x20AC"},
    {"four-byte", "\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    {"largest code point", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
    {"last before surrogates", "\xED\x9F\xBF", L"\xD7FF"},
    {"U+FFFF and U+FFFE", "\xEF\xBF\xBF\xEF\xBF\xBE", L"\xFFFF\xFFFE"},
    // Cut off by the end of the data: the bytes after are not lost.
    {"two-byte cut at the end", "a\xC3", {L'a', R}},
    {"three-byte cut after one at the end", "abc\xE2", {L'a', L'b', L'c', R}},
    {"three-byte cut after two at the end", "a\xE2\x82", {L'a', R}},
    {"four-byte cut after three at the end", "a\xF0\x9F\x98", {L'a', R}},
    {"cut sequence then one byte",
     "abc\xE2"
     "d",
     {L'a', L'b', L'c', R, L'd'}},
    {"two-byte cut by ASCII",
     "\xC3"
     "a",
     {R, L'a'}},
    {"three-byte cut after two by ASCII",
     "\xE2\x82"
     "a",
     {R, L'a'}},
    {"four-byte cut after three by ASCII",
     "\xF0\x9F\x98"
     "a",
     {R, L'a'}},
    {"four-byte cut after two by a lead", "\xF0\x9F\xC3\xA9", {R, L'\x00E9'}},
    {"lead followed by lead", "\xE2\xE2\x82\xAC", {R, L'\x20AC'}},
    // A second byte outside its lead's range ends the subpart at the lead.
    {"overlong two-byte", "\xC0\x80", {R, R}},
    {"overlong C1", "\xC1\xBF", {R, R}},
    {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
    {"overlong four-byte", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"high surrogate in UTF-8", "\xED\xA0\x80", {R, R, R}},
    {"low surrogate in UTF-8", "\xED\xBF\xBF", {R, R, R}},
    {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", std::wstring(6, R)},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"lone continuation bytes", "\x80\xBF\x80", {R, R, R}},
    {"F5 to FF", "\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF", std::wstring(11, R)},
    {"five-byte form", "\xF8\x88\x80\x80\x80", std::wstring(5, R)},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80", std::wstring(6, R)},
    // Unicode's own example of maximal subparts.
    {"Unicode's example",
     "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     {L'a', R, R, R, L'b', R, L'c', R, R, L'd'}},
    {"UTF-8 mark", "\xEF\xBB\xBF<a/>", L"\xFEFF<a/>"},
    {"invalid inside ASCII runs", "abcdefgh\xFFijklmnopqrstuvwx\xC3\xA9yz0123456789\xE2\x82",
     std::wstring(L"abcdefgh") + R + L"ijklmnopqrstuvwx\x00E9yz0123456789" + R},
    {"cut sequence between long ASCII runs", "abcdefghijklmnop\xF0\x9F\x98qrstuvwxyz0123456789",
     std::wstring(L"abcdefghijklmnop") + R + L"qrstuvwxyz0123456789"},
};

}  // namespace

TEST(XmlDecode, WellFormedAndIllFormedSequences) {
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(Hex(Ours(s.bytes)), Hex(s.text)) << "bytes " << Hex(s.bytes);
        // The same at the start, in the middle and at the end of longer text.
        EXPECT_EQ(Hex(Ours(s.bytes + "<key id=\"1\"/>")), Hex(s.text + L"<key id=\"1\"/>"));
        EXPECT_EQ(Hex(Ours("<key>" + s.bytes + "</key>")), Hex(L"<key>" + s.text + L"</key>"));
        EXPECT_EQ(Hex(Ours("<key id=\"1\">" + s.bytes)), Hex(L"<key id=\"1\">" + s.text));
        // The table's decoder agrees, so that it can stand for the cases below.
        EXPECT_EQ(Hex(Reference(s.bytes)), Hex(s.text));
    }
}

TEST(XmlDecode, EveryPairAndLeadByteTripleAsUnicodesTable) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            if (!SameAsReference(Bytes{char(a), char(b)})) return;
    const unsigned char thirds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xF0, 0xFF};
    for (int a = 0xC0; a < 256; ++a)
        for (int b = 0x70; b < 0xD0; ++b)
            for (unsigned char c : thirds) {
                if (!SameAsReference(Bytes{char(a), char(b), char(c), '\x80', 'z'})) return;
                if (!SameAsReference(Bytes{char(a), char(b), char(c)})) return;
            }
}

// Random text made of the pieces real and broken files hold.
TEST(XmlDecode, RandomCorpusAsUnicodesTable) {
    std::mt19937 random(20240611);
    const Bytes pieces[] = {"<",
                            "key",
                            " id=\"",
                            "&amp;",
                            "\r\n",
                            "\xC3\xA9",
                            "\xE2\x82\xAC",
                            "\xF0\x9F\x98\x80",
                            "\xED\xA0\x80",
                            "\xEF\xBF\xBD",
                            "\xF4\x8F\xBF\xBF",
                            "0123456789abcdefghij"};
    const size_t kinds = sizeof pieces / sizeof pieces[0];
    for (int sample = 0; sample < 20000; ++sample) {
        Bytes bytes;
        int length = int(random() % 100);
        while (int(bytes.size()) < length) {
            switch (random() % 4) {
            case 0: bytes += char(random() % 256); break;          // any byte
            case 1: bytes += char(0x80 + random() % 0x40); break;  // a continuation
            case 2: {
                const Bytes& p = pieces[random() % kinds];
                bytes += p.substr(0, 1 + random() % p.size());
                break;
            }
            default: bytes += pieces[random() % kinds];
            }
        }
        if (!SameAsReference(bytes)) return;
    }
}

// A whole file goes through the same decoder, a sequence cut off just before
// its end included; a UTF-16 file's units stay as they are, lone surrogates
// included; a last odd byte is not a unit.
TEST(XmlDecode, LoadedFiles) {
    std::wstring folder = testsupport::ScratchFolder(L"xml-decode");
    std::mt19937 random(7);
    Bytes utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
    for (int k = 0; k < 20000; ++k) {
        utf8 += "<k>\xC3\xA9\xE2\x82\xAC";
        if (k % 50 == 0) utf8 += char(0x80 + random() % 0x80);
        utf8 += "</k>";
    }
    utf8 += "</root>\xF0\r\n";
    std::wstring path = folder + L"utf8.xml";
    testsupport::WriteFileBytes(path, std::vector<BYTE>(utf8.begin(), utf8.end()));
    std::wstring text, result;
    UINT flags = 0;
    ASSERT_TRUE(CXmlDoc::LoadTextFile(text, path.c_str(), &result, &flags));
    EXPECT_TRUE(text == Reference(utf8)) << "UTF-8 file";
    EXPECT_EQ(text.substr(text.size() - 10), std::wstring(L"</root>") + R + L"\r\n");

    struct Utf16Case {
        const char* name;
        std::vector<BYTE> file;
        std::wstring text;
    };
    const Utf16Case cases[] = {
        {"LE, lone high surrogate",
         {0xFF, 0xFE, '<', 0, 0x3D, 0xD8, 'a', 0},
         L"<\xD83D"
         L"a"},
        {"LE, lone low surrogate, odd end", {0xFF, 0xFE, 0x00, 0xDE, '>', 0, 'x'}, L"\xDE00>"},
        {"LE, pair and zero unit",
         {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 'b', 0},
         L"\xD83D\xDE00"
         L"b"},
        {"BE, lone surrogates reversed", {0xFE, 0xFF, 0xDE, 0x00, 0xD8, 0x3D, 0, '<'}, L"\xDE00\xD83D<"},
        {"BE, odd end", {0xFE, 0xFF, 0, '<', 0, 'a', 0x20}, L"<a"},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFileBytes(folder + L"utf16.xml", c.file);
        ASSERT_TRUE(CXmlDoc::LoadTextFile(text, (folder + L"utf16.xml").c_str(), &result, &flags));
        EXPECT_EQ(Hex(text), Hex(c.text));
    }
}
