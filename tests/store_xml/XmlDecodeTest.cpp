// UTF-8 and UTF-16 files are decoded by the document itself, for speed: its
// results must be exactly the platform's, invalid sequences included.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XmlDoc.h"
#include "XmlTestUtil.h"

using Bytes = std::string;

namespace {

std::wstring Ours(const Bytes& bytes) {
    int units = CXmlDoc::ConvertText(L"UTF-16", L"UTF-8", bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(units), L'\0');
    if (units) CXmlDoc::ConvertText(L"UTF-16", L"UTF-8", bytes.data(), int(bytes.size()), &out[0], units);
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

// Fails with the bytes and both results when they differ; true when equal.
bool SameAsPlatform(const Bytes& bytes) {
    std::wstring want = xmltest::Widen(bytes), got = Ours(bytes);
    EXPECT_EQ(Hex(got), Hex(want)) << "bytes " << Hex(bytes);
    return got == want;
}

struct Sequence {
    const char* name;
    Bytes bytes;
};

const Sequence kEdgeSequences[] = {
    {"ASCII", "plain text"},
    {"NUL kept by the conversion", Bytes("a\0b", 3)},
    {"two-byte", "\xC3\xA9"},
    {"three-byte", "\xE2\x82\xAC"},
    {"four-byte", "\xF0\x9F\x98\x80"},
    {"largest code point", "\xF4\x8F\xBF\xBF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80"},
    {"overlong two-byte", "\xC0\x80"},
    {"overlong C1", "\xC1\xBF"},
    {"overlong three-byte", "\xE0\x80\xAF"},
    {"overlong four-byte", "\xF0\x80\x80\xAF"},
    {"high surrogate in UTF-8", "\xED\xA0\x80"},
    {"low surrogate in UTF-8", "\xED\xBF\xBF"},
    {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80"},
    {"last before surrogates", "\xED\x9F\xBF"},
    {"U+FFFF and U+FFFE", "\xEF\xBF\xBF\xEF\xBF\xBE"},
    {"lone continuation bytes", "\x80\xBF\x80"},
    {"two-byte cut by ASCII", "\xC3"
                              "a"},
    {"three-byte cut after two", "\xE2\x82"
                                 "a"},
    {"four-byte cut after three", "\xF0\x9F\x98"
                                  "a"},
    {"truncated at the end, two", "a\xC3"},
    {"truncated at the end, three", "a\xE2\x82"},
    {"truncated at the end, four", "a\xF0\x9F\x98"},
    {"lead followed by lead", "\xE2\xE2\x82\xAC"},
    {"F5 to FF", "\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
    {"five-byte form", "\xF8\x88\x80\x80\x80"},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80"},
    {"UTF-8 mark", "\xEF\xBB\xBF<a/>"},
    {"invalid inside an ASCII run", "abcdefgh\xFFijklmnopqrstuvwx\xC3\xA9yz0123456789"},
};

}  // namespace

TEST(XmlDecode, EdgeAndInvalidUtf8AsThePlatform) {
    for (const Sequence& s : kEdgeSequences) {
        SCOPED_TRACE(s.name);
        SameAsPlatform(s.bytes);
        // The same at the start, in the middle and at the end of longer text.
        SameAsPlatform(s.bytes + "<key id=\"1\"/>");
        SameAsPlatform("<key>" + s.bytes + "</key>");
        SameAsPlatform("<key id=\"1\">" + s.bytes);
    }
}

TEST(XmlDecode, EveryPairAndLeadByteTripleAsThePlatform) {
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            if (!SameAsPlatform(Bytes{char(a), char(b)})) return;
    const unsigned char thirds[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xF0, 0xFF};
    for (int a = 0xC0; a < 256; ++a)
        for (int b = 0x70; b < 0xD0; ++b)
            for (unsigned char c : thirds)
                if (!SameAsPlatform(Bytes{char(a), char(b), char(c), '\x80', 'z'})) return;
}

// Random text made of the pieces real and broken files hold.
TEST(XmlDecode, RandomCorpusAsThePlatform) {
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
        if (!SameAsPlatform(bytes)) return;
    }
}

// A whole file goes through the same decoder: what the load gives is the
// platform's conversion of the file's bytes, and a UTF-16 file's units stay
// as they are, lone surrogates included; a last odd byte is not a unit.
TEST(XmlDecode, LoadedFilesAsThePlatform) {
    std::wstring folder = testsupport::ScratchFolder(L"xml-decode");
    std::mt19937 random(7);
    Bytes utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
    for (int k = 0; k < 20000; ++k) {
        utf8 += "<k>\xC3\xA9\xE2\x82\xAC";
        if (k % 50 == 0) utf8 += char(0x80 + random() % 0x80);
        utf8 += "</k>";
    }
    utf8 += "</root>\xE2\x82";
    std::wstring path = folder + L"utf8.xml";
    testsupport::WriteFileBytes(path, std::vector<BYTE>(utf8.begin(), utf8.end()));
    std::wstring text, result;
    UINT flags = 0;
    ASSERT_TRUE(CXmlDoc::LoadTextFile(text, path.c_str(), &result, &flags));
    EXPECT_TRUE(text == xmltest::Widen(utf8)) << "UTF-8 file";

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
