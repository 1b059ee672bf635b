// Text files: file bytes in, UTF-16 text, flags and result text out, and the bytes written back.
#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>

#include <functional>
#include <string>
#include <vector>

#include "AllOrNothingWrite.h"
#include "StoreLock.h"
#include "SymbolicLink.h"
#include "XmlDoc.h"
#include "TestSupport.h"

using Bytes = std::vector<unsigned char>;

namespace {

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Utf16(const std::wstring& text, bool bigEndian = false) {
    Bytes out;
    for (wchar_t c : text) {
        unsigned char lo = (unsigned char)(c & 0xFF), hi = (unsigned char)(c >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kMarkLE = {0xFF, 0xFE}, kMarkBE = {0xFE, 0xFF}, kMarkUtf8 = {0xEF, 0xBB, 0xBF};

struct LoadCase {
    const char* name;
    Bytes file;
    std::wstring text;
    UINT flags;
    std::wstring result;
    bool savesBackSame;  // saving with the flags read writes the same bytes
};

std::vector<LoadCase> LoadCases() {
    const std::wstring ten = L"<a>xyz</a>";
    return {
        {"utf16le", Cat(kMarkLE, Utf16(ten)), ten, XMLFLAG_UTF16LE_BOM, L"UTF-16LE BOM + length 10 ", true},
        {"utf16be", Cat(kMarkBE, Utf16(ten, true)), ten, XMLFLAG_UTF16BE_BOM, L"UTF-16BE BOM + length 10 endian swap ",
         true},
        {"utf16 nulls", Cat(kMarkLE, Utf16(std::wstring(L"<a>\0</a>", 8))), L"<a></a>", XMLFLAG_UTF16LE_BOM,
         L"UTF-16LE BOM + length 8 (1 nulls removed) ", false},
        {"utf8 mark", Cat(kMarkUtf8, B("<a>\xC3\xA9</a>")), L"<a>\x00E9</a>", XMLFLAG_UTF8_BOM,
         L"UTF-8 BOM + length 9 to 8 wide chars ", true},
        // The mark decides, not the declaration, and saving keeps both.
        {"utf8 mark, latin declaration", Cat(kMarkUtf8, B("<?xml encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>")),
         L"<?xml encoding=\"ISO-8859-1\"?><a>\x00E9</a>", XMLFLAG_UTF8_BOM, L"UTF-8 BOM + length 38 to 37 wide chars ",
         true},
        {"declared latin1", B("<?XML version=\"1.0\" ENCODING=\"ISO-8859-1\"?><a>\xE9</a>"),
         L"<?XML version=\"1.0\" ENCODING=\"ISO-8859-1\"?><a>\x00E9</a>", 0, L"ISO-8859-1 length 51 to 51 wide chars ",
         true},
        {"utf8 by '<'", B("<a>\xC3\xA9</a>"), L"<a>\x00E9</a>", 0, L"UTF-8 length 9 to 8 wide chars ", true},
        {"utf8 detected", B("h\xC3\xA9llo"), L"h\x00E9llo", 0,
         L"UTF-8 length 6 (used UTF-8 detection) to 5 wide chars ", false},
        {"ansi", B("h\xE9llo"), L"h\x00E9llo", 0, L"ANSI length 5 (used UTF-8 detection) to 5 wide chars ", true},
        {"utf16le without mark", Utf16(L"<a>x</a>"), L"<a>x</a>", 0,
         L"UTF-8 length 16 (8 nulls removed) to 8 wide chars ", false},
        {"html charset",
         B("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
           "</head>\xC4</html>"),
         L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>\x0414"
         L"</html>",
         0, L"windows-1251 length 101 to 101 wide chars ", true},
        {"empty", Bytes(), L"", 0, L"ANSI 0 length ", true},
        {"mark only", kMarkLE, L"", XMLFLAG_UTF16LE_BOM, L"UTF-16LE BOM + 0 length ", true},
        // Four bytes a unit: values beyond Unicode become U+FFFD and the partial unit is dropped.
        {"utf32", B("<?xml encoding='UTF-32'?>xyzw"), std::wstring(7, L'\xFFFD'), 0,
         L"UTF-32 length 29 to 7 wide chars ", false},
    };
}

TEST(XmlText, LoadAndSaveBack) {
    std::wstring folder = testsupport::ScratchFolder(L"load");
    for (const LoadCase& c : LoadCases()) {
        std::wstring path = folder + L"in.xml", back = folder + L"back.xml";
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.file)) << c.name;
        std::wstring text = L"stale", result;
        UINT flags = XMLFLAG_UTF16LE_BOM | XMLFLAG_UTF8_BOM | XMLFLAG_UTF16BE_BOM;
        EXPECT_TRUE(CXmlDoc::LoadTextFile(text, path.c_str(), &result, &flags)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        if (!c.savesBackSame) continue;
        EXPECT_TRUE(CXmlDoc::SaveTextFile(text, back.c_str(), &result, &flags)) << c.name;
        EXPECT_EQ(testsupport::ReadFileBytes(back), c.file)
            << c.name << " " << std::string(result.begin(), result.end());
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST(XmlText, SaveResultTexts) {
    struct SaveCase {
        const char* name;
        std::wstring text;
        UINT flags;
        Bytes file;
        std::wstring result;
    };
    const SaveCase cases[] = {
        {"utf16le", L"<a/>", XMLFLAG_UTF16LE_BOM, Cat(kMarkLE, Utf16(L"<a/>")), L"UTF-16LE BOM + length 4 "},
        {"utf16be", L"<a/>", XMLFLAG_UTF16BE_BOM, Cat(kMarkBE, Utf16(L"<a/>", true)),
         L"UTF-16BE BOM + endian swap length 4 "},
        {"utf8 by '<'", L"<a>\x00E9</a>", 0, B("<a>\xC3\xA9</a>"), L"UTF-8 length 9 from wide length 8 "},
        {"windows-1252", L"<?xml encoding=\"windows-1252\"?><a>\x00E9\x20AC</a>", 0,
         B("<?xml encoding=\"windows-1252\"?><a>\xE9\x80</a>"), L"windows-1252 length 40 from wide length 40 "},
        {"ansi", L"h\x00E9", 0, B("h\xE9"), L"length 2 from wide length 2 "},
        {"empty with mark", L"", XMLFLAG_UTF8_BOM, kMarkUtf8, L"0 length "},
        // No 8-bit form holds a text that declares UTF-16: it is written as UTF-16 with its mark.
        {"declares utf-16", L"<?xml encoding=\"utf-16\"?><a>\x4E00</a>", 0,
         Cat(kMarkLE, Utf16(L"<?xml encoding=\"utf-16\"?><a>\x4E00</a>")), L"UTF-16LE BOM + length 33 "},
    };
    std::wstring folder = testsupport::ScratchFolder(L"save");
    for (const SaveCase& c : cases) {
        std::wstring path = folder + L"out.xml", result;
        UINT flags = c.flags;
        EXPECT_TRUE(CXmlDoc::SaveTextFile(c.text, path.c_str(), &result, &flags)) << c.name;
        EXPECT_EQ(testsupport::ReadFileBytes(path), c.file) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // What was written reads back as the same text.
        std::wstring again;
        EXPECT_TRUE(CXmlDoc::LoadTextFile(again, path.c_str(), nullptr, &flags)) << c.name;
        EXPECT_EQ(again, c.text) << c.name;
    }
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"out.xml"}) << "no file left beside it";
}

TEST(XmlText, FailuresLeaveFileAndFlagsAlone) {
    std::wstring folder = testsupport::ScratchFolder(L"fail");
    std::wstring path = folder + L"keep.xml";
    const Bytes original = Cat(kMarkLE, Utf16(L"<keep/>"));

    struct FailCase {
        const char* name;
        std::wstring text;  // a text that cannot be saved at path
        UINT flags;
        DWORD error;  // 0: whatever the conversion reports
    };
    // What the ANSI code page reads these bytes as: saved in it, they are the bytes again.
    auto ansi = [](const char* bytes) {
        wchar_t wide[16] = {};
        int n = MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, 16);
        return std::wstring(wide, n > 0 ? size_t(n - 1) : 0);
    };
    // A saved file must read back as the text saved, by the loader's own rules.
    const FailCase saves[] = {
        // x-iscii-de is a code page this system cannot convert to.
        {"code page missing", L"<?xml encoding=\"x-iscii-de\"?><a>x</a>", 0, 0},
        // utf-7 writes the declaration itself in a form the loader cannot find.
        {"utf-7 would not read back", L"<?xml version=\"1.0\" encoding=\"utf-7\"?><a>x\x00E9</a>", 0,
         ERROR_NO_UNICODE_TRANSLATION},
        {"chars outside the code page", L"<?xml encoding=\"windows-1252\"?><a>C:\\\x6E38\x620F\\\xD83D\xDE00</a>", 0,
         ERROR_NO_UNICODE_TRANSLATION},
        // No look-alike: a character without an exact mapping would become the default character.
        {"no best fit", L"<?xml encoding=\"windows-1252\"?><a>x\x0100</a>", 0, ERROR_NO_UNICODE_TRANSLATION},
        {"lone surrogate in UTF-8", L"<a>\xD800</a>", 0, ERROR_NO_UNICODE_TRANSLATION},
        {"lone surrogate in UTF-8 with its mark", L"<a>\xDC00</a>", XMLFLAG_UTF8_BOM, ERROR_NO_UNICODE_TRANSLATION},
        {"zero unit in UTF-16", std::wstring(L"<a>\0</a>", 8), XMLFLAG_UTF16LE_BOM, ERROR_NO_UNICODE_TRANSLATION},
        // 8-bit text whose first bytes are a byte-order mark reads back as another encoding.
        {"starts like UTF-16BE", ansi("\xFE\xFF") + L"<a/>", 0, ERROR_NO_UNICODE_TRANSLATION},
        {"starts like UTF-16LE", ansi("\xFF\xFE") + L"<a/>", 0, ERROR_NO_UNICODE_TRANSLATION},
        {"starts like UTF-8 with its mark", ansi("\xEF\xBB\xBF") + L"<a/>", 0, ERROR_NO_UNICODE_TRANSLATION},
        // An ANSI text whose bytes are valid UTF-8 is read back as UTF-8.
        {"ANSI that reads as UTF-8", ansi("x\xC3\xA9"), 0, ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const FailCase& c : saves) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteFileBytes(path, original));
        std::wstring result;
        UINT flags = c.flags;
        SetLastError(0);
        EXPECT_FALSE(CXmlDoc::SaveTextFile(c.text, path.c_str(), &result, &flags));
        DWORD error = GetLastError();
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_NE(error, 0u) << "the reason is the thread's last error";
        EXPECT_EQ(testsupport::ReadFileBytes(path), original);
        EXPECT_EQ(flags, c.flags);
        SetLastError(error);
        EXPECT_NE(result, L"");
        EXPECT_NE(result.find(CXmlDoc::LastErrorText()), std::wstring::npos) << "the system's text of the reason";
    }
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"keep.xml"});

    std::wstring result, text = L"stale";
    UINT flags = XMLFLAG_UTF16LE_BOM;
    EXPECT_FALSE(CXmlDoc::SaveTextFile(L"<a/>", (folder + L"no\\such\\folder.xml").c_str(), &result, &flags));
    EXPECT_EQ(flags, UINT(XMLFLAG_UTF16LE_BOM));
    SetLastError(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(result, CXmlDoc::LastErrorText());

    EXPECT_FALSE(CXmlDoc::LoadTextFile(text, (folder + L"missing.xml").c_str(), &result, &flags));
    EXPECT_EQ(flags, UINT(XMLFLAG_UTF16LE_BOM));
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(result, CXmlDoc::LastErrorText());
    EXPECT_NE(result, L"");
    EXPECT_EQ(result.find_first_of(L"\r\n"), std::wstring::npos);

    // 8-bit data whose declared code page cannot be read is a failure, not an empty document.
    for (const char* declared : {"x-iscii-de", "utf-16"}) {
        std::string data = std::string("<?xml encoding=\"") + declared + "\"?><a>x</a>";
        ASSERT_TRUE(testsupport::WriteFileBytes(path, B(data)));
        flags = 0;
        text = L"stale";
        EXPECT_FALSE(CXmlDoc::LoadTextFile(text, path.c_str(), &result, &flags)) << declared;
        EXPECT_EQ(text, L"") << declared;
        EXPECT_EQ(flags, 0u) << declared;
    }
}

TEST(XmlText, DeclaredEncodings) {
    struct DeclCase {
        const wchar_t* text;
        const wchar_t* encoding;
    };
    const DeclCase cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", L"utf-8"},
        {L"<?XML ENCODING='Shift_JIS' ?><r/>", L"Shift_JIS"},
        {L"<?xml version=\"1.0\"?><r/>", L""},
        {L" <?xml encoding=\"utf-8\"?><r/>", L""},
        {L"<?pi encoding=\"utf-8\"?><r/>", L""},
        {L"<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=koi8-r\"></head></html>",
         L"koi8-r"},
        {L"<HTML><meta http-equiv=\"refresh\" content=\"5\"><META HTTP-EQUIV=Content-Type content='text/html;charset = "
         L"big5'>",
         L"big5"},
        {L"<html><head></head><meta http-equiv=\"Content-Type\" content=\"charset=x\"></html>", L""},
        {L"<body><meta http-equiv=\"Content-Type\" content=\"charset=x\"></body>", L""},
        {L"<r/>", L""},
    };
    for (const DeclCase& c : cases) EXPECT_EQ(CXmlDoc::FindDeclaredEncoding(c.text), c.encoding) << c.text;
}

TEST(XmlText, CodePageNames) {
    struct NameCase {
        const wchar_t* name;
        int codePage;
    };
    const NameCase cases[] = {
        {L"437", 437},
        {L"UTF-32LE", 65005},
        {L"Windows-1252", 1252},
        {L"", 0},
        {L"utf-8", 65001},
        {L"UTF-16", 1200},
        {L"ks_c_5601-1987", 949},
        {L"Shift_JIS", 932},
        {L"x-ebcdic-koreanandkoreanextended", 50933},
        {L"_iso-2022-jp$sio", 50222},
        {L"iso_646.irv:1991", 20127},
        {L"bogus", -1},
        {L"latin1x", -1},
    };
    for (const NameCase& c : cases) EXPECT_EQ(CXmlDoc::CodePageFromName(c.name), c.codePage) << c.name;
    EXPECT_EQ(CXmlDoc::CodePageFromName(std::wstring(100, L'a').c_str()), -1);
}

TEST(XmlText, Utf8TestAndConversions) {
    struct Utf8Case {
        std::string bytes;
        BOOL valid;
    };
    const Utf8Case cases[] = {
        {"plain", TRUE},
        {"\xC3\xA9", TRUE},
        {"\xE6\x97\xA5", TRUE},
        {"\xF0\x9F\x98\x80", TRUE},
        {"\xE9x", FALSE},
        {"\xC3", FALSE},
        {"\xF8\x80\x80\x80\x80", FALSE},
        {"a\xE6\x97", FALSE},
        // Long ASCII runs, which are skipped a block at a time: the test still
        // ends at the first zero byte, and still sees a broken sequence after them.
        {std::string("<key id=\"12345\">text") + '\0' + "\xE9x and some more text", TRUE},
        {"<key id=\"12345\">text and more\xE9x", FALSE},
        {"<key id=\"12345\">text and more\xC3\xA9 and more text to the end", TRUE},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(CXmlDoc::IsUtf8(reinterpret_cast<const BYTE*>(c.bytes.data()), int(c.bytes.size())), c.valid)
            << c.bytes;

    // UTF-32 to UTF-16: pairs above U+FFFF, U+FFFD beyond Unicode.
    const UINT units[] = {0x41, 0x1F600, 0x110000, 0xFFFFFFFF};
    wchar_t wide[8] = {};
    ASSERT_EQ(CXmlDoc::ConvertText(L"UTF-16", L"UTF-32", units, 4, nullptr, 0), 5);
    ASSERT_EQ(CXmlDoc::ConvertText(L"UTF-16", L"UTF-32", units, 4, wide, 8), 5);
    EXPECT_EQ(std::wstring(wide, 5), L"A\xD83D\xDE00\xFFFD\xFFFD");

    // UTF-16 to UTF-32: a surrogate without its partner becomes '?'.
    UINT back[4] = {};
    const wchar_t pair[] = L"\xD83D\xDE00"
                           L"B\xD800";
    ASSERT_EQ(CXmlDoc::ConvertText(L"UTF-32", L"UTF-16", pair, 4, back, 4), 3);
    EXPECT_EQ(back[0], 0x1F600u);
    EXPECT_EQ(back[1], UINT('B'));
    EXPECT_EQ(back[2], UINT('?'));

    char bytes[8] = {};
    BOOL lost = FALSE;
    EXPECT_EQ(CXmlDoc::ConvertText(L"windows-1252", L"UTF-16", L"a\x4E00", 2, bytes, 8, &lost), 2);
    EXPECT_TRUE(lost);
    EXPECT_EQ(CXmlDoc::ConvertText(L"UTF-8", L"UTF-32", units, 2, bytes, 8), 5);
    EXPECT_EQ(std::string(bytes, 5), "A\xF0\x9F\x98\x80");
}

Bytes ReadWhole(HANDLE file) {
    Bytes bytes(size_t(GetFileSize(file, nullptr)));
    DWORD done = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (!bytes.empty() && !ReadFile(file, bytes.data(), DWORD(bytes.size()), &done, nullptr)) done = 0;
    bytes.resize(done);
    return bytes;
}

HANDLE OpenReader(const std::wstring& path, DWORD share) {
    return CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The other program reads a file at any moment, opening it as the store's
// readers do: a save goes through while it holds the file, and the reader
// goes on reading the old bytes, whole.
TEST(XmlText, SaveWhileAReaderHoldsTheFile) {
    std::wstring folder = testsupport::ScratchFolder(L"held");
    std::wstring path = folder + L"Profile 1.profile";
    const Bytes old = Cat(kMarkLE, Utf16(L"<old/>"));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, old));
    HANDLE reader = OpenReader(path, kShareAll);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    std::wstring result;
    UINT flags = XMLFLAG_UTF16LE_BOM;
    EXPECT_TRUE(CXmlDoc::SaveTextFile(L"<new/>", path.c_str(), &result, &flags)) << testing::PrintToString(result);
    EXPECT_EQ(result, L"UTF-16LE BOM + length 6 ");
    EXPECT_EQ(ReadWhole(reader), old);
    CloseHandle(reader);
    EXPECT_EQ(testsupport::ReadFileBytes(path), Cat(kMarkLE, Utf16(L"<new/>")));
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 1.profile"});
}

// Threads that read one file in a loop while the test saves it.
class ReadLoop {
public:
    enum Outcome { FOUND, MISSING, REFUSED };
    // read: one read into text; MISSING when there was no file, REFUSED when
    // the file could not be opened or read.
    ReadLoop(int threads, std::function<Outcome(std::wstring& text)> read, std::vector<std::wstring> versions)
        : m_read(std::move(read)), m_versions(std::move(versions)) {
        for (int k = 0; k < threads; ++k)
            m_threads.push_back(CreateThread(nullptr, 0, &ReadLoop::Run, this, 0, nullptr));
    }
    ~ReadLoop() { Stop(); }
    bool Started() const { return !m_threads.empty() && m_threads.back() != nullptr; }
    void Stop() {
        m_stop = 1;
        for (HANDLE thread : m_threads) {
            if (!thread) continue;
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        m_threads.clear();
    }
    LONG found = 0, missing = 0, refused = 0;
    LONG parts = 0;  // texts found that were neither version whole

private:
    static DWORD WINAPI Run(void* context) {
        ReadLoop& r = *static_cast<ReadLoop*>(context);
        while (!r.m_stop) {
            std::wstring text;
            Outcome outcome = r.m_read(text);
            InterlockedIncrement(outcome == FOUND ? &r.found : outcome == MISSING ? &r.missing : &r.refused);
            if (outcome != FOUND) continue;
            bool whole = false;
            for (const std::wstring& version : r.m_versions) whole = whole || text == version;
            if (!whole) InterlockedIncrement(&r.parts);
        }
        return 0;
    }
    std::function<Outcome(std::wstring&)> m_read;
    std::vector<std::wstring> m_versions;
    std::vector<HANDLE> m_threads;
    volatile LONG m_stop = 0;
};

ReadLoop::Outcome FailedRead() {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadLoop::MISSING : ReadLoop::REFUSED;
}

// A reader of the store loading the file again and again while it is saved
// over and over finds one whole version or the other, never a part and never
// no file at all (failed loads used to be passed over: thousands in a run),
// and no save fails. Reader and saver take the folder's lock as the store does.
TEST(XmlText, ReadersMeetOneWholeVersion) {
    std::wstring folder = testsupport::ScratchFolder(L"versions");
    std::wstring path = folder + L"Profile 2.profile";
    const std::vector<std::wstring> versions = {L"<a>" + std::wstring(100000, L'a') + L"</a>",
                                                L"<b>" + std::wstring(60000, L'b') + L"</b>"};
    CStoreLock saving(folder);
    UINT flags = XMLFLAG_UTF16LE_BOM;
    ASSERT_TRUE(CXmlDoc::SaveTextFile(versions[0], path.c_str(), nullptr, &flags, &saving));

    CStoreLock reading(folder);
    ReadLoop readers(
        1,
        [&](std::wstring& text) {
            CStoreLockHold hold(&reading);
            UINT loadFlags = 0;
            if (hold.Held() && CXmlDoc::LoadTextFile(text, path.c_str(), nullptr, &loadFlags)) return ReadLoop::FOUND;
            return FailedRead();
        },
        versions);
    ASSERT_TRUE(readers.Started());
    for (int save = 1; save <= 60; ++save) {
        std::wstring result;
        EXPECT_TRUE(CXmlDoc::SaveTextFile(versions[save % 2], path.c_str(), &result, &flags, &saving))
            << "save " << save << ": " << testing::PrintToString(result);
    }
    readers.Stop();
    EXPECT_GT(readers.found, 0);
    EXPECT_EQ(readers.missing, 0) << "loads that found no file";
    EXPECT_EQ(readers.refused, 0) << "loads that failed otherwise";
    EXPECT_EQ(readers.parts, 0) << "loads that found neither version whole";
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 2.profile"});
}

// Another program reading the file in a loop, 1 ms apart, takes no lock of
// ours. A save waits for a moment between its reads and renames the new file
// in: the reader never meets the file missing (the move-aside replacement
// used at once showed it no file now and then) and no save leaves a file of
// its own behind (one that shares no deletion used to leave Wine's rf*.tmp).
TEST(XmlText, AnotherProgramReadingInALoopMeetsTheFileWhole) {
    const std::vector<std::wstring> versions = {L"<a>" + std::wstring(20000, L'a') + L"</a>",
                                                L"<b>" + std::wstring(12000, L'b') + L"</b>"};
    struct Case {
        const char* name;
        DWORD sharing;
    };
    for (const Case& c :
         {Case{"sharing deletion", kShareAll}, Case{"sharing no deletion", FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(c.name);
        std::wstring folder = testsupport::ScratchFolder(L"looping");
        std::wstring path = folder + L"Profile 1.profile";
        UINT flags = XMLFLAG_UTF16LE_BOM;
        ASSERT_TRUE(CXmlDoc::SaveTextFile(versions[0], path.c_str(), nullptr, &flags));
        ReadLoop readers(
            3,
            [&](std::wstring& text) {
                HANDLE file = OpenReader(path, c.sharing);
                if (file == INVALID_HANDLE_VALUE) {
                    ReadLoop::Outcome outcome = FailedRead();
                    Sleep(1);
                    return outcome;
                }
                Bytes bytes = ReadWhole(file);
                CloseHandle(file);
                Sleep(1);
                text.clear();
                for (size_t k = 2; k + 1 < bytes.size(); k += 2) text += wchar_t(bytes[k] | (bytes[k + 1] << 8));
                return ReadLoop::FOUND;
            },
            versions);
        ASSERT_TRUE(readers.Started());
        for (int save = 1; save <= 150; ++save) {
            std::wstring result;
            EXPECT_TRUE(CXmlDoc::SaveTextFile(versions[save % 2], path.c_str(), &result, &flags))
                << "save " << save << ": " << testing::PrintToString(result);
        }
        readers.Stop();
        EXPECT_GT(readers.found, 0);
        EXPECT_EQ(readers.missing, 0) << "opens that found no file";
        // One that shares no deletion is refused while a rename tries the
        // file: the sharing it chose.
        if (c.sharing == kShareAll) EXPECT_EQ(readers.refused, 0) << "opens refused";
        EXPECT_EQ(readers.parts, 0) << "reads that found neither version whole";
        EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 1.profile"});
    }
}

// A reader that does not share deletion keeps the file from being replaced:
// the save waits for it about a second, then fails and leaves all as it was.
TEST(XmlText, SaveWaitsBrieflyForAReaderThatSharesNoDeletion) {
    std::wstring folder = testsupport::ScratchFolder(L"blocked");
    std::wstring path = folder + L"Profile 3.profile";
    const Bytes old = Cat(kMarkLE, Utf16(L"<old/>")), saved = Cat(kMarkLE, Utf16(L"<new/>"));
    struct Case {
        const char* name;
        DWORD holdMs;  // INFINITE: held until the save returned
        bool saves;
    };
    for (const Case& c : {Case{"let go within the wait", 150, true}, Case{"held throughout", INFINITE, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteFileBytes(path, old));
        HANDLE reader = OpenReader(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        struct Release {
            HANDLE reader;
            DWORD ms;
        } release{reader, c.holdMs};
        HANDLE thread = nullptr;
        if (c.holdMs != INFINITE) {
            thread = CreateThread(
                nullptr, 0,
                [](void* context) -> DWORD {
                    Release& r = *static_cast<Release*>(context);
                    Sleep(r.ms);
                    CloseHandle(r.reader);
                    return 0;
                },
                &release, 0, nullptr);
            ASSERT_NE(thread, nullptr);
        }
        std::wstring result;
        UINT flags = XMLFLAG_UTF16LE_BOM;
        BOOL ok = CXmlDoc::SaveTextFile(L"<new/>", path.c_str(), &result, &flags);
        DWORD error = GetLastError();
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        } else {
            CloseHandle(reader);
        }
        EXPECT_EQ(ok != FALSE, c.saves) << testing::PrintToString(result);
        EXPECT_EQ(testsupport::ReadFileBytes(path), c.saves ? saved : old);
        if (!c.saves) {
            EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
            SetLastError(error);
            EXPECT_EQ(result, CXmlDoc::LastErrorText());
            EXPECT_EQ(flags, UINT(XMLFLAG_UTF16LE_BOM));
        }
        EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 3.profile"});
    }
}

std::wstring DaclText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR security = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &security) != ERROR_SUCCESS)
        return L"(none)";
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    std::wstring result = text ? text : L"(none)";
    LocalFree(text);
    LocalFree(security);
    return result;
}

bool SetDacl(const std::wstring& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &security, nullptr)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted);
    DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, dacl, nullptr);
    LocalFree(security);
    return error == ERROR_SUCCESS;
}

// A save writes the file the path names and keeps what it is besides its
// content. A profile kept as a symbolic link into another folder (a user who
// syncs settings) used to become a plain file, the link's target keeping the
// old bytes; a hidden file came back visible, and the file's access rights
// were the folder's. A file with a second hard link is replaced under the
// name given, the other name keeping the old version whole.
TEST(XmlText, SaveKeepsWhatTheFileIs) {
    const Bytes old = Cat(kMarkLE, Utf16(L"<old/>")), saved = Cat(kMarkLE, Utf16(L"<new/>"));
    const std::wstring name = L"Profile 1.profile";
    struct Case {
        const char* name;
        // Makes the file at path (old bytes already there) what the case needs.
        std::function<bool(const std::wstring& path)> make;
        std::function<void(const std::wstring& path)> check;
    };
    std::wstring folder, elsewhere, rights;
    const Case cases[] = {
        {"symbolic link into another folder",
         [&](const std::wstring& path) {
             return DeleteFileW(path.c_str()) && testsupport::WriteFileBytes(elsewhere + name, old) &&
                    testsupport::MakeSymbolicLink(path, L"..\\orvek-kept-elsewhere\\" + name);
         },
         [&](const std::wstring& path) {
             EXPECT_TRUE(testsupport::SameFile(path, elsewhere + name)) << "the path is still the link";
             EXPECT_EQ(testsupport::ReadFileBytes(elsewhere + name), saved) << "the link's target holds the save";
             EXPECT_EQ(testsupport::FolderEntries(elsewhere), std::vector<std::wstring>{name});
         }},
        {"hidden", [](const std::wstring& path) { return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN); },
         [](const std::wstring& path) {
             EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
         }},
        {"hidden system file",
         [](const std::wstring& path) {
             return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
         },
         [](const std::wstring& path) {
             const DWORD both = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
             EXPECT_EQ(GetFileAttributesW(path.c_str()) & both, both);
         }},
        {"access rights of its own", [](const std::wstring& path) { return SetDacl(path, L"D:P(A;;FA;;;WD)"); },
         [&](const std::wstring& path) {
             // What the platform made of the rights set (under Wine: the file's mode) stays.
             const std::wstring plain = rights + L"plain.xml", own = rights + L"own.xml";
             ASSERT_TRUE(testsupport::WriteFileBytes(plain, old) && testsupport::WriteFileBytes(own, old));
             ASSERT_TRUE(SetDacl(own, L"D:P(A;;FA;;;WD)"));
             EXPECT_NE(DaclText(own), DaclText(plain)) << "rights of its own that a new file would not have";
             EXPECT_EQ(DaclText(path), DaclText(own));
         }},
        {"second hard link, hidden",
         [&](const std::wstring& path) {
             return CreateHardLinkW((folder + L"second.profile").c_str(), path.c_str(), nullptr) &&
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
         },
         [&](const std::wstring& path) {
             EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
             EXPECT_EQ(testsupport::ReadFileBytes(folder + L"second.profile"), old) << "the other name keeps the old";
             DeleteFileW((folder + L"second.profile").c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = testsupport::ScratchFolder(L"kept");
        elsewhere = testsupport::ScratchFolder(L"kept-elsewhere");
        rights = testsupport::ScratchFolder(L"kept-rights");
        const std::wstring path = folder + name;
        ASSERT_TRUE(testsupport::WriteFileBytes(path, old));
        ASSERT_TRUE(c.make(path));

        std::wstring result;
        UINT flags = XMLFLAG_UTF16LE_BOM;
        EXPECT_TRUE(CXmlDoc::SaveTextFile(L"<new/>", path.c_str(), &result, &flags)) << testing::PrintToString(result);
        EXPECT_EQ(testsupport::ReadFileBytes(path), saved);
        c.check(path);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{name}) << "nothing left beside it";
    }
}

// ReplaceFileW that moved the old file aside and could not move the new one
// in (provoked for real: the new file lies on another volume) leaves the old
// one under its name, whole; without a backup name of ours the old file was
// already gone and the new one, under its temporary name, was then deleted.
TEST(XmlText, AFailedReplaceOfAHeldFileKeepsTheOldOne) {
    std::wstring other = testsupport::SmallVolumeFolder(L"replace");
    if (other.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
    std::wstring folder = testsupport::ScratchFolder(L"replace");
    const std::wstring path = folder + L"Profile 1.profile", replacement = other + L"new.tmp";
    const Bytes old = Cat(kMarkLE, Utf16(L"<old/>")), saved = Cat(kMarkLE, Utf16(L"<new/>"));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, old));
    ASSERT_TRUE(testsupport::WriteFileBytes(replacement, saved));
    HANDLE reader = OpenReader(path, kShareAll);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(ReplaceHeldFile(path, replacement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)) << "the failure provoked";
    EXPECT_EQ(ReadWhole(reader), old);
    CloseHandle(reader);
    EXPECT_EQ(testsupport::ReadFileBytes(path), old);
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 1.profile"});
    EXPECT_EQ(testsupport::ReadFileBytes(replacement), saved) << "the new file stays where it was";
}

// A target that cannot be written keeps what it was; nothing is left beside it.
TEST(XmlText, UnwritableTargetsStayAsTheyWere) {
    std::wstring folder = testsupport::ScratchFolder(L"unwritable");
    const Bytes old = Cat(kMarkLE, Utf16(L"<old/>"));
    std::wstring readOnly = folder + L"read-only.xml", aFolder = folder + L"folder.xml";
    ASSERT_TRUE(testsupport::WriteFileBytes(readOnly, old));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    RemoveDirectoryW(aFolder.c_str());
    ASSERT_TRUE(CreateDirectoryW(aFolder.c_str(), nullptr));
    const std::vector<std::wstring> before = testsupport::FolderEntries(folder);

    for (const std::wstring& path : {readOnly, aFolder}) {
        SCOPED_TRACE(testing::PrintToString(path));
        std::wstring result;
        UINT flags = XMLFLAG_UTF16LE_BOM;
        EXPECT_FALSE(CXmlDoc::SaveTextFile(L"<new/>", path.c_str(), &result, &flags));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        EXPECT_EQ(result, CXmlDoc::LastErrorText());
        EXPECT_EQ(flags, UINT(XMLFLAG_UTF16LE_BOM));
        EXPECT_EQ(testsupport::FolderEntries(folder), before);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(readOnly), old);
    EXPECT_TRUE(GetFileAttributesW(aFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A disk that fills up during the save: the old file stays whole (it used to
// be cut off at the disk's last byte), the part written goes, and the reason
// is the system's.
TEST(XmlText, FullDiskLeavesTheOldFileWhole) {
    std::wstring folder = testsupport::SmallVolumeFolder(L"xml");
    if (folder.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
    std::wstring path = folder + L"Profile 1.profile";
    const std::wstring small = L"<root>" + std::wstring(4000, L'x') + L"</root>";
    UINT flags = XMLFLAG_UTF16LE_BOM;
    ASSERT_TRUE(CXmlDoc::SaveTextFile(small, path.c_str(), nullptr, &flags));
    const Bytes old = testsupport::ReadFileBytes(path);

    std::wstring result;
    const std::wstring large = L"<root>" + std::wstring(40000, L'y') + L"</root>";
    EXPECT_FALSE(CXmlDoc::SaveTextFile(large, path.c_str(), &result, &flags));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(result, L"UTF-16LE BOM + " + CXmlDoc::LastErrorText());
    EXPECT_EQ(testsupport::ReadFileBytes(path), old);
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{L"Profile 1.profile"});
    // The space the failed save took is free again.
    EXPECT_TRUE(CXmlDoc::SaveTextFile(small + L"<!-- again -->", path.c_str(), &result, &flags));
}

}  // namespace
