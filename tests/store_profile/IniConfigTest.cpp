// The data folder, the INI helper and config.ini with its profile descriptors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "IniFile.h"
#include "StoreTestUtil.h"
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
    ini.WriteInt(L"S", L"K", 1);
    EXPECT_FALSE(FileExists(Path(L"Missing")));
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
        {1, L"Games", L"g.ico", -5},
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
    auto settings = ReadFrom(L"[TotalListNumber]\r\nMyXlistNumber=3\r\n[ProfileData]\r\nMode_1=2\r\n"
                             L"[MyXlistIconInfo2]\r\nProfileName=Two\r\n");
    EXPECT_EQ(Value(L"TotalListNumber", L"MyXlistNumber"), L"4");
    EXPECT_STREQ(settings->ProfileInfo[0].ProfileName, L"Two");
    EXPECT_EQ(Value(L"ProfileData", L"Mode_2"), L"1");
    // Slot 2 had no key: it gets section 2, which slot 0 maps to as well.
    EXPECT_EQ(Value(L"ProfileData", L"Mode_3"), L"2");
    EXPECT_STREQ(settings->ProfileInfo[2].ProfileName, L"Two");
    EXPECT_EQ(Value(L"MyXlistIconInfo2", L"ProfileName"), L"Two");
    EXPECT_EQ(Value(L"MyXlistIconInfo1", L"ProfileName"), L"Profile 1") << "a missing section is made";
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

}  // namespace
