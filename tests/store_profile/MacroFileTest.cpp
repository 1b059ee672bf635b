// Macro files, the macro list and new macro names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MacroFile.h"
#include "StoreTestUtil.h"
#include "StringFormat.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace storetest;

namespace {

// Builds the expected text of one Event_i element: its open tag, then attributeH, attributeL and
// map as decimal numbers in that order, then its close tag, each piece passed through Line.
std::wstring EventLines(int i, int h, int l, int map) {
    return Line(FormatText(L"<Event_%d>", i)) + Line(FormatText(L"<attributeH>%d</attributeH>", h)) +
           Line(FormatText(L"<attributeL>%d</attributeL>", l)) + Line(FormatText(L"<map>%d</map>", map)) +
           Line(FormatText(L"</Event_%d>", i));
}

// SetUp clears the global g_lstMacroNames because MakeUniqueName reads it and several tests assign
// it, so names left by an earlier test would change which name comes next.
class MacroFileTest : public storetest::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        g_lstMacroNames.clear();
    }
    // A macro named N lives at Macros\N.macro under the test's data folder.
    std::wstring MacroPath(const std::wstring& name) { return Path(L"Macros\\") + name + L".macro"; }
    void WriteMacroText(const std::wstring& name, const std::wstring& text) {
        // The folder is made first so that the write can create the file.
        MakeFolder(L"Macros");
        ASSERT_TRUE(WriteFileBytes(MacroPath(name), Utf16LeBytes(text)));
    }
    // Press A after 1 ms, release it after 300 ms (the value spread over both bytes).
    std::unique_ptr<tagMACRO_INFO> TwoEventMacro() {
        // Zeroed gives an all-zero record, so every event after the second stays zero, and the
        // byte-for-byte compares below depend on that.
        auto macro = Zeroed<tagMACRO_INFO>();
        macro->Repeat = 1;
        CopyTextField(macro->MacroName, L"Macro 1");
        // In the file, 0x80 appears as attributeH 128 and 0x01 as attributeL 1.
        macro->Event[0] = {0x80, 0x01, 0x04};
        // 0x01 and 0x2C appear as 1 and 44, and 1 * 256 + 44 = 300.
        macro->Event[1] = {0x01, 0x2C, 0x04};
        return macro;
    }
};

TEST_F(MacroFileTest, NewFileHoldsAllEightyEventsByteForByte) {
    auto macro = TwoEventMacro();
    // The folder is absent here, so the write itself has to create Macros.
    ASSERT_FALSE(FileExists(Path(L"Macros")));
    ASSERT_TRUE(WriteMacroFile(*macro, L"Macro 1"));

    std::wstring expected = std::wstring(kDeclaration) + Line(L"<root>") + Line(L"<Setting>") +
                            Line(L"<MacroName>Macro 1</MacroName>") + Line(L"<Repeat>1</Repeat>") +
                            EventLines(0, 128, 1, 4) + EventLines(1, 1, 44, 4);
    // Every event up to MACRO_EVENT_COUNT is written, including all-zero ones, so the file always
    // has the same number of Event elements.
    for (int i = 2; i < MACRO_EVENT_COUNT; ++i) expected += EventLines(i, 0, 0, 0);
    expected += Line(L"</Setting>") + Line(L"</root>");
    // The compare is on raw bytes, so the encoding, line endings and element order must all match
    // exactly.
    EXPECT_EQ(ReadFileBytes(MacroPath(L"Macro 1")), Utf16LeBytes(expected)) << "and the missing Macros folder was made";
}

TEST_F(MacroFileTest, RoundTripGivesTheSameRecord) {
    auto macro = TwoEventMacro();
    // The characters &, < and > must be escaped on write and restored on read, and a non-ASCII
    // character must survive both steps.
    CopyTextField(macro->MacroName, L"Copy & <paste> \x65E5");
    macro->Repeat = 65534;
    macro->Event[79] = {0xFF, 0xFF, 0xBF};  // ignored by players after the end, kept by the file
    ASSERT_TRUE(WriteMacroFile(*macro, L"Round"));
    auto back = Zeroed<tagMACRO_INFO>();
    ASSERT_TRUE(ReadMacroFile(*back, L"Round"));
    // This is a byte-wise compare of the whole record, so every field must come back as written,
    // including the last event and the repeat of 65534.
    EXPECT_EQ(std::memcmp(macro.get(), back.get(), sizeof(tagMACRO_INFO)), 0);
    const tagMACRO_EVENT& end = back->Event[2];
    EXPECT_EQ(end.attributeH | end.attributeL | end.map, 0) << "the list ends at event 2";
}

TEST_F(MacroFileTest, ValuesAreCutToTheirFieldsAndMissingOnesKept) {
    std::wstring longName(600, L'n');
    // The root element here is named macro, not root, and the read still succeeds.
    WriteMacroText(L"Odd", std::wstring(kDeclaration) + L"<macro><Setting><MacroName>" + longName +
                               L"</MacroName><Repeat>70000</Repeat>"
                               L"<Event_0><attributeH>300</attributeH><attributeL>-1</attributeL></Event_0>"
                               L"<Event_2><map>88</map></Event_2><Event_1><map>5</map></Event_1>"
                               L"<Unknown/></Setting></macro>");
    auto macro = Zeroed<tagMACRO_INFO>();
    // Filling every event with 9 shows which fields the read leaves alone.
    for (auto& e : macro->Event) e = {9, 9, 9};
    ASSERT_TRUE(ReadMacroFile(*macro, L"Odd"));
    EXPECT_EQ(std::wstring(macro->MacroName), std::wstring(519, L'n'));
    // Repeat keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(macro->Repeat, 70000 & 0xFFFF);
    // Each event byte keeps its low 8 bits: 300 becomes 44, and -1 becomes 0xFF.
    EXPECT_EQ(macro->Event[0].attributeH, 300 & 0xFF);
    EXPECT_EQ(macro->Event[0].attributeL, 0xFF);
    EXPECT_EQ(macro->Event[0].map, 9) << "missing: kept";
    EXPECT_EQ(macro->Event[1].map, 5);
    // Event_2 comes before Event_1 in the file, and only Event_1's map lands, so an event that
    // appears out of order is skipped.
    EXPECT_EQ(macro->Event[2].map, 9) << "standing before event 1: not read";
}

TEST_F(MacroFileTest, FileWithoutSettingIsNeitherReadNorWritten) {
    std::wstring text = std::wstring(kDeclaration) + L"<root><Other><Repeat>5</Repeat></Other></root>";
    WriteMacroText(L"NoSetting", text);
    auto macro = TwoEventMacro();
    ASSERT_FALSE(ReadMacroFile(*macro, L"NoSetting"));
    // When the read fails, the record keeps the repeat of 1 that TwoEventMacro gave it.
    EXPECT_EQ(macro->Repeat, 1);
    // A failed read does not rewrite the file either.
    EXPECT_EQ(ReadFileBytes(MacroPath(L"NoSetting")), Utf16LeBytes(text));
}

TEST_F(MacroFileTest, ReadNeverRewritesTheFile) {
    ASSERT_TRUE(WriteMacroFile(*TwoEventMacro(), L"Macro 1"));
    const std::vector<unsigned char> before = ReadFileBytes(MacroPath(L"Macro 1"));
    // The write time is pushed back so that a rewrite shows up even when it leaves the bytes
    // unchanged.
    ASSERT_TRUE(storetest::SetOldWriteTime(MacroPath(L"Macro 1")));
    auto macro = Zeroed<tagMACRO_INFO>();
    ASSERT_TRUE(ReadMacroFile(*macro, L"Macro 1"));
    EXPECT_EQ(macro->Event[1].attributeL, 0x2C);
    EXPECT_TRUE(storetest::KeepsOldWriteTime(MacroPath(L"Macro 1"))) << "the other program may be reading it";
    EXPECT_EQ(ReadFileBytes(MacroPath(L"Macro 1")), before);
}

TEST_F(MacroFileTest, ReadLeavesBrokenAndLossyFilesAsTheyWere) {
    const std::vector<unsigned char> files[] = {
        AsciiBytes("<root><Setting><Repeat>5</Repeat>"),
        AsciiBytes(" <root><Setting><MacroName>\xE6\x97\xA5</MacroName><Repeat>5</Repeat></Setting></root>"),
    };
    MakeFolder(L"Macros");
    for (const auto& bytes : files) {
        ASSERT_TRUE(WriteFileBytes(MacroPath(L"Odd"), bytes));
        auto macro = Zeroed<tagMACRO_INFO>();
        // Whether the read succeeds is not checked; only the file's bytes matter here.
        ReadMacroFile(*macro, L"Odd");
        EXPECT_EQ(ReadFileBytes(MacroPath(L"Odd")), bytes);
    }
}

TEST_F(MacroFileTest, WriterUpdatesAnExistingFileInPlace) {
    auto macro = TwoEventMacro();
    ASSERT_TRUE(WriteMacroFile(*macro, L"Keep"));
    std::wstring text = storetest::ReadUtf16File(MacroPath(L"Keep"));
    // An element the writer never produces is inserted before Repeat.
    text.insert(text.find(L"<Repeat>"), L"<Note>by hand</Note>\r\n");
    WriteMacroText(L"Keep", text);

    macro->Repeat = 7;
    macro->Event[1].map = 0xB7;
    // The second write updates the existing document: the hand-made element stays, and the changed
    // repeat and map land.
    ASSERT_TRUE(WriteMacroFile(*macro, L"Keep"));
    std::wstring after = storetest::ReadUtf16File(MacroPath(L"Keep"));
    EXPECT_NE(after.find(L"<Note>by hand</Note>"), std::wstring::npos);
    auto back = Zeroed<tagMACRO_INFO>();
    ASSERT_TRUE(ReadMacroFile(*back, L"Keep"));
    EXPECT_EQ(back->Repeat, 7);
    EXPECT_EQ(back->Event[1].map, 0xB7);
}

// A value written over child elements, and a name that the file's 8-bit
// encoding cannot hold, both reach the file (the name in UTF-16LE).
TEST_F(MacroFileTest, EveryValueReachesTheFile) {
    MakeFolder(L"Macros");
    // The file declares an 8-bit encoding, and its map holds a child element instead of a number.
    ASSERT_TRUE(WriteFileBytes(MacroPath(L"Odd"),
                               AsciiBytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<root><Setting>"
                                          "<MacroName>Odd</MacroName><Repeat>1</Repeat><Event_0><attributeH>0"
                                          "</attributeH><attributeL>0</attributeL><map><key>4</key></map></Event_0>"
                                          "</Setting></root>\r\n")));
    auto macro = TwoEventMacro();
    // The name holds characters outside that 8-bit encoding, including a surrogate pair.
    CopyTextField(macro->MacroName, L"\x653B\x6483 \xD83D\xDE00");
    macro->Event[0].map = 0xB7;
    ASSERT_TRUE(WriteMacroFile(*macro, L"Odd"));
    std::vector<unsigned char> bytes = ReadFileBytes(MacroPath(L"Odd"));
    ASSERT_GE(bytes.size(), 2u);
    // 0xFF 0xFE is the UTF-16LE byte order mark, so the file was written again in UTF-16LE.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    auto back = Zeroed<tagMACRO_INFO>();
    ASSERT_TRUE(ReadMacroFile(*back, L"Odd"));
    EXPECT_STREQ(back->MacroName, L"\x653B\x6483 \xD83D\xDE00");
    // The number replaces the child element that map held.
    EXPECT_EQ(back->Event[0].map, 0xB7);
    EXPECT_EQ(back->Event[1].attributeL, 0x2C);
}

TEST_F(MacroFileTest, EmptyAndUnsafeNamesWriteNothing) {
    // The names cover an empty name, parent steps, both path separators, a drive prefix, a pipe,
    // and reserved device names with and without an extension.
    const wchar_t* names[] = {L"", L"..\\..\\x", L"a\\b", L"a/b", L"C:x", L"..", L"n|m", L"AUX", L"lpt1.log"};
    auto macro = TwoEventMacro();
    for (const wchar_t* name : names) {
        EXPECT_FALSE(WriteMacroFile(*macro, name)) << testing::PrintToString(std::wstring(name));
        EXPECT_FALSE(ReadMacroFile(*macro, name)) << testing::PrintToString(std::wstring(name));
    }
    // No file was created, neither inside Macros nor one level up, where the ..\..\x name would
    // reach.
    EXPECT_FALSE(FileExists(MacroPath(L"")));
    EXPECT_FALSE(FileExists(Path(L"x.macro")));
    std::vector<std::wstring> list;
    // With no macro file at all, the list call returns false and leaves the list empty.
    EXPECT_FALSE(ListMacroFiles(list, L"Macros\\", L".macro"));
    EXPECT_TRUE(list.empty());
}

TEST_F(MacroFileTest, ListStripsOneTrailingExtensionInAnyCase) {
    MakeFolder(L"Macros");
    const wchar_t* files[] = {L"Macro 1.macro", L"a.macro.macro", L"MACRO2.MACRO", L"x.macrofile.macro"};
    // Each file holds only a byte order mark, so the listing goes by file names alone.
    for (const wchar_t* f : files) ASSERT_TRUE(WriteFileBytes(Path(L"Macros\\") + f, {0xFF, 0xFE}));
    ASSERT_TRUE(WriteFileBytes(Path(L"Macros\\other.txt"), {}));

    // The stale entry must be gone afterwards, so the list is cleared before it is filled.
    std::vector<std::wstring> list = {L"stale"};
    EXPECT_TRUE(ListMacroFiles(list, L"Macros\\", L".macro"));
    // Sorting fixes the order for the compare; wide strings compare by code unit, so MACRO2 comes
    // before Macro 1 because 'A' (0x41) is less than 'a' (0x61).
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::wstring>{L"MACRO2", L"Macro 1", L"a.macro", L"x.macrofile"}));
}

TEST_F(MacroFileTest, ListOfAMissingOrEmptyFolderIsEmpty) {
    std::vector<std::wstring> list = {L"stale"};
    // A missing folder and an empty folder both return false and leave the list empty.
    EXPECT_FALSE(ListMacroFiles(list, L"Macros\\", L".macro"));
    EXPECT_TRUE(list.empty());
    MakeFolder(L"Macros");
    list = {L"stale"};
    EXPECT_FALSE(ListMacroFiles(list, L"Macros\\", L".macro"));
    EXPECT_TRUE(list.empty());
}

// Folders whose names end in the extension hold no macro: they are not
// listed, and no new name is given that a folder takes.
TEST_F(MacroFileTest, FoldersInMacrosAreNoMacros) {
    MakeFolder(L"Macros");
    MakeFolder(L"Macros\\Macro 1.macro");
    MakeFolder(L"Macros\\Zdir.macro");
    std::vector<std::wstring> list = {L"stale"};
    EXPECT_FALSE(ListMacroFiles(list, L"Macros\\", L".macro")) << "no macro file";
    EXPECT_TRUE(list.empty());
    // The global list is empty here, yet Macro 1 is skipped because a folder named Macro 1.macro
    // takes it.
    EXPECT_EQ(MakeUniqueName(L"Macro "), L"Macro 2");

    ASSERT_TRUE(WriteMacroFile(*TwoEventMacro(), L"Real"));
    EXPECT_TRUE(ListMacroFiles(list, L"Macros\\", L".macro"));
    EXPECT_EQ(list, std::vector<std::wstring>{L"Real"});
}

TEST_F(MacroFileTest, UniqueNameSkipsTakenNamesWhateverTheirCase) {
    const struct {
        std::vector<std::wstring> names;
        const wchar_t* expected;
    } cases[] = {
        {{}, L"Macro 1"},
        {{L"Macro 1", L"Macro 3"}, L"Macro 2"},
        {{L"Macro 1", L"Macro 2", L"Macro 3"}, L"Macro 4"},
        {{L"macro 1"}, L"Macro 2"},
        {{L"MACRO 1", L"mAcRo 2"}, L"Macro 3"},
        {{L"Macro 10", L"Macro 1x"}, L"Macro 1"},
    };
    for (const auto& c : cases) {
        g_lstMacroNames = c.names;
        EXPECT_EQ(MakeUniqueName(L"Macro "), c.expected) << testing::PrintToString(c.names);
    }
}

// A key record holds 49 characters of a macro's name: a longer base is cut
// so that the number still fits and the name stays unique.
TEST_F(MacroFileTest, UniqueNameFitsAKeyRecord) {
    const std::wstring base(60, L'b');
    const struct {
        std::vector<std::wstring> names;
        std::wstring expected;
    } cases[] = {
        {{}, std::wstring(48, L'b') + L"1"},
        {{std::wstring(48, L'b') + L"1"}, std::wstring(48, L'b') + L"2"},
        {{std::wstring(48, L'b') + L"9"}, std::wstring(48, L'b') + L"1"},
    };
    for (const auto& c : cases) {
        g_lstMacroNames = c.names;
        const std::wstring name = MakeUniqueName(base.c_str());
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), size_t(MACRO_NAME_KEY_LIMIT));
    }
    g_lstMacroNames.clear();
    for (int n = 1; n <= 9; ++n) g_lstMacroNames.push_back(std::wstring(48, L'b') + std::to_wstring(n));
    // With 1 to 9 taken, the number 10 has two digits, so the base is cut to 47 characters and the
    // name stays at 49.
    EXPECT_EQ(MakeUniqueName(base.c_str()), std::wstring(47, L'b') + L"10") << "a longer number cuts the base further";
}

TEST_F(MacroFileTest, NewNameNeverOverwritesAFileDifferingOnlyInCase) {
    auto macro = TwoEventMacro();
    ASSERT_TRUE(WriteMacroFile(*macro, L"macro 1"));
    // The names come from the folder, so g_lstMacroNames holds the file's own spelling, macro 1.
    ASSERT_TRUE(ListMacroFiles(g_lstMacroNames, L"Macros\\", L".macro"));
    std::wstring name = MakeUniqueName(L"Macro ");
    // macro 1 takes Macro 1 regardless of case, so the new name is Macro 2, and writing it cannot
    // replace the first file on a file system that ignores case.
    EXPECT_EQ(name, L"Macro 2");
    auto other = Zeroed<tagMACRO_INFO>();
    other->Repeat = 9;
    ASSERT_TRUE(WriteMacroFile(*other, name.c_str()));
    auto back = Zeroed<tagMACRO_INFO>();
    ASSERT_TRUE(ReadMacroFile(*back, L"macro 1"));
    EXPECT_EQ(back->Repeat, 1) << "the first macro is untouched";
}

}  // namespace
