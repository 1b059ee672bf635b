// Profile files: the new-file layout, round trips, odd files written by hand,
// and files that a read must leave as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <functional>
#include <string>

#include "ProfileFile.h"
#include "StoreTestUtil.h"
#include "StringFormat.h"
#include "TestSupport.h"
#include "XmlDoc.h"

using namespace testsupport;
using namespace storetest;

namespace {

// Builds one integer child element, for example IntLine(L"repeatTime", 0) gives
// "<repeatTime>0</repeatTime>", laid out as one line by Line.
std::wstring IntLine(const wchar_t* name, long long value) {
    return Line(FormatText(L"<%s>%lld</%s>", name, value, name));
}

// The new file for all-zero data, one element per line as the writer lays it out.
std::wstring ZeroProfileText() {
    // The expected text opens with the shared declaration, then root, then ButtonSet holding one
    // Button_i per key from 0 up to PROFILE_KEY_COUNT - 1, then Lighting; the writer's output for
    // a zeroed record must equal this text exactly.
    std::wstring text = kDeclaration;
    text += Line(L"<root>") + Line(L"<ButtonSet>");
    // Each key holds seven children in a fixed order: two numbers, two empty text elements
    // (launch, MacroName), then three more numbers.
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        text += Line(FormatText(L"<Button_%d>", i));
        text += IntLine(L"bySelFunc", 0) + IntLine(L"byBtnFun", 0);
        text += Line(L"<launch/>") + Line(L"<MacroName/>");
        text += IntLine(L"repeatTime", 0) + IntLine(L"byKeyNumber", 0) + IntLine(L"coLightRGB", 0);
        text += Line(FormatText(L"</Button_%d>", i));
    }
    text += Line(L"</ButtonSet>") + Line(L"<Lighting>");
    // The ten Lighting children, listed in the order the writer emits them, each with value 0.
    const wchar_t* lighting[] = {L"byLightEffect",    L"byLightEffectDirect", L"byLightBright", L"byLightSpeed",
                                 L"byLightColorType", L"byLightRGBNUM",       L"byLightColor",  L"bKeyColorType",
                                 L"bySingleKeyColor", L"byAllKeyColor"};
    for (const wchar_t* name : lighting) text += IntLine(name, 0);
    text += Line(L"</Lighting>") + Line(L"</root>");
    return text;
}

// Every test runs against its own data folder with an empty Profiles subfolder, where
// ReadProfileFile and WriteProfileFile look when they are given a null folder.
class ProfileFileTest : public storetest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        MakeFolder(L"Profiles");
    }
    // For example ProfilePath(L"Round") gives the data folder path followed by
    // "Profiles\Round.profile".
    std::wstring ProfilePath(const wchar_t* name) { return Path(L"Profiles\\") + name + L".profile"; }
    // Stores hand-written document text as UTF-16LE bytes, so tests can feed the reader files the
    // writer would never produce.
    void WriteProfileText(const wchar_t* name, const std::wstring& text) {
        ASSERT_TRUE(WriteFileBytes(ProfilePath(name), Utf16LeBytes(text)));
    }
    // A record read from the file over a reset record.
    std::unique_ptr<tagPROFILE_DATA> Read(const wchar_t* name, BOOL expected = TRUE) {
        auto data = Zeroed<tagPROFILE_DATA>();
        // The record is reset first, so any field the file does not supply shows the reset value
        // rather than leftover memory.
        ResetProfileData(1, *data);
        // EXPECT rather than ASSERT, so the record is still handed back for further checks when
        // the result differs.
        EXPECT_EQ(ReadProfileFile(name, nullptr, *data), expected);
        return data;
    }
};

// A zeroed record written to a name that has no file yet yields a new document whose bytes match
// ZeroProfileText encoded as UTF-16LE.
TEST_F(ProfileFileTest, NewFileOfZeroDataMatchesTheLayoutByteForByte) {
    auto data = Zeroed<tagPROFILE_DATA>();
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Profile 1")), Utf16LeBytes(ZeroProfileText()));
}

// Fills every stored field with values that differ from key to key, writes them, reads them back,
// then writes again over the existing file.
TEST_F(ProfileFileTest, RoundTripKeepsEveryStoredField) {
    auto data = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(2, *data);
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        tagKEY_SETTING& key = data->ButtonSet[i];
        // Every ninth key, starting with key 0, keeps bySelFunc at 0, so both zero and nonzero
        // values go through the file.
        key.bySelFunc = (BYTE)(i % 9 ? 'V' : 0);
        // Runs from -50000 at key 0 upward through zero at key 50, so negative numbers must
        // survive the text form.
        key.byBtnFun = i * 1000 - 50000;
        key.repeatTime = (WORD)(65535 - i);
        // The BYTE cast wraps once 0xA4 + i passes 255, for example key 92 stores 0.
        key.byKeyNumber = (BYTE)(0xA4 + i);
        data->ColorSet[0].Color[i] = 0x00FFFFFF - i;
    }
    data->ColorSet[0].Color[3] = 0xFFFFFFFF;  // above the COLORREF range: kept as stored
    // Ampersand, angle brackets and both quote marks must be escaped on writing and unescaped on
    // reading for the text to come back equal.
    CopyTextField(data->ButtonSet[0].launch, L"C:\\Tom & Jerry <1>\\run>.exe \"x\" 'y'");
    CopyTextField(data->ButtonSet[1].launch, L"D:\\\x65E5\x672C\\\x00E9t\x00E9.exe");
    CopyTextField(data->ButtonSet[110].MacroName, L"Macro & <more>");
    // A launch that fills its field completely, made only of '&', each of which grows into "&amp;"
    // in the file; reading it back must still give every character.
    std::wstring longest(LAUNCH_CAPACITY - 1, L'&');
    CopyTextField(data->ButtonSet[50].launch, longest.c_str());
    tagLIGHT_SETTING& l = data->Lighting;
    // Aggregate initialization sets the ten Lighting members in declaration order.
    l = {19, 2, 4, 3, 7, 4, 0x123456, 1, 0xABCDEF, 0x00FF00};

    ASSERT_TRUE(WriteProfileFile(*data, L"Round", nullptr));
    auto back = Read(L"Round");
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        const tagKEY_SETTING& a = data->ButtonSet[i];
        const tagKEY_SETTING& b = back->ButtonSet[i];
        EXPECT_EQ(a.bySelFunc, b.bySelFunc) << i;
        EXPECT_EQ(a.byBtnFun, b.byBtnFun) << i;
        EXPECT_EQ(a.repeatTime, b.repeatTime) << i;
        EXPECT_EQ(a.byKeyNumber, b.byKeyNumber) << i;
        EXPECT_STREQ(a.launch, b.launch) << i;
        EXPECT_STREQ(a.MacroName, b.MacroName) << i;
        EXPECT_EQ(data->ColorSet[0].Color[i], back->ColorSet[0].Color[i]) << i;
    }
    // Lighting is compared byte for byte, because its fields are not checked one by one above.
    EXPECT_EQ(std::memcmp(&data->Lighting, &back->Lighting, sizeof(tagLIGHT_SETTING)), 0);
    // IsProfileChanged reporting FALSE means the comparison function sees the two records as
    // equal.
    EXPECT_FALSE(IsProfileChanged(*data, *back));
    std::wstring text = storetest::ReadUtf16File(ProfilePath(L"Round"));
    // The raw file is checked as well: the text appears escaped on disk, not merely restored by
    // the reader.
    EXPECT_NE(text.find(L"<MacroName>Macro &amp; &lt;more&gt;</MacroName>"), std::wstring::npos)
        << "texts stored escaped";

    // Writing again updates the elements in place: nothing added, same data back.
    ASSERT_TRUE(WriteProfileFile(*data, L"Round", nullptr));
    std::wstring again = storetest::ReadUtf16File(ProfilePath(L"Round"));
    // Searching again from just past the first match finds nothing, so Button_110 and Lighting
    // each appear once after the second write.
    EXPECT_EQ(again.find(L"<Button_110>", again.find(L"<Button_110>") + 1), std::wstring::npos);
    EXPECT_EQ(again.find(L"<Lighting>", again.find(L"<Lighting>") + 1), std::wstring::npos);
    // Each Read call builds a fresh record from the file as it now is.
    EXPECT_FALSE(IsProfileChanged(*data, *Read(L"Round")));
    EXPECT_EQ(std::memcmp(&data->Lighting, &Read(L"Round")->Lighting, sizeof(tagLIGHT_SETTING)), 0);
}

// The texts in the file are longer than their fields; the reader truncates them instead of
// failing.
TEST_F(ProfileFileTest, OverLongTextsAreCutToTheirFields) {
    std::wstring launch = std::wstring(600, L'L');
    // Forty-nine 'M's are followed by an entity that decodes to '&'; with room for only 49
    // characters, the '&' and "tail" are dropped.
    std::wstring macro = std::wstring(49, L'M') + L"&amp;tail";
    WriteProfileText(L"Long", std::wstring(kDeclaration) + L"<root><ButtonSet>" +
                                  KeyElement(4, KeyFields(1, 2, launch, macro, 3, 4, 5)) + L"</ButtonSet></root>");
    auto data = Read(L"Long");
    // 600 characters in the file become the 519 that fit in launch.
    EXPECT_EQ(std::wstring(data->ButtonSet[4].launch), std::wstring(519, L'L'));
    EXPECT_EQ(std::wstring(data->ButtonSet[4].MacroName), std::wstring(49, L'M'));
    // The numbers after the long texts are still read, so truncation does not derail the parsing
    // of later fields.
    EXPECT_EQ(data->ButtonSet[4].byKeyNumber, 4);
}

// One row of the number table: a label, the child element to place, whether it goes in Lighting or
// in Button_0, an accessor that widens the read field to long long, and the value expected there.
struct NumberCase {
    const char* what;
    std::wstring element;  // a Lighting child or a Button_0 child
    bool lighting;
    std::function<long long(const tagPROFILE_DATA&)> field;
    long long expected;
};

TEST_F(ProfileFileTest, NumbersAreCutToTheirFieldsWidth) {
    // Despite its name this builds any child element, and is used for the button fields too.
    auto light = [](const wchar_t* name, const wchar_t* value) {
        return FormatText(L"<%s>%s</%s>", name, value, name);
    };
    // Each row shows how a text value is narrowed to its field. 300 in a byte keeps 300 & 0xFF =
    // 44, -1 gives 255, 337 (0x151) gives 0x51, and 70000 in a WORD gives 70000 & 0xFFFF = 4464.
    // bKeyColorType turns any nonzero value into 1. Leading blanks and a plus sign are skipped and
    // parsing stops at the first non-digit, while text without leading digits gives 0. byBtnFun is
    // clamped to INT_MAX or INT_MIN, and coLightRGB -16777216 lands in ColorSet[0].Color[0] as
    // 0xFF000000.
    const NumberCase cases[] = {
        {"effect 300", light(L"byLightEffect", L"300"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.byLightEffect; }, 44},
        {"effect -1", light(L"byLightEffect", L"-1"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.byLightEffect; }, 255},
        {"bKeyColorType 7", light(L"bKeyColorType", L"7"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.bKeyColorType; }, 1},
        {"bKeyColorType -3", light(L"bKeyColorType", L"-3"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.bKeyColorType; }, 1},
        {"colour -1", light(L"byLightColor", L"-1"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.byLightColor; }, 0xFFFFFFFF},
        {"speed with blanks and tail", light(L"byLightSpeed", L"  \t+3 km"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.byLightSpeed; }, 3},
        {"brightness without digits", light(L"byLightBright", L"x9"), true,
         [](const tagPROFILE_DATA& d) { return d.Lighting.byLightBright; }, 0},
        {"selFunc 0x151", light(L"bySelFunc", L"337"), false,
         [](const tagPROFILE_DATA& d) { return d.ButtonSet[0].bySelFunc; }, 0x51},
        {"repeatTime 70000", light(L"repeatTime", L"70000"), false,
         [](const tagPROFILE_DATA& d) { return d.ButtonSet[0].repeatTime; }, 70000 & 0xFFFF},
        {"btnFun beyond 32 bits", light(L"byBtnFun", L"99999999999"), false,
         [](const tagPROFILE_DATA& d) { return d.ButtonSet[0].byBtnFun; }, INT_MAX},
        {"btnFun below 32 bits", light(L"byBtnFun", L"-99999999999"), false,
         [](const tagPROFILE_DATA& d) { return d.ButtonSet[0].byBtnFun; }, INT_MIN},
        {"btnFun negative", light(L"byBtnFun", L"-2"), false,
         [](const tagPROFILE_DATA& d) { return d.ButtonSet[0].byBtnFun; }, -2},
        {"key colour", light(L"coLightRGB", L"-16777216"), false,
         [](const tagPROFILE_DATA& d) { return d.ColorSet[0].Color[0]; }, 0xFF000000},
    };
    for (const auto& c : cases) {
        // Lighting cases put an empty ButtonSet first, since the reader only finds a Lighting that
        // follows ButtonSet.
        std::wstring body = c.lighting ? L"<ButtonSet/>" + LightingElement(c.element)
                                       : L"<ButtonSet>" + KeyElement(0, c.element) + L"</ButtonSet>";
        // The same file name is rewritten for every row, so each read sees only that row's
        // element.
        WriteProfileText(L"Numbers", std::wstring(kDeclaration) + L"<root>" + body + L"</root>");
        auto data = Read(L"Numbers");
        EXPECT_EQ(c.field(*data), c.expected) << c.what;
    }
}

// Reading only truncates numbers to their field width; bringing them into range is left to a
// separate ClampProfileData call.
TEST_F(ProfileFileTest, OutOfRangeLightingIsRepairedByTheClampAfterReading) {
    WriteProfileText(L"Clamp", std::wstring(kDeclaration) + L"<root><ButtonSet/>" +
                                   LightingElement(L"<byLightEffect>300</byLightEffect>"
                                                   L"<byLightEffectDirect>-1</byLightEffectDirect>") +
                                   L"</root>");
    auto data = Read(L"Clamp");
    EXPECT_EQ(data->Lighting.byLightEffect, 44);
    // The effect read as 44 is brought down to 5, and the direction read as 255 (from -1) to 1.
    ClampProfileData(*data, 0);
    EXPECT_EQ(data->Lighting.byLightEffect, 5);
    EXPECT_EQ(data->Lighting.byLightEffectDirect, 1);
}

// With Button_7 left out and the root element named profile instead of root, every other key and
// Lighting are still read.
TEST_F(ProfileFileTest, MissingKeyKeepsTheCallersValuesAndOtherRootNamesWork) {
    std::wstring keys;
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i)
        if (i != 7) keys += KeyElement(i, FormatText(L"<byKeyNumber>%d</byKeyNumber>", i + 1));
    WriteProfileText(L"Gap", std::wstring(kDeclaration) + L"<profile><ButtonSet>" + keys + L"</ButtonSet>" +
                                 LightingElement(L"<byLightSpeed>3</byLightSpeed>") + L"</profile>");
    auto data = Zeroed<tagPROFILE_DATA>();
    // Every key starts at 0xEE, so the missing key shows that the reader leaves a field alone when
    // its element is absent.
    for (auto& key : data->ButtonSet) key.byKeyNumber = 0xEE;
    ASSERT_TRUE(ReadProfileFile(L"Gap", nullptr, *data));
    // No reset happens here, unlike in Read, so the caller's own value must survive.
    EXPECT_EQ(data->ButtonSet[7].byKeyNumber, 0xEE);
    EXPECT_EQ(data->ButtonSet[6].byKeyNumber, 7);
    for (int i = 8; i < PROFILE_KEY_COUNT; ++i) EXPECT_EQ(data->ButtonSet[i].byKeyNumber, i + 1) << i;
    EXPECT_EQ(data->Lighting.byLightSpeed, 3);
}

// The reader walks forward only: Lighting is looked for after ButtonSet, fields in the order the
// writer lays them out, and keys in rising order, so anything placed before the element last found
// is skipped.
TEST_F(ProfileFileTest, ElementsOutOfOrderAreNotRead) {
    // Lighting before ButtonSet; within Button_2 byKeyNumber before bySelFunc;
    // Button_9 before Button_8.
    std::wstring text = std::wstring(kDeclaration) + L"<root>" + LightingElement(L"<byLightEffect>9</byLightEffect>") +
                        L"<ButtonSet>" + KeyElement(2, L"<byKeyNumber>5</byKeyNumber><bySelFunc>81</bySelFunc>") +
                        KeyElement(9, L"<bySelFunc>1</bySelFunc>") + KeyElement(8, L"<bySelFunc>1</bySelFunc>") +
                        L"</ButtonSet></root>";
    WriteProfileText(L"Order", text);
    auto data = Read(L"Order");
    EXPECT_EQ(data->Lighting.byLightEffect, 0) << "Lighting before ButtonSet is not read";
    // bySelFunc is found even though byKeyNumber came first; the earlier byKeyNumber is then
    // passed over.
    EXPECT_EQ(data->ButtonSet[2].bySelFunc, 81);
    EXPECT_EQ(data->ButtonSet[2].byKeyNumber, 0) << "a field before one found is not read";
    // Button_8 is still found after Button_9, but Button_9 now lies behind it and is missed.
    EXPECT_EQ(data->ButtonSet[8].bySelFunc, 1);
    EXPECT_EQ(data->ButtonSet[9].bySelFunc, 0) << "a key before one found is not read";

    // The writer adds a second Lighting after ButtonSet, which the reader then finds.
    auto written = Zeroed<tagPROFILE_DATA>();
    written->Lighting.byLightEffect = 12;
    // The writer, finding no Lighting after ButtonSet, appends one there and leaves the earlier
    // one where it is.
    ASSERT_TRUE(WriteProfileFile(*written, L"Order", nullptr));
    std::wstring after = storetest::ReadUtf16File(ProfilePath(L"Order"));
    size_t first = after.find(L"<Lighting>");
    ASSERT_NE(first, std::wstring::npos);
    // The earlier Lighting still stands before ButtonSet, and a second one exists further on.
    EXPECT_LT(first, after.find(L"<ButtonSet>")) << "the older element stays";
    EXPECT_NE(after.find(L"<Lighting>", first + 1), std::wstring::npos);
    // The reader now takes the appended Lighting, which holds the written value 12.
    EXPECT_EQ(Read(L"Order")->Lighting.byLightEffect, 12);
}

// Elements the writer does not know, at the root and inside a key, pass through a write untouched,
// while known values are replaced in place.
TEST_F(ProfileFileTest, WriterKeepsUnknownElementsAndUpdatesKnownOnes) {
    std::wstring keys;
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        std::wstring inner = KeyFields(0, 0, L"", L"", 0, 0, 0);
        // An extra child inside Button_5 only, carrying an escaped ampersand that must keep its
        // escaping.
        if (i == 5) inner += L"<extra>keep &amp; me</extra>";
        keys += KeyElement(i, inner);
    }
    WriteProfileText(L"Extra", std::wstring(kDeclaration) + L"<root><Comment>mine</Comment><ButtonSet>" + keys +
                                   L"</ButtonSet>" + LightingElement(L"") + L"<Tail/></root>");
    auto data = Zeroed<tagPROFILE_DATA>();
    data->ButtonSet[5].bySelFunc = 'V';
    data->ButtonSet[5].byBtnFun = 0x200;
    CopyTextField(data->ButtonSet[5].MacroName, L"Macro 1");
    CopyTextField(data->ButtonSet[5].launch, L"C:\\a&b.exe");
    data->ButtonSet[5].repeatTime = 3;
    data->ButtonSet[5].byKeyNumber = 4;
    // coLightRGB of key 5 is stored in ColorSet[0].Color[5].
    data->ColorSet[0].Color[5] = 0x0000FF;
    ASSERT_TRUE(WriteProfileFile(*data, L"Extra", nullptr));

    std::wstring text = storetest::ReadUtf16File(ProfilePath(L"Extra"));
    EXPECT_NE(text.find(L"<extra>keep &amp; me</extra>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Comment>mine</Comment>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Tail/>"), std::wstring::npos);
    // Only one Button_5 means the key was updated where it stood, not appended.
    EXPECT_EQ(text.find(L"<Button_5>", text.find(L"<Button_5>") + 1), std::wstring::npos) << "updated in place";
    auto back = Read(L"Extra");
    EXPECT_FALSE(IsProfileChanged(*data, *back));
    EXPECT_EQ(back->ColorSet[0].Color[5], 0x0000FFu);
}

// A file that exists but does not parse is replaced by a new document identical to the one for a
// missing file.
TEST_F(ProfileFileTest, WriterReplacesAnUnparsableFileWithANewDocument) {
    // Unterminated markup in plain 8-bit bytes, which the parser rejects.
    ASSERT_TRUE(WriteFileBytes(ProfilePath(L"Broken"), AsciiBytes("<root><ButtonSet>")));
    auto data = Zeroed<tagPROFILE_DATA>();
    ASSERT_TRUE(WriteProfileFile(*data, L"Broken", nullptr));
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Broken")), Utf16LeBytes(ZeroProfileText()));
}

// A UTF-8 file with a declaration but no byte-order mark is decoded for reading and written back
// as UTF-8.
TEST_F(ProfileFileTest, Utf8FileStaysUtf8ThroughReadAndWrite) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root><ButtonSet><Button_0>"
                       "<launch>C:\\\xC3\xA9t\xC3\xA9.exe</launch></Button_0></ButtonSet></root>\r\n";
    ASSERT_TRUE(WriteFileBytes(ProfilePath(L"Eight"), AsciiBytes(text)));
    auto data = Read(L"Eight");
    EXPECT_STREQ(data->ButtonSet[0].launch, L"C:\\\x00E9t\x00E9.exe");
    // Reading alone does not rewrite the file, not even to a different encoding.
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Eight")), AsciiBytes(text)) << "read leaves it as it was";

    // A character outside Latin-1 must be written as a UTF-8 byte sequence in this file.
    CopyTextField(data->ButtonSet[0].launch, L"C:\\\x65E5.exe");
    ASSERT_TRUE(WriteProfileFile(*data, L"Eight", nullptr));
    std::vector<unsigned char> bytes = ReadFileBytes(ProfilePath(L"Eight"));
    std::string written(bytes.begin(), bytes.end());
    // The file must still start with the declaration, with no byte-order mark put in front.
    EXPECT_EQ(written.compare(0, 5, "<?xml"), 0) << "no byte-order mark added";
    EXPECT_NE(written.find("C:\\\xE6\x97\xA5.exe"), std::string::npos) << "saved as UTF-8";
}

// Files whose decoding would not come back the same on saving: a read must
// not write them back.
struct LossyCase {
    const char* what;
    std::vector<unsigned char> bytes;
};

// Each file here decodes to text that would not save back to the same bytes, so the read must
// leave the bytes as they are.
TEST_F(ProfileFileTest, ReadNeverWritesBackWhatItCouldNotDecodeWhole) {
    std::wstring withNull =
        std::wstring(L"<root><ButtonSet><Button_0><launch>a") + L'\0' + L"b</launch></Button_0></ButtonSet></root>";
    // Leading blanks, a zero code unit inside UTF-16 text, and byte sequences that are not valid
    // UTF-8 under a UTF-8 declaration.
    const LossyCase cases[] = {
        {"UTF-8 without mark or leading '<' (saved back as ANSI)",
         AsciiBytes("  <root><ButtonSet><Button_0><launch>\xE6\x97\xA5</launch></Button_0></ButtonSet></root>")},
        {"UTF-16 with a zero unit inside", Utf16LeBytes(withNull)},
        {"declared UTF-8 with broken sequences",
         AsciiBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><ButtonSet><Button_0>"
                    "<launch>\xFF\xFE\xC3</launch></Button_0></ButtonSet></root>")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileBytes(ProfilePath(L"Lossy"), c.bytes));
        auto data = Read(L"Lossy");
        // The read's result is not checked, only that the file on disk is unchanged.
        EXPECT_EQ(ReadFileBytes(ProfilePath(L"Lossy")), c.bytes) << c.what;
    }
}

// When reading fails, ReadProfileFile returns FALSE, leaves the caller's record untouched and
// leaves the file's bytes as they were.
TEST_F(ProfileFileTest, UnreadableOrUnparsableFilesLeaveRecordAndFile) {
    // An unterminated document, two root elements, text with no markup, and an empty file.
    const std::vector<unsigned char> broken[] = {
        AsciiBytes("<root><ButtonSet><Button_0><bySelFunc>7</bySelFunc></Button_0>"),  // not ended
        AsciiBytes("<a/><b/>"),                                                        // two roots
        AsciiBytes("plain text"),
        {},
    };
    for (const auto& bytes : broken) {
        ASSERT_TRUE(WriteFileBytes(ProfilePath(L"Bad"), bytes));
        auto data = Zeroed<tagPROFILE_DATA>();
        data->ButtonSet[0].bySelFunc = 3;
        EXPECT_FALSE(ReadProfileFile(L"Bad", nullptr, *data));
        // The value set before the call survives the failed read.
        EXPECT_EQ(data->ButtonSet[0].bySelFunc, 3);
        EXPECT_EQ(ReadFileBytes(ProfilePath(L"Bad")), bytes);
    }
    auto data = Zeroed<tagPROFILE_DATA>();
    // A missing file also gives FALSE, creates no file, and leaves the zeroed record all zero.
    EXPECT_FALSE(ReadProfileFile(L"Missing", nullptr, *data));
    EXPECT_FALSE(FileExists(ProfilePath(L"Missing")));
    EXPECT_TRUE(storetest::AllZero(data.get(), sizeof(*data)));
}

// A read that is tried again tells a file that is not there, answered at once,
// from one that is there and cannot be read, tried for a moment.
TEST_F(ProfileFileTest, RetryingReadTellsMissingFromUnreadable) {
    // Held is a valid profile that can only be locked, while Broken is present but has no complete
    // document.
    WriteProfileText(L"Held", ZeroProfileText());
    WriteProfileText(L"Broken", L"<root><ButtonSet>");
    struct {
        const char* what;
        const wchar_t* name;
        // holdMs of 100 is short enough for the retrying read to get the file, while 1000 is not.
        DWORD holdMs;          // the file is held with no sharing this long; 0: not held
        DWORD createdAfterMs;  // a file of that name appears after this; 0: none
        StoreReadResult result;
        // The GetLastError value expected after a STORE_UNREADABLE result.
        DWORD error;  // when unreadable
    } const cases[] = {
        {"no such file", L"Missing", 0, 0, STORE_MISSING, 0},
        {"a file made a moment later is not waited for", L"Later", 0, 100, STORE_MISSING, 0},
        {"held for a moment", L"Held", 100, 0, STORE_READ, 0},
        {"held all the time", L"Held", 1000, 0, STORE_UNREADABLE, ERROR_SHARING_VIOLATION},
        {"no document", L"Broken", 0, 0, STORE_UNREADABLE, ERROR_FILE_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened with no sharing, so every other open of the file fails until the helper thread
        // closes this handle.
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.holdMs) {
            held = CreateFileW(ProfilePath(c.name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        // Another thread lets the file go, or makes it, while the read goes on.
        struct Later {
            HANDLE held;
            DWORD holdMs, createdAfterMs;
            std::wstring path, text;
        } later{held, c.holdMs, c.createdAfterMs, ProfilePath(c.name), ZeroProfileText()};
        // A capture-free lambda converts to the plain function pointer CreateThread takes, and
        // reaches its data through the parameter.
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                Later& l = *(Later*)p;
                if (l.holdMs) {
                    Sleep(l.holdMs);
                    CloseHandle(l.held);
                }
                if (l.createdAfterMs) {
                    Sleep(l.createdAfterMs);
                    // The file is written only after the delay, while the read that found nothing
                    // has already returned STORE_MISSING.
                    WriteFileBytes(l.path, Utf16LeBytes(l.text));
                }
                return 0;
            },
            &later, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        auto data = Zeroed<tagPROFILE_DATA>();
        data->ButtonSet[0].bySelFunc = 3;
        const StoreReadResult result = ReadProfileFileRetrying(c.name, nullptr, *data);
        // Taken straight after the read, before the wait and close calls can change the thread's
        // last error.
        const DWORD error = GetLastError();
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_EQ(result, c.result);
        if (c.result == STORE_UNREADABLE) {
            EXPECT_EQ(error, c.error);
        }
        // Only a successful read may change the record, and the held file holds zeros, so it
        // replaces the 3.
        EXPECT_EQ(data->ButtonSet[0].bySelFunc, c.result == STORE_READ ? 0 : 3) << "unchanged unless read";
        // Removes the file the helper thread made, so it does not linger in the profile folder;
        // when no file was made the call simply fails.
        DeleteFileW(ProfilePath(L"Later").c_str());
    }
}

// A file that is there but cannot be read is never written over with a new
// document: what it holds that the writer does not know would be lost.
TEST_F(ProfileFileTest, WriterNeverStartsAnewOverAFileItCouldNotRead) {
    // The file holds an element the writer does not know, which a fresh document would not carry.
    const std::wstring text =
        L"<root><Mine>kept</Mine>" + LightingElement(L"<byLightEffect>4</byLightEffect>") + L"</root>";
    WriteProfileText(L"Held", text);
    const std::vector<unsigned char> before = ReadFileBytes(ProfilePath(L"Held"));
    auto data = Zeroed<tagPROFILE_DATA>();
    {
        // Another program: it lets the file be moved away, not read.
        HeldFile holder(ProfilePath(L"Held"), FILE_SHARE_DELETE);
        // The holder grants only delete sharing, so the writer cannot open the file for reading
        // while it is held.
        ASSERT_TRUE(holder.Open());
        // The write fails rather than treating the unreadable file as absent and starting over.
        EXPECT_FALSE(WriteProfileFile(*data, L"Held", nullptr));
    }
    // Checked after the holder's scope, so the bytes are read once the file is free again.
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Held")), before);
}

// The picked file only has to be readable: the data folder's naming rules and
// path limit are not its own.
TEST_F(ProfileFileTest, ImportReadsTheUsersFileAndLeavesIt) {
    // Import reads from a folder of the caller's choosing, outside the data folder's rules.
    const std::wstring scratch = ScratchFolder(L"import");
    std::wstring deep = scratch;
    // Nests folders until the path passes 280 characters, beyond the 260-character MAX_PATH.
    while (deep.size() < 280) {
        deep += L"a folder deep inside\\";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const struct {
        const char* what;
        std::wstring folder;
        const wchar_t* title;
    } cases[] = {
        {"an ordinary name", scratch, L"Mine"},
        {"two dots inside the name", scratch, L"Game..v2"},
        {"a path longer than the data folder's limit", deep, L"Mine"},
    };
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n <ButtonSet>\n  <Button_3><bySelFunc>86</bySelFunc>"
                       "</Button_3>\n </ButtonSet>\n</root>\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The full path is the folder, the title and the .profile extension.
        const std::wstring file = c.folder + c.title + L".profile";
        ASSERT_TRUE(WriteFileBytes(file, AsciiBytes(text)));
        // The write time is set back, so any rewrite would show up as a newer time.
        ASSERT_TRUE(storetest::SetOldWriteTime(file));

        auto data = Zeroed<tagPROFILE_DATA>();
        // Passing a folder makes ReadProfileFile read from there instead of from the data folder.
        ASSERT_TRUE(ReadProfileFile(c.title, c.folder.c_str(), *data));
        EXPECT_EQ(data->ButtonSet[3].bySelFunc, 86);
        EXPECT_EQ(ReadFileBytes(file), AsciiBytes(text));
        EXPECT_TRUE(storetest::KeepsOldWriteTime(file)) << "the user's file is not rewritten";
        // Reading from another folder creates no copy under Profiles.
        EXPECT_FALSE(FileExists(ProfilePath(c.title))) << "nothing written to the data folder";
    }
}

// A read leaves the data folder's own file untouched, whatever its encoding:
// the other program may be reading it at the same time.
TEST_F(ProfileFileTest, ReadNeverRewritesTheFile) {
    auto data = Zeroed<tagPROFILE_DATA>();
    // Defaults are written once, giving a file in the writer's own format to set beside a
    // hand-written UTF-8 one.
    SetProfileDefaults(2, *data, TRUE);
    ASSERT_TRUE(WriteProfileFile(*data, L"Own", nullptr));
    WriteFileBytes(ProfilePath(L"Eight"),
                   AsciiBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root><ButtonSet><Button_0>"
                              "<bySelFunc>5</bySelFunc></Button_0></ButtonSet></root>\r\n"));
    for (const wchar_t* name : {L"Own", L"Eight"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::vector<unsigned char> before = ReadFileBytes(ProfilePath(name));
        // An old write time, together with the byte comparison, shows the read neither rewrote the
        // file nor touched its time.
        ASSERT_TRUE(storetest::SetOldWriteTime(ProfilePath(name)));
        Read(name);
        EXPECT_TRUE(storetest::KeepsOldWriteTime(ProfilePath(name)));
        EXPECT_EQ(ReadFileBytes(ProfilePath(name)), before);
    }
}

// Names that would leave the folder, contain separators, drive colons or wildcards, name a device,
// or are empty are refused by both reading and writing.
TEST_F(ProfileFileTest, UnsafeNamesAndOverlongPathsAreRefused) {
    const wchar_t* names[] = {L"..\\escape", L"..",    L"sub\\name", L"sub/name", L"C:\\abs", L"D:rel", L"a:b",
                              L"what?",      L"star*", L"CON",       L"prn.txt",  L"COM3",    L""};
    auto data = Zeroed<tagPROFILE_DATA>();
    for (const wchar_t* name : names) {
        EXPECT_FALSE(WriteProfileFile(*data, name, nullptr)) << testing::PrintToString(std::wstring(name));
        EXPECT_FALSE(ReadProfileFile(name, nullptr, *data)) << testing::PrintToString(std::wstring(name));
    }
    // Checks that the relative names created nothing outside Profiles or under a subfolder.
    EXPECT_FALSE(FileExists(Path(L"escape.profile")));
    EXPECT_FALSE(FileExists(Path(L"Profiles\\sub")));

    // Sized so that folder, name and ".profile" come to exactly 260 characters; one fewer makes
    // 259.
    std::wstring longName(260 - Path(L"Profiles\\").size() - wcslen(L".profile"), L'x');
    EXPECT_FALSE(WriteProfileFile(*data, longName.c_str(), nullptr)) << "260 characters do not fit";
    longName.pop_back();
    // With one character less the full path fits and the file is created.
    EXPECT_TRUE(WriteProfileFile(*data, longName.c_str(), nullptr)) << "259 characters fit";
    EXPECT_TRUE(FileExists(ProfilePath(longName.c_str())));
}

// Removes the Profiles folder; the write fails instead of creating the folder.
TEST_F(ProfileFileTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    RemoveDirectoryW(Path(L"Profiles").c_str());
    auto data = Zeroed<tagPROFILE_DATA>();
    EXPECT_FALSE(WriteProfileFile(*data, L"Profile 1", nullptr));
    // The folder does not come back, so the writer creates no folders.
    EXPECT_FALSE(FileExists(Path(L"Profiles")));
}

// A value whose element holds child elements (written by hand or by another
// tool) is written in their place: it used to count as written and read back
// as before.
TEST_F(ProfileFileTest, ValuesAreWrittenOverChildElementsTheyHeld) {
    std::wstring keys;
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i)
        keys += KeyElement(i, KeyFields(0, 0, i == 3 ? L"<path>old</path>" : L"", L"", 0, 0, 0));
    WriteProfileText(L"Nested", std::wstring(kDeclaration) + L"<root><ButtonSet>" + keys + L"</ButtonSet>" +
                                    LightingElement(L"<byLightEffect><x/></byLightEffect>") + L"<Tail/></root>");
    auto data = Zeroed<tagPROFILE_DATA>();
    data->Lighting.byLightEffect = 7;
    CopyTextField(data->ButtonSet[3].launch, L"C:\\new.exe");
    ASSERT_TRUE(WriteProfileFile(*data, L"Nested", nullptr));

    auto back = Read(L"Nested");
    // Both values read back as written, so the child elements were replaced by text.
    EXPECT_EQ(back->Lighting.byLightEffect, 7);
    EXPECT_STREQ(back->ButtonSet[3].launch, L"C:\\new.exe");
    std::wstring text = storetest::ReadUtf16File(ProfilePath(L"Nested"));
    // The old children are gone from the file, while the sibling Tail remains.
    EXPECT_EQ(text.find(L"<x/>"), std::wstring::npos);
    EXPECT_EQ(text.find(L"<path>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<Tail/>"), std::wstring::npos) << "elements beside the values stay";
}

// An 8-bit file that cannot hold what the user set is written in the store's
// own encoding (UTF-16LE with its mark) instead: it used to lose the
// characters and report success. A file that can hold it keeps its encoding.
// The declaration names the encoding the bytes are in: after the UTF-16 mark
// it used to keep naming windows-1252, which a conforming XML reader refuses.
TEST_F(ProfileFileTest, EncodingThatCannotHoldTheDataGivesWayToUtf16) {
    // One document body shared by the 8-bit cases; only the declaration in front of it changes.
    const std::string body = "<root><ButtonSet><Button_0><launch>old</launch></Button_0></ButtonSet></root>\r\n";
    // Builds UTF-16BE bytes by hand: the FE FF mark, then each code unit high byte first.
    const std::vector<unsigned char> bigEndian = [] {
        std::wstring text = L"<root/>";
        std::vector<unsigned char> bytes = {0xFE, 0xFF};
        for (wchar_t c : text) bytes.insert(bytes.end(), {(unsigned char)(c >> 8), (unsigned char)(c & 0xFF)});
        return bytes;
    }();
    const struct {
        const char* what;
        std::vector<unsigned char> file;
        const wchar_t* launch;
        std::vector<unsigned char> startsWith;  // the saved file's first bytes
        // An empty string means the saved text has no declared encoding.
        const wchar_t* declares;                // the encoding its declaration then names
    } cases[] = {
        {"windows-1252, characters outside it",
         AsciiBytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + body),
         L"C:\\\x6E38\x620F\\\xD83D\xDE00\\game.exe",
         {0xFF, 0xFE, '<', 0},
         L"utf-16"},
        {"windows-1252, characters inside it",
         AsciiBytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + body), L"C:\\\x00E9t\x00E9.exe",
         AsciiBytes("<?xml"), L"windows-1252"},
        {"ISO-8859-1 in apostrophes, characters outside it",
         AsciiBytes("<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\r\n" + body),
         L"C:\\\x6E38\x620F.exe",
         {0xFF, 0xFE, '<', 0},
         L"utf-16"},
        {"UTF-8, a lone surrogate", AsciiBytes(body), L"C:\\\xD800.exe", {0xFF, 0xFE, '<', 0}, L""},
        {"UTF-16BE with its mark", bigEndian, L"C:\\\x6E38\x620F.exe", {0xFE, 0xFF, 0, '<'}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(ProfilePath(L"Coded"), c.file));
        auto data = Read(L"Coded");
        // The new launch decides the case: it either fits in the file's 8-bit encoding or does
        // not.
        CopyTextField(data->ButtonSet[0].launch, c.launch);
        ASSERT_TRUE(WriteProfileFile(*data, L"Coded", nullptr));
        std::vector<unsigned char> saved = ReadFileBytes(ProfilePath(L"Coded"));
        // Makes sure the file is long enough before its first bytes are compared.
        ASSERT_GE(saved.size(), c.startsWith.size());
        // FF FE followed by '<' and 0 means UTF-16LE with its mark; FE FF followed by 0 and '<'
        // means UTF-16BE kept as it was.
        EXPECT_EQ(std::vector<unsigned char>(saved.begin(), saved.begin() + c.startsWith.size()), c.startsWith);
        EXPECT_STREQ(Read(L"Coded")->ButtonSet[0].launch, c.launch);
        std::wstring text;
        // Decodes the saved file by itself, so the declaration is checked in the text as written.
        ASSERT_TRUE(CXmlDoc::LoadTextFile(text, ProfilePath(L"Coded").c_str(), nullptr, nullptr));
        EXPECT_EQ(CXmlDoc::FindDeclaredEncoding(text), c.declares);
    }
}

// Apply writes the profile while the other program may be reading it: the
// write goes through, the reader keeps the old file whole. A profile that
// cannot be written keeps its old bytes, and the failure is told.
TEST_F(ProfileFileTest, WriteIsAllOrNothing) {
    // Writes the profile once, with the effect set to 3, to get the old bytes.
    auto data = Zeroed<tagPROFILE_DATA>();
    data->Lighting.byLightEffect = 3;
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    const std::vector<unsigned char> old = ReadFileBytes(ProfilePath(L"Profile 1"));

    // Opened with read, write and delete sharing, as a concurrent reader would open it, leaving
    // the writer free to replace the file.
    HANDLE reader =
        CreateFileW(ProfilePath(L"Profile 1").c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    data->Lighting.byLightEffect = 9;
    EXPECT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    // The open handle still reads exactly the old bytes, so the new content reached the name
    // without altering the file this handle reads.
    EXPECT_EQ(storetest::ReadThroughAndClose(reader, old.size() + 16), old)
        << "the reader's file is the old one, whole";
    EXPECT_EQ(Read(L"Profile 1")->Lighting.byLightEffect, 9);

    const std::vector<unsigned char> nine = ReadFileBytes(ProfilePath(L"Profile 1"));
    // A read-only file makes the write fail; the attribute is cleared right after, so later reads
    // and cleanup are not blocked.
    ASSERT_TRUE(SetFileAttributesW(ProfilePath(L"Profile 1").c_str(), FILE_ATTRIBUTE_READONLY));
    data->Lighting.byLightEffect = 12;
    EXPECT_FALSE(WriteProfileFile(*data, L"Profile 1", nullptr));
    SetFileAttributesW(ProfilePath(L"Profile 1").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Profile 1")), nine);
    // The profile folder holds only the profile itself, so a failed write leaves no extra file
    // behind.
    EXPECT_EQ(FolderEntries(Path(L"Profiles")), std::vector<std::wstring>{L"Profile 1.profile"});
}

// A disk that fills up during Apply used to leave the profile cut off at the
// disk's last byte, no longer parsing: now it keeps the old one whole.
TEST_F(ProfileFileTest, FullDiskKeepsTheOldProfile) {
    std::wstring folder = SmallVolumeFolder(L"profile");
    // Without a small volume the full-disk case cannot be set up, so the test is skipped rather
    // than failed.
    if (folder.empty()) GTEST_SKIP() << "no small volume could be mounted on this machine";
    auto data = Zeroed<tagPROFILE_DATA>();
    data->Lighting.byLightEffect = 3;
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", folder.c_str()));
    const std::vector<unsigned char> old = ReadFileBytes(folder + L"Profile 1.profile");
    // The new file beside the old one does not fit.
    data->Lighting.byLightEffect = 9;
    // The new content is written beside the old file first, so the shortage shows up before the
    // old file is touched.
    EXPECT_FALSE(WriteProfileFile(*data, L"Profile 1", folder.c_str()));
    // The write reports the disk-full error through GetLastError.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(ReadFileBytes(folder + L"Profile 1.profile"), old);
    // No partial new file is left in the folder next to the old profile.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"Profile 1.profile"});
    auto back = Zeroed<tagPROFILE_DATA>();
    EXPECT_TRUE(ReadProfileFile(L"Profile 1", folder.c_str(), *back));
    EXPECT_EQ(back->Lighting.byLightEffect, 3);
}

}  // namespace
