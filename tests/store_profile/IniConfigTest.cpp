// The data folder, the INI helper and config.ini with its profile descriptors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FilePresence.h"
#include "IniFile.h"
#include "KillAtRename.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "StringFormat.h"
#include "StoreHelper.h"
#include "StoreTestUtil.h"
#include "SymbolicLink.h"
#include "TestSupport.h"

using namespace testsupport;
using storetest::DataFolderTest;
using storetest::ReadUtf16File;

namespace {

bool IsFolder(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring AppData() {
    std::wstring folder = DataFolder();  // appdata + "Orvek RT-P52 Keyboard\"
    return folder.substr(0, folder.size() - wcslen(L"\\Orvek RT-P52 Keyboard\\"));
}

TEST(DataFolder, EnsureCreatesEveryMissingLevel) {
    ASSERT_FALSE(FileExists(DataFolder()));
    std::wstring result = EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    EXPECT_EQ(result, AppData() + L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    EXPECT_TRUE(IsFolder(DataFolder()));
    EXPECT_TRUE(IsFolder(DataFolder() + L"Profiles"));
    // Again, with everything in place: same result, nothing disturbed.
    EXPECT_EQ(EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\"), result);
}

// A program that forgets to set the folder at start-up must not quietly get one.
TEST(DataFolder, AskedBeforeSetIsEmptyAndRecorded) {
    EXPECT_FALSE(DataFolderAskedBeforeSet());
#ifdef NDEBUG
    EXPECT_EQ(GetDataFolder(), L"");
    EXPECT_TRUE(DataFolderAskedBeforeSet());
#else
    EXPECT_DEATH(GetDataFolder(), "");
#endif
    SetDataFolder(L"C:\\elsewhere\\");
    EXPECT_EQ(GetDataFolder(), L"C:\\elsewhere\\");
    EXPECT_EQ(ConfigFilePath(), L"C:\\elsewhere\\config.ini");
}

// Without a data folder no store path names a file (it used to name
// "config.ini" in the current folder), and nothing is read or written there.
TEST(DataFolder, WithoutItNoPathNamesAFile) {
    SetDataFolder(L"");
#ifdef NDEBUG
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    const std::wstring here = std::wstring(current) + L"\\";
    ASSERT_FALSE(FileExists(here + L"config.ini"));
    EXPECT_EQ(ConfigFilePath(), L"");
    EXPECT_EQ(ProfileIniPath(L"Profile 1"), L"");
    EXPECT_EQ(ProfileFilePath(L"Profile 1"), L"");
    std::wstring path = L"stale";
    EXPECT_FALSE(MacroFilePath(path, L"Macro 1"));
    EXPECT_EQ(path, L"");
    std::vector<std::wstring> list = {L"stale"};
    EXPECT_FALSE(ListMacroFiles(list, L"Macros\\", L".macro"));
    EXPECT_TRUE(list.empty());

    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    EXPECT_FALSE(ReadConfig(*settings));
    EXPECT_EQ(settings->UI_Autorun, 1) << "read defaults";
    EXPECT_FALSE(WriteConfig(*settings));
    EXPECT_FALSE(WriteProfileInfo(1, settings->ProfileInfo[1]));
    auto data = storetest::Zeroed<tagPROFILE_DATA>();
    EXPECT_FALSE(WriteProfileFile(*data, L"Profile 1", nullptr));
    auto macro = storetest::Zeroed<tagMACRO_INFO>();
    EXPECT_FALSE(WriteMacroFile(*macro, L"Macro 1"));
    CIniFile nowhere(L"");
    EXPECT_FALSE(nowhere.WriteString(L"Setting", L"Profile", L"1"));
    EXPECT_EQ(nowhere.GetString(L"Setting", L"Profile", L"d"), L"d");
    EXPECT_EQ(nowhere.GetInt(L"Setting", L"Profile", 7), 7);
    for (const wchar_t* name : {L"config.ini", L"Profiles", L"Macros", L"Profile 1.profile", L"Profile 1.ini"})
        EXPECT_FALSE(FileExists(here + name)) << testing::PrintToString(std::wstring(name));
#else
    EXPECT_DEATH(ConfigFilePath(), "");
#endif
}

// A fresh folder of exactly that many characters, ending in a backslash.
std::wstring FolderOfLength(size_t length) {
    std::wstring folder = ScratchFolder(L"deep");
    while (folder.size() < length) {
        const size_t left = length - folder.size();
        folder += std::wstring(left > 120 ? 100 : left - 1, L'd') + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

// The platform's INI functions take no path longer than 259 characters: a
// data folder whose default profile file would not fit holds none of the
// store's files (not even config.ini, which would), rather than some of them.
TEST(DataFolder, OneTooDeepForItsFilesHoldsNoneOfThem) {
    const size_t longestOwnFile = wcslen(L"Profiles\\Profile 0.profile");
    const struct {
        const char* what;
        size_t length;
        bool holds;
    } cases[] = {
        {"its default profile file at 259 characters", 259 - longestOwnFile, true},
        {"its default profile file at 260 characters", 260 - longestOwnFile, false},
        {"243 characters", 243, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = FolderOfLength(c.length);
        ASSERT_EQ(folder.size(), c.length);
        ASSERT_TRUE(CreateDirectoryW((folder + L"Profiles").c_str(), nullptr));
        SetDataFolder(folder);
        EXPECT_EQ(DataFolderRefused(), !c.holds);

        auto settings = storetest::Zeroed<tagSETTING_INFO>();
        InitSettings(*settings);
        EXPECT_EQ(WriteConfig(*settings) != FALSE, c.holds);
        EXPECT_EQ(ReadConfig(*settings) != FALSE, c.holds) << "what it writes back";
        auto data = storetest::Zeroed<tagPROFILE_DATA>();
        EXPECT_EQ(WriteProfileFile(*data, L"Profile 0", nullptr) != FALSE, c.holds);
        auto macro = storetest::Zeroed<tagMACRO_INFO>();
        EXPECT_EQ(WriteMacroFile(*macro, L"Macro 1") != FALSE, c.holds);

        if (c.holds) {
            EXPECT_EQ(ConfigFilePath(), folder + L"config.ini");
            EXPECT_EQ(CIniFile(folder + L"Profiles\\Profile 3.ini").GetString(L"GROUP", L"CurrentProfileName", L""),
                      L"Profile 3")
                << "the descriptors' files too";
            EXPECT_TRUE(FileExists(folder + L"Profiles\\Profile 0.profile"));
            EXPECT_TRUE(FileExists(folder + L"Macros\\Macro 1.macro"));
        } else {
            EXPECT_EQ(ConfigFilePath(), L"");
            EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{L"Profiles"});
            EXPECT_TRUE(FolderEntries(folder + L"Profiles").empty());
        }
    }
    SetDataFolder(DataFolder());
}

class IniFileTest : public DataFolderTest {};

TEST_F(IniFileTest, CreateIfMissingWritesOnlyTheByteOrderMark) {
    CIniFile ini(Path(L"new.ini"));
    ini.CreateIfMissing();
    EXPECT_EQ(ReadFileBytes(Path(L"new.ini")), (std::vector<unsigned char>{0xFF, 0xFE}));
}

TEST_F(IniFileTest, WritesAreUtf16AndOnDiskAtOnce) {
    const std::wstring value = L"Gr\x00F6\x00DF"
                               L"e \x65E5\x672C";
    CIniFile ini(Path(L"a.ini"));
    ini.WriteString(L"GROUP", L"Name", value.c_str());
    ini.WriteInt(L"GROUP", L"Count", -12);
    // Read straight from the disk, as the other program would.
    std::wstring text = ReadUtf16File(Path(L"a.ini"));
    EXPECT_NE(text.find(L"Name=" + value), std::wstring::npos) << "UTF-16 and flushed";
    EXPECT_NE(text.find(L"Count=-12"), std::wstring::npos);
    EXPECT_EQ(CIniFile(Path(L"a.ini")).GetString(L"GROUP", L"Name", L""), value);
    EXPECT_EQ(CIniFile(Path(L"a.ini")).GetInt(L"GROUP", L"Count", 5), -12);
}

TEST_F(IniFileTest, AFileWithoutTheMarkKeepsItsEncoding) {
    ASSERT_TRUE(WriteFileBytes(Path(L"plain.ini"), storetest::AsciiBytes("[S]\r\nK=1\r\n")));
    CIniFile ini(Path(L"plain.ini"));
    ini.WriteInt(L"S", L"K", 2);
    std::vector<unsigned char> bytes = ReadFileBytes(Path(L"plain.ini"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], '[') << "no mark added to an existing file";
    EXPECT_EQ(ini.GetInt(L"S", L"K", 0), 2);
}

TEST_F(IniFileTest, ReadsDefaultsNumbersAndLongValues) {
    std::wstring longValue(5000, L'x');
    ASSERT_TRUE(WriteFileBytes(Path(L"r.ini"),
                               storetest::Utf16LeBytes(L"[S]\r\nWord=abc\r\nNum=42\r\nLong=" + longValue + L"\r\n")));
    CIniFile ini(Path(L"r.ini"));
    const struct {
        const wchar_t* key;
        int def;
        int expected;
    } ints[] = {
        {L"Num", -1, 42},
        {L"Word", -1, 0},
        {L"Missing", -1, -1},
        {L"Missing", 7, 7},
    };
    for (const auto& c : ints) EXPECT_EQ(ini.GetInt(L"S", c.key, c.def), c.expected) << c.key;
    EXPECT_EQ(ini.GetString(L"S", L"Word", L"d"), L"abc");
    EXPECT_EQ(ini.GetString(L"S", L"Missing", L"d"), L"d");
    EXPECT_EQ(ini.GetString(L"S", L"Long", L""), std::wstring(4095, L'x'));
    EXPECT_FALSE(FileExists(Path(L"none.ini")));
    EXPECT_EQ(CIniFile(Path(L"none.ini")).GetString(L"S", L"K", L"d"), L"d");
    EXPECT_FALSE(FileExists(Path(L"none.ini"))) << "reading creates no file";
}

TEST_F(IniFileTest, WriteIntoAMissingFolderLeavesNothing) {
    CIniFile ini(Path(L"Missing\\x.ini"));
    EXPECT_FALSE(ini.WriteInt(L"S", L"K", 1));
    EXPECT_FALSE(FileExists(Path(L"Missing")));
}

// A write that does not reach the file says so. (The read-only attribute does
// not stop the platform's INI writer here, run as the administrator under Wine;
// a folder in the file's place and a reader that shares no writing do.)
TEST_F(IniFileTest, FailedWritesReachTheCaller) {
    const std::vector<unsigned char> old = storetest::Utf16LeBytes(L"[S]\r\nK=1\r\n");
    ASSERT_TRUE(WriteFileBytes(Path(L"held.ini"), old));
    HANDLE reader =
        CreateFileW(Path(L"held.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CreateDirectoryW(Path(L"folder.ini").c_str(), nullptr));
    for (const wchar_t* name : {L"held.ini", L"folder.ini"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        CIniFile ini(Path(name));
        EXPECT_FALSE(ini.WriteInt(L"S", L"K", 2));
        EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
        EXPECT_FALSE(ini.WriteString(L"S", L"New", L"x"));
    }
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(Path(L"held.ini")), old);
    EXPECT_EQ(CIniFile(Path(L"held.ini")).GetInt(L"S", L"K", 0), 1);
    // And one that reaches it says so too.
    EXPECT_TRUE(CIniFile(Path(L"held.ini")).WriteInt(L"S", L"K", 3));
    EXPECT_EQ(CIniFile(Path(L"held.ini")).GetInt(L"S", L"K", 0), 3);
}

class ConfigTest : public DataFolderTest {
protected:
    void WriteConfigText(const std::wstring& text) {
        ASSERT_TRUE(WriteFileBytes(ConfigFilePath(), storetest::Utf16LeBytes(text)));
    }
    // config.ini holding the text, read into a fresh record.
    std::unique_ptr<tagSETTING_INFO> ReadFrom(const std::wstring& text) {
        WriteConfigText(text);
        auto settings = storetest::Zeroed<tagSETTING_INFO>();
        InitSettings(*settings);
        ReadConfig(*settings);
        return settings;
    }
    std::wstring Value(const wchar_t* section, const wchar_t* key) {
        return CIniFile(ConfigFilePath()).GetString(section, key, L"<missing>");
    }
};

TEST_F(ConfigTest, FreshFolderGetsCountSlotTableAndDescriptors) {
    MakeFolder(L"Profiles");
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    ReadConfig(*settings);

    std::vector<unsigned char> bytes = ReadFileBytes(ConfigFilePath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::wstring text = ReadUtf16File(ConfigFilePath());
    EXPECT_NE(text.find(L"MyXlistNumber=4"), std::wstring::npos) << "keys stored as UTF-16";

    EXPECT_EQ(Value(L"TotalListNumber", L"MyXlistNumber"), L"4");
    for (int i = 0; i < 4; ++i) {
        std::wstring n = std::to_wstring(i);
        std::wstring section = L"MyXlistIconInfo" + n;
        EXPECT_EQ(Value(L"ProfileData", (L"Mode_" + std::to_wstring(i + 1)).c_str()), n);
        EXPECT_EQ(Value(section.c_str(), L"ProfileID"), n);
        EXPECT_EQ(Value(section.c_str(), L"ProfileName"), L"Profile " + n);
        EXPECT_EQ(Value(section.c_str(), L"ProfileIconName"), L"");
        EXPECT_EQ(Value(section.c_str(), L"ProfileColor"), L"0");
        std::wstring ini = Path(L"Profiles\\Profile " + n + L".ini");
        EXPECT_EQ(CIniFile(ini).GetString(L"GROUP", L"CurrentProfileName", L""), L"Profile " + n);
    }
    EXPECT_EQ(Value(L"Setting", L"Profile"), L"<missing>") << "[Setting] left unwritten";

    EXPECT_EQ(settings->Profile, 0);
    EXPECT_EQ(settings->Language, 0);
    EXPECT_EQ(settings->UI_Autorun, 1);
    ValidateSettings(*settings);
    EXPECT_EQ(settings->Profile, 0);
    EXPECT_EQ(settings->Language, 101);
    EXPECT_EQ(settings->UI_Autorun, 1);
}

TEST_F(ConfigTest, OddDescriptorMappingsAndCounts) {
    WriteConfigText(L"[Setting]\r\nPlug=257\r\nProfile=2\r\nLanguage=103\r\nUI_Autorun=0\r\n"
                    L"[TotalListNumber]\r\nMyXlistNumber=9\r\n"
                    L"[ProfileData]\r\nMode_1=0\r\nMode_2=1\r\nMode_3=7\r\nMode_4=1\r\n"
                    L"[MyXlistIconInfo0]\r\nProfileID=55\r\nProfileName=PC\r\n"
                    L"[MyXlistIconInfo1]\r\nProfileName=Games\r\nProfileIconName=g.ico\r\nProfileColor=-5\r\n"
                    L"[MyXlistIconInfo7]\r\nProfileName=Seventh \x65E5\r\n");
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    ReadConfig(*settings);

    EXPECT_EQ(settings->Plug, 1) << "cut to 8 bits";
    EXPECT_EQ(settings->Profile, 2);
    EXPECT_EQ(settings->Language, 103);
    EXPECT_EQ(settings->UI_Autorun, 0);
    EXPECT_EQ(Value(L"TotalListNumber", L"MyXlistNumber"), L"9") << "9 left alone";

    const struct {
        int id;
        const wchar_t* name;
        const wchar_t* icon;
        int color;
    } expected[] = {
        {0, L"PC", L"", 0},
        {1, L"Games", L"g.ico", -5},
        {7, L"Seventh \x65E5", L"", 0},
        {3, L"Profile 3", L"", 0},  // slot 1's section is not slot 3's too
    };
    for (int i = 0; i < 4; ++i) {
        const tagPROFILE_ICONINFO& info = settings->ProfileInfo[i];
        EXPECT_EQ(info.ProfileID, expected[i].id) << "slot " << i << ": from the section number";
        EXPECT_STREQ(info.ProfileName, expected[i].name) << "slot " << i;
        EXPECT_STREQ(info.ProfileIconName, expected[i].icon) << "slot " << i;
        EXPECT_EQ(info.ProfileColor, expected[i].color) << "slot " << i;
    }
}

TEST_F(ConfigTest, MissingSlotKeysAreAddedAndSmallCountsRaised) {
    auto settings = ReadFrom(L"[TotalListNumber]\r\nMyXlistNumber=3\r\n[ProfileData]\r\nMode_1=5\r\n"
                             L"[MyXlistIconInfo5]\r\nProfileName=Five\r\n");
    EXPECT_EQ(Value(L"TotalListNumber", L"MyXlistNumber"), L"4");
    EXPECT_STREQ(settings->ProfileInfo[0].ProfileName, L"Five");
    EXPECT_EQ(Value(L"ProfileData", L"Mode_1"), L"5");
    for (int slot = 1; slot < 4; ++slot) {
        std::wstring n = std::to_wstring(slot);
        EXPECT_EQ(Value(L"ProfileData", (L"Mode_" + std::to_wstring(slot + 1)).c_str()), n);
        EXPECT_STREQ(settings->ProfileInfo[slot].ProfileName, (L"Profile " + n).c_str());
        EXPECT_EQ(Value((L"MyXlistIconInfo" + n).c_str(), L"ProfileName"), L"Profile " + n)
            << "a missing section is made";
    }
}

// Two slots naming one section would name one profile file: PC mode and
// Profile 3 saved over each other. Each slot keeps a section of its own, the
// same on every read.
TEST_F(ConfigTest, NoTwoSlotsShareADescriptor) {
    std::wstring sections;
    for (int n = 0; n < 8; ++n) sections += FormatText(L"[MyXlistIconInfo%d]\r\nProfileName=Section %d\r\n", n, n);
    const struct {
        const wchar_t* what;
        const wchar_t* modes;  // the [ProfileData] lines
        int settled[4];        // the section each slot reads, and its Mode_ key afterwards
    } cases[] = {
        {L"a slot's own section named by another", L"Mode_1=3\r\n", {0, 1, 2, 3}},
        {L"the same, both keys there", L"Mode_1=3\r\nMode_2=1\r\nMode_3=2\r\nMode_4=3\r\n", {0, 1, 2, 3}},
        {L"two slots on another section: the first keeps it",
         L"Mode_1=6\r\nMode_2=6\r\nMode_3=2\r\nMode_4=3\r\n",
         {6, 1, 2, 3}},
        {L"sections swapped between slots stay", L"Mode_1=1\r\nMode_2=0\r\nMode_3=7\r\nMode_4=3\r\n", {1, 0, 7, 3}},
        {L"negative", L"Mode_1=0\r\nMode_2=-3\r\nMode_3=2\r\nMode_4=3\r\n", {0, 1, 2, 3}},
        {L"one slot given its own takes it from another",
         L"Mode_1=1\r\nMode_2=2\r\nMode_3=2\r\nMode_4=5\r\n",
         {0, 1, 2, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.what)));
        WriteConfigText(L"[ProfileData]\r\n" + std::wstring(c.modes) + sections);
        for (int read = 1; read <= 2; ++read) {
            auto settings = storetest::Zeroed<tagSETTING_INFO>();
            InitSettings(*settings);
            EXPECT_TRUE(ReadConfig(*settings));
            for (int slot = 0; slot < 4; ++slot) {
                SCOPED_TRACE(testing::Message() << "read " << read << ", slot " << slot);
                EXPECT_EQ(settings->ProfileInfo[slot].ProfileID, c.settled[slot]);
                EXPECT_STREQ(settings->ProfileInfo[slot].ProfileName,
                             FormatText(L"Section %d", c.settled[slot]).c_str());
                EXPECT_EQ(Value(L"ProfileData", FormatText(L"Mode_%d", slot + 1).c_str()),
                          std::to_wstring(c.settled[slot]));
            }
        }
    }

    // The case as met: slot 0 names section 3, which does not exist yet. The
    // first read used to name slot 0 "Profile 0" and the second "Profile 3".
    WriteConfigText(L"[ProfileData]\r\nMode_1=3\r\n");
    for (int read = 1; read <= 2; ++read) {
        auto settings = storetest::Zeroed<tagSETTING_INFO>();
        InitSettings(*settings);
        ReadConfig(*settings);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_STREQ(settings->ProfileInfo[slot].ProfileName, FormatText(L"Profile %d", slot).c_str())
                << "read " << read << ", slot " << slot;
    }
}

TEST_F(ConfigTest, LongIconNameIsCut) {
    std::wstring name(300, L'n');
    WriteConfigText(L"[ProfileData]\r\nMode_1=0\r\nMode_2=1\r\nMode_3=2\r\nMode_4=3\r\n"
                    L"[MyXlistIconInfo1]\r\nProfileIconName=" +
                    name + L"\r\n");
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    ReadConfig(*settings);
    EXPECT_EQ(std::wstring(settings->ProfileInfo[1].ProfileIconName), std::wstring(259, L'n'));
}

// A name edited into config.ini that the writer would refuse names the slot's
// default files: no path made from it reaches outside Profiles\.
TEST_F(ConfigTest, StoredNamesTheWriterWouldRefuseReadAsTheSlotsDefault) {
    const std::wstring names[] = {L"..\\..\\x", L"a/b", L"CON", L"C:x", L"..", std::wstring(300, L'n')};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        auto settings = ReadFrom(L"[ProfileData]\r\nMode_1=0\r\nMode_2=1\r\nMode_3=2\r\nMode_4=3\r\n"
                                 L"[MyXlistIconInfo0]\r\nProfileName=Zero\r\n"
                                 L"[MyXlistIconInfo1]\r\nProfileName=" +
                                 name + L"\r\n");
        EXPECT_STREQ(settings->ProfileInfo[1].ProfileName, L"Profile 1");
        EXPECT_STREQ(settings->ProfileInfo[0].ProfileName, L"Zero");
        EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), name) << "the file is left as it is";
    }
}

// A slot without its Mode_ key gets one; a descriptor section already there is
// the user's and is read, only a missing one is made.
TEST_F(ConfigTest, MissingSlotKeyKeepsAnExistingDescriptor) {
    for (const wchar_t* mode2 : {L"", L"Mode_2=-1\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(mode2)));
        auto settings = ReadFrom(std::wstring(L"[ProfileData]\r\nMode_1=0\r\n") + mode2 +
                                 L"Mode_3=2\r\nMode_4=3\r\n"
                                 L"[MyXlistIconInfo1]\r\nProfileName=Gaming\r\nProfileColor=255\r\n");
        EXPECT_EQ(Value(L"ProfileData", L"Mode_2"), L"1");
        EXPECT_STREQ(settings->ProfileInfo[1].ProfileName, L"Gaming");
        EXPECT_EQ(settings->ProfileInfo[1].ProfileColor, 255);
        EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), L"Gaming");
        EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileColor"), L"255");
    }
}

TEST_F(ConfigTest, WriteConfigLeavesPlugAndFirmwareVersion) {
    WriteConfigText(L"[Setting]\r\nPlug=1\r\nFWVersion=15\r\nProfile=0\r\n");
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    settings->Plug = 0;
    settings->Profile = 3;
    settings->Language = 105;
    settings->UI_Autorun = 0;
    WriteConfig(*settings);
    EXPECT_EQ(Value(L"Setting", L"Plug"), L"1");
    EXPECT_EQ(Value(L"Setting", L"FWVersion"), L"15");
    EXPECT_EQ(Value(L"Setting", L"Profile"), L"3");
    EXPECT_EQ(Value(L"Setting", L"Language"), L"105");
    EXPECT_EQ(Value(L"Setting", L"UI_Autorun"), L"0");
}

// With config.ini held by a reader that shares no writing (a folder in its
// place does the same), no write of it reports success, and the file keeps
// what it held.
TEST_F(ConfigTest, FailedWritesAreReported) {
    MakeFolder(L"Profiles");
    WriteConfigText(L"[Setting]\r\nProfile=3\r\nLanguage=101\r\n[ProfileData]\r\nMode_1=0\r\n");
    const std::vector<unsigned char> old = ReadFileBytes(ConfigFilePath());
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    settings->Profile = 2;
    HANDLE reader =
        CreateFileW(ConfigFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteConfig(*settings));
    EXPECT_FALSE(WriteConfigProfile(2));
    EXPECT_FALSE(WriteModeProfile(1, 1));
    EXPECT_FALSE(WriteProfileCount(4));
    EXPECT_FALSE(WriteProfileInfo(1, settings->ProfileInfo[1]));
    EXPECT_FALSE(ReadConfig(*settings)) << "it had the count, three slot keys and three descriptors to write";
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(ConfigFilePath()), old);

    settings->Profile = 2;  // the read took the file's 3
    EXPECT_TRUE(WriteConfig(*settings));
    EXPECT_EQ(Value(L"Setting", L"Profile"), L"2");
    EXPECT_TRUE(ReadConfig(*settings));
    EXPECT_TRUE(ReadConfig(*settings)) << "nothing left to write";

    // The descriptor's own Profiles\<name>.ini that cannot be written fails it too.
    ASSERT_TRUE(CreateDirectoryW(Path(L"Profiles\\Blocked.ini").c_str(), nullptr));
    auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
    CopyTextField(info->ProfileName, L"Blocked");
    EXPECT_FALSE(WriteProfileInfo(1, *info));
}

// Linkward writes the [Setting] defaults when it finds no config.ini. It used
// to look without the lock: a save between its two moves, or one a crash cut
// off there, hides the file for a moment, and the defaults went over the
// newest version put back. Now the defaults go only where there truly is no
// config.ini, asked in the same hold of the lock, once a cut-off save is
// finished; a config.ini that cannot be read, or a link that leads nowhere,
// is no missing one, and without the lock nothing is asked or written.
TEST_F(ConfigTest, DefaultsGoOnlyWhereThereIsNoConfigIni) {
    const std::wstring users = L"[Setting]\r\nProfile=2\r\nLanguage=103\r\nUI_Autorun=0\r\n";
    auto endsWith = [](const std::wstring& text, const std::wstring& tail) {
        return text.size() >= tail.size() && _wcsicmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
    };
    struct {
        const char* name;
        bool usersFile;                                    // config.ini holds the user's values first
        std::function<std::shared_ptr<void>()> meanwhile;  // done then, and kept during the call
        BOOL result;
        const wchar_t* language;  // what config.ini then holds; null: nothing written
    } const cases[] = {
        {"no config.ini", false, [] { return nullptr; }, TRUE, L"101"},  // the defaults' language
        {"the user's", true, [] { return nullptr; }, TRUE, nullptr},
        {"held with no sharing", true, [] { return std::make_shared<HeldFile>(ConfigFilePath(), 0); }, TRUE, nullptr},
        {"a save of another program killed between its moves", true,
         [&]() -> std::shared_ptr<void> {
             EXPECT_TRUE(RunAndKillAtRename(
                 storehelper::Path(), L"save-config-held 105",
                 [&](const std::wstring& newName) {
                     return endsWith(newName, L"\\config.ini") && !FileExists(ConfigFilePath());
                 },
                 60000));
             EXPECT_FALSE(FileExists(ConfigFilePath())) << "the moment of the crash";
             return nullptr;
         },
         TRUE, L"105"},
        {"the lock kept by another program", false,
         [] {
             auto other = std::make_shared<storehelper::LockHolder>();
             EXPECT_TRUE(other->WaitHeld());
             return other;
         },
         FALSE, nullptr},
        {"a link that leads nowhere", false,
         [&] {
             MakeFolder(L"Elsewhere");
             EXPECT_TRUE(WriteFileBytes(Path(L"Elsewhere\\config.ini"), storetest::Utf16LeBytes(users)));
             EXPECT_TRUE(MakeSymbolicLink(ConfigFilePath(), L"Elsewhere\\config.ini"));
             EXPECT_TRUE(DeleteFileW(Path(L"Elsewhere\\config.ini").c_str()));
             return nullptr;
         },
         TRUE, nullptr},
    };
    auto defaults = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*defaults);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.usersFile) {
            ASSERT_NO_FATAL_FAILURE(WriteConfigText(users));
        }
        const std::vector<unsigned char> before = ReadFileBytes(ConfigFilePath());
        {
            const std::shared_ptr<void> kept = c.meanwhile();
            EXPECT_EQ(WriteConfigDefaultsIfMissing(*defaults), c.result);
        }
        if (c.language) {
            EXPECT_EQ(Value(L"Setting", L"Language"), c.language);
            EXPECT_EQ(Value(L"Setting", L"Profile"), c.usersFile ? L"2" : std::to_wstring(defaults->Profile));
            EXPECT_EQ(Value(L"Setting", L"UI_Autorun"), c.usersFile ? L"0" : std::to_wstring(defaults->UI_Autorun));
        } else {
            EXPECT_EQ(ReadFileBytes(ConfigFilePath()), before);
        }
        if (FindFilePresence(ConfigFilePath()) == FILE_LINK_BROKEN) break;
        EXPECT_EQ(FolderEntries(m_folder),
                  c.usersFile || c.language ? std::vector<std::wstring>{L"config.ini"} : std::vector<std::wstring>{})
            << "nothing else left";
        DeleteFileW(ConfigFilePath().c_str());
    }
    EXPECT_EQ(FindFilePresence(ConfigFilePath()), FILE_LINK_BROKEN) << "nothing was written in the link's place";
    EXPECT_EQ(FolderEntries(Path(L"Elsewhere")), std::vector<std::wstring>{});
}

// A profile's own .ini, which holds the programs that bring the profile to
// the front, is changed as config.ini is: read, changed and written whole in
// one hold of the lock, keeping what else it holds. It used to be rewritten in
// place, so a program reading it meanwhile met it changed under its feet.
TEST_F(ConfigTest, AProfilesIniIsChangedWholeKeepingWhatItHolds) {
    MakeFolder(L"Profiles");
    const std::wstring ini = Path(L"Profiles\\Work.ini");
    const std::wstring text = L"; the user's\r\n[GROUP]\r\nLinkExe0=game.exe\r\nCurrentProfileName=Old\r\n"
                              L"LinkExe1=editor.exe\r\n";
    ASSERT_TRUE(WriteFileBytes(ini, storetest::Utf16LeBytes(text)));
    const std::vector<unsigned char> before = ReadFileBytes(ini);
    HANDLE reader = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
    CopyTextField(info->ProfileName, L"Work");
    EXPECT_TRUE(WriteProfileInfo(1, *info));
    EXPECT_EQ(storetest::ReadThroughAndClose(reader, before.size() + 64), before)
        << "the reader's file is the old one, whole";
    std::wstring expected = text;
    expected.replace(expected.find(L"=Old"), 4, L"=Work");
    EXPECT_EQ(ReadUtf16File(ini), expected);
    EXPECT_EQ(FolderEntries(Path(L"Profiles")), std::vector<std::wstring>{L"Work.ini"});
}

TEST_F(ConfigTest, DescriptorWithoutProfilesFolderWritesOnlyConfig) {
    auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
    CopyTextField(info->ProfileName, L"Work");
    info->ProfileID = 99;
    EXPECT_TRUE(WriteProfileInfo(2, *info));
    EXPECT_EQ(Value(L"MyXlistIconInfo2", L"ProfileName"), L"Work");
    EXPECT_EQ(Value(L"MyXlistIconInfo2", L"ProfileID"), L"2") << "the number given, not the field";
    EXPECT_FALSE(FileExists(Path(L"Profiles")));
}

// A name becomes Profiles\<name>.ini and .profile: one that would reach outside
// the Profiles folder is never recorded.
TEST_F(ConfigTest, UnsafeProfileNamesAreRefused) {
    MakeFolder(L"Profiles");
    const wchar_t* names[] = {
        L"..\\..\\evil", L"a/b", L"C:evil",    L"..",  L".",   L"a*b",  L"a?b",      L"a|b",    L"a\"b",
        L"a<b",          L"a>b", L"tab\there", L"CON", L"nul", L"Com1", L"LPT9.txt", L"aux .x", L"",
    };
    for (const wchar_t* name : names) {
        auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
        CopyTextField(info->ProfileName, name);
        EXPECT_FALSE(WriteProfileInfo(1, *info)) << "name: " << testing::PrintToString(std::wstring(name));
    }
    EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), L"<missing>");
    // Nothing reached the folders around Profiles\.
    EXPECT_FALSE(FileExists(Path(L"evil.ini")));
    EXPECT_FALSE(FileExists(AppData() + L"\\evil.ini"));
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Path(L"Profiles\\*.ini").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "no .ini written in Profiles";
    if (h != INVALID_HANDLE_VALUE) FindClose(h);

    // Ordinary names, dots and non-ASCII included, still work.
    const wchar_t* good[] = {L"Profile 1", L"My.Games", L"Game..v2", L"CONSOLE", L"COM10", L"\x65E5\x672C"};
    for (const wchar_t* name : good) {
        auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
        CopyTextField(info->ProfileName, name);
        EXPECT_TRUE(WriteProfileInfo(1, *info)) << testing::PrintToString(std::wstring(name));
        EXPECT_TRUE(FileExists(Path(L"Profiles\\") + name + L".ini"));
    }
}

// A name is recorded only when both of its files fit in a path: a name whose
// .ini fits but whose .profile does not could never be saved.
TEST_F(ConfigTest, ProfileNameTooLongForAPathIsRefused) {
    MakeFolder(L"Profiles");
    const size_t folder = Path(L"Profiles\\").size();
    const struct {
        const char* what;
        size_t length;
        BOOL recorded;
    } cases[] = {
        {"259 characters", 259, FALSE},
        {".profile path of 260, .ini path of 257", 260 - folder - wcslen(L".profile"), FALSE},
        {".profile path of 259", 259 - folder - wcslen(L".profile"), TRUE},
    };
    for (const auto& c : cases) {
        WriteConfigText(L"");
        auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
        std::wstring name(c.length, L'p');
        CopyTextField(info->ProfileName, name.c_str());
        EXPECT_EQ(WriteProfileInfo(1, *info), c.recorded) << c.what;
        EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), c.recorded ? name : L"<missing>") << c.what;
        EXPECT_EQ(FileExists(Path(L"Profiles\\") + name + L".ini"), c.recorded != FALSE) << c.what;
    }
}

// The other program and older files rely on where each key stands: config.ini
// is laid out in the order in which the keys are first written.
TEST_F(ConfigTest, KeysStandInTheOrderTheyAreWritten) {
    MakeFolder(L"Profiles");
    auto settings = storetest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    ReadConfig(*settings);
    settings->Profile = 2;
    settings->Language = 104;
    WriteConfig(*settings);

    std::wstring text = ReadUtf16File(ConfigFilePath());
    std::vector<std::wstring> order = {L"[TotalListNumber]", L"MyXlistNumber=4", L"[ProfileData]", L"Mode_1=0",
                                       L"Mode_2=1",          L"Mode_3=2",        L"Mode_4=3"};
    for (int i = 0; i < 4; ++i) {
        std::wstring n = std::to_wstring(i);
        for (const std::wstring& line : {L"[MyXlistIconInfo" + n + L"]", L"ProfileID=" + n, L"ProfileName=Profile " + n,
                                         std::wstring(L"ProfileIconName="), std::wstring(L"ProfileColor=0")})
            order.push_back(line);
    }
    for (const wchar_t* line : {L"[Setting]", L"Profile=2", L"Language=104", L"UI_Autorun=1"}) order.push_back(line);

    size_t at = 0;
    for (const std::wstring& line : order) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::wstring::npos)
            << testing::PrintToString(line) << " after offset " << at << " in " << testing::PrintToString(text);
        at = found + line.size();
    }
}

// config.ini read as the platform's INI functions read it: the same text
// gives the same values, and what the store writes reads the same through
// them, lines it does not change left as they were.
TEST_F(ConfigTest, TheDocumentReadsAndWritesAsThePlatformsIniFunctions) {
    const std::wstring text =
        L"; a comment\r\nloose=1\r\n[ Setting ]\r\n  Profile  =  \t 3 \t \r\nnoequals\r\nQuoted=\"two\" \r\n"
        L"Single='x\r\nEquals=a=b\r\nEmpty=\r\nHex=0x1f\r\nOctal=0o17\r\nBinary=0b11\r\nUpperHex=0X1f\r\n"
        L"Negative= -5\r\nSignSpace=- 5\r\nWrapped=4294967297\r\nWord=abc\r\n\r\n"
        L"[Setting]\r\nLanguage=104\r\n[other]\r\nname=\x65E5\x672C\r\n";
    WriteConfigText(text);
    const std::wstring path = ConfigFilePath();
    CIniDocument config;
    ASSERT_EQ(ReadConfigDocument(config), STORE_READ);
    const struct {
        const wchar_t* section;
        const wchar_t* key;
    } keys[] = {{L"Setting", L"Profile"},  {L"setting", L"PROFILE"},   {L"Setting", L"Language"},
                {L"Setting", L"noequals"}, {L"Setting", L"Quoted"},    {L"Setting", L"Single"},
                {L"Setting", L"Equals"},   {L"Setting", L"Empty"},     {L"Setting", L"Hex"},
                {L"Setting", L"Octal"},    {L"Setting", L"Binary"},    {L"Setting", L"UpperHex"},
                {L"Setting", L"Negative"}, {L"Setting", L"SignSpace"}, {L"Setting", L"Wrapped"},
                {L"Setting", L"Word"},     {L"Other", L"Name"},        {L"", L"loose"},
                {L"Missing", L"Key"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.section) + L"/" + k.key));
        wchar_t platform[256] = L"";
        GetPrivateProfileStringW(k.section, k.key, L"<d>", platform, 256, path.c_str());
        EXPECT_EQ(config.GetString(k.section, k.key, L"<d>"), platform);
        EXPECT_EQ(config.GetInt(k.section, k.key, 99), (int)GetPrivateProfileIntW(k.section, k.key, 99, path.c_str()));
    }

    // Written whole and read back by the platform, the untouched lines as they were.
    config.SetInt(L"Setting", L"Profile", 2);
    config.SetString(L"setting", L"Added", L"new value");
    config.SetString(L"New Section", L"Key", L"\x00FC ber");
    config.RemoveKey(L"Other", L"Name");
    ASSERT_TRUE(config.Changed());
    const std::string bytes = config.Save();
    ASSERT_TRUE(WriteFileBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end())));
    wchar_t value[64] = L"";
    EXPECT_EQ(GetPrivateProfileIntW(L"Setting", L"Profile", -1, path.c_str()), 2u);
    GetPrivateProfileStringW(L"Setting", L"Added", L"", value, 64, path.c_str());
    EXPECT_STREQ(value, L"new value");
    GetPrivateProfileStringW(L"New Section", L"Key", L"", value, 64, path.c_str());
    EXPECT_STREQ(value, L"\x00FC ber");
    GetPrivateProfileStringW(L"Other", L"Name", L"<gone>", value, 64, path.c_str());
    EXPECT_STREQ(value, L"<gone>");
    const std::wstring saved = ReadUtf16File(path);
    for (const wchar_t* line :
         {L"; a comment\r\n", L"noequals\r\n", L"Quoted=\"two\" \r\n", L"Word=abc\r\nAdded=new value\r\n\r\n[Setting]"})
        EXPECT_NE(saved.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));
}

// A config.ini without a byte-order mark is in the ANSI code page, and stays
// so while that can hold what it says; a name it cannot hold turns it into
// UTF-16, which every reader takes, rather than into question marks.
TEST_F(ConfigTest, AnAnsiConfigKeepsItsEncodingUnlessItCannotHoldAName) {
    ASSERT_TRUE(WriteFileBytes(ConfigFilePath(), storetest::AsciiBytes("[Setting]\r\nProfile=1\r\n")));
    ASSERT_TRUE(WriteConfigLanguage(104));
    std::vector<unsigned char> bytes = ReadFileBytes(ConfigFilePath());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], '[');
    EXPECT_EQ(Value(L"Setting", L"Language"), L"104");
    auto info = storetest::Zeroed<tagPROFILE_ICONINFO>();
    CopyTextField(info->ProfileName, L"\x65E5\x672C");
    ASSERT_TRUE(WriteProfileInfo(1, *info));
    bytes = ReadFileBytes(ConfigFilePath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), L"\x65E5\x672C");
    EXPECT_EQ(Value(L"Setting", L"Profile"), L"1");
}

// Work saved and not yet on the keyboard, part by part: each part is cleared
// only by the send of the request it names, and only where that send covered
// it; a part no request carries stays.
TEST_F(ConfigTest, NotSentPartsGoOnlyWithTheSendOfTheirOwnRequest) {
    const int keysRequest = 0x20004, lightingRequest = 0x20005;
    NotSentWork marked;
    marked.keys = marked.reset = keysRequest;
    marked.lighting = lightingRequest;
    NotSentWork before;
    ASSERT_TRUE(ChangeNotSent(
        1, [&](NotSentWork& work) { work = marked; }, &before));
    EXPECT_EQ(before, NotSentWork());
    EXPECT_EQ(ReadNotSent(1), marked);
    EXPECT_FALSE(ReadNotSent(2).Any()) << "one slot's mark is not another's";

    SentParts all;
    all.lighting = all.keys = all.reset = true;
    SentParts lightingOnly;
    lightingOnly.lighting = true;
    NotSentWork lightingLeft;
    lightingLeft.lighting = lightingRequest;
    const struct {
        const char* what;
        int request;
        SentParts sent;
        NotSentWork left;
    } sends[] = {
        {"another request's send", 0x20003, all, marked},
        {"the key request's lighting upload", keysRequest, lightingOnly, marked},
        {"the key request's upload", keysRequest, all, lightingLeft},
        {"the lighting request's upload", lightingRequest, lightingOnly, NotSentWork()},
    };
    for (const auto& send : sends) {
        SCOPED_TRACE(send.what);
        ASSERT_TRUE(ClearNotSent(1, send.request, send.sent));
        EXPECT_EQ(ReadNotSent(1), send.left);
    }
    EXPECT_EQ(Value(L"NotSent", L"Slot_1"), L"<missing>") << "a slot with nothing unsent keeps no key";

    NotSentWork uncarried;
    uncarried.lighting = 7;
    uncarried.keys = NotSentWork::UNCARRIED;
    ASSERT_TRUE(WriteNotSent(1, uncarried));
    ASSERT_TRUE(ClearNotSent(1, 7, all));
    EXPECT_EQ(ReadNotSent(1).keys, NotSentWork::UNCARRIED) << "keys saved with no request to carry them were cleared";
    EXPECT_EQ(ReadNotSent(1).lighting, 0);
}

// Another program beside the test: tests/store_profile/config_neighbour.cpp.
class Neighbour {
public:
    explicit Neighbour(const std::wstring& arguments)
        : m_stopName(L"OrvekConfigNeighbour" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                     std::to_wstring(++s_count)),
          m_stop(CreateEventW(nullptr, TRUE, FALSE, m_stopName.c_str())) {
        m_started = m_process.Start(OwnFolder() + L"config_neighbour.exe", arguments + L" " + m_stopName);
    }
    ~Neighbour() {
        Stop();
        CloseHandle(m_stop);
    }
    bool Started() const { return m_started; }
    bool Stop() {
        SetEvent(m_stop);
        return m_process.Wait(10000) == 0;
    }

private:
    static int s_count;
    std::wstring m_stopName;
    HANDLE m_stop;
    ChildProcess m_process;
    bool m_started = false;
};
int Neighbour::s_count = 0;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

const wchar_t kRenamedConfig[] =
    L"[Setting]\r\nProfile=1\r\nLanguage=104\r\nUI_Autorun=0\r\n[TotalListNumber]\r\nMyXlistNumber=4\r\n"
    L"[ProfileData]\r\nMode_1=0\r\nMode_2=1\r\nMode_3=3\r\nMode_4=2\r\n"
    L"[MyXlistIconInfo0]\r\nProfileID=0\r\nProfileName=Profile 0\r\n"
    L"[MyXlistIconInfo1]\r\nProfileID=1\r\nProfileName=Gaming\r\n"
    L"[MyXlistIconInfo2]\r\nProfileID=2\r\nProfileName=Two\r\n"
    L"[MyXlistIconInfo3]\r\nProfileID=3\r\nProfileName=Three\r\n";

// A program holds config.ini with no sharing now and then, as backup and sync
// tools do: each read gives what the file holds, or tells that it could not
// be read, never defaults; and no write puts defaults back into it (slot 1
// renamed "Gaming", slots 2 and 3 on each other's descriptors).
TEST_F(ConfigTest, AProgramHoldingItNowAndThenMeetsNoDefaults) {
    MakeFolder(L"Profiles");
    const struct { DWORD held, free; } timings[] = {{10, 40}, {4, 4}};
    for (const auto& timing : timings) {
        SCOPED_TRACE(testing::Message() << timing.held << " ms held, " << timing.free << " ms free");
        WriteConfigText(kRenamedConfig);
        Neighbour holder(FormatText(L"hold %s %lu %lu", Quoted(ConfigFilePath()).c_str(), timing.held, timing.free));
        ASSERT_TRUE(holder.Started());
        int read = 0;
        for (int i = 0; i < 40; ++i) {
            auto settings = storetest::Zeroed<tagSETTING_INFO>();
            InitSettings(*settings);
            if (ReadConfigFile(*settings)) {
                ++read;
                EXPECT_EQ(settings->Profile, 1);
                EXPECT_EQ(settings->Language, 104);
                EXPECT_EQ(settings->UI_Autorun, 0);
                EXPECT_STREQ(settings->ProfileInfo[1].ProfileName, L"Gaming");
                EXPECT_STREQ(settings->ProfileInfo[2].ProfileName, L"Three");
                EXPECT_STREQ(settings->ProfileInfo[3].ProfileName, L"Two");
            }
            WriteDeviceState(L"15", i % 2);
        }
        ASSERT_TRUE(holder.Stop());
        EXPECT_GT(read, 0);
        EXPECT_EQ(Value(L"ProfileData", L"Mode_3"), L"3");
        EXPECT_EQ(Value(L"ProfileData", L"Mode_4"), L"2");
        EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), L"Gaming");
        EXPECT_EQ(Value(L"Setting", L"Language"), L"104");
        EXPECT_EQ(Value(L"Setting", L"UI_Autorun"), L"0");
    }
}

// A program reading config.ini over and over while the store writes it never
// meets it missing, empty, or without a value it holds.
TEST_F(ConfigTest, AReaderNeverMeetsItEmptyOrWithoutItsValues) {
    WriteConfigText(kRenamedConfig);
    const std::wstring result = ScratchFolder(L"reader") + L"result.txt";
    Neighbour reader(FormatText(L"read %s %s", Quoted(ConfigFilePath()).c_str(), Quoted(result).c_str()));
    ASSERT_TRUE(reader.Started());
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(WriteConfigProfile(i % 4));
        ASSERT_TRUE(WriteConfigLanguage(i % 2 ? 104 : 105));
    }
    ASSERT_TRUE(reader.Stop());
    const std::vector<unsigned char> bytes = ReadFileBytes(result);
    long reads = -1, empty = -1, defaults = -1;
    ASSERT_EQ(sscanf(std::string(bytes.begin(), bytes.end()).c_str(), "%ld %ld %ld", &reads, &empty, &defaults), 3);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(empty, 0) << "of " << reads << " reads";
    EXPECT_EQ(defaults, 0) << "of " << reads << " reads";
}
}  // namespace
