// Key names from the key table and the layout, and key-function texts from
// the language document, each from a small document written by the test and
// handed to the lookups as the settings library hands over its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "KeyFunctions.h"
#include "KeyNames.h"
#include "KeyTextDocuments.h"
#include "LibraryFolder.h"
#include "SkinLookup.h"
#include "TestSupport.h"

namespace {

bool WriteText(const std::wstring& path, const std::string& utf8) {
    return testsupport::WriteFileBytes(path, std::vector<unsigned char>(utf8.begin(), utf8.end()));
}

// Puts table.xml into a scratch folder that becomes the library folder.
std::wstring UseLibraryFolderWithTable(const std::string& keys) {
    std::wstring folder = testsupport::ScratchFolder(L"library");
    wcscpy_s(g_szLibraryFolder, folder.c_str());
    if (!keys.empty())
        WriteText(folder + L"table.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root><KEYTABLE>" + keys + "</KEYTABLE></root>\r\n");
    return folder;
}

const char kFixtureTable[] = "<CODE_0d>Enter</CODE_0d><CODE_41>Letter A</CODE_41><CODE_42>VK:B key</CODE_42>"
                             "<CODE_201>Left Button</CODE_201><CODE_7c>F13</CODE_7c><CODE_a0>Left Shift</CODE_a0>";

// The project's own documents, read from the source tree (drive Z: under Wine).
std::wstring SourceDocument(const wchar_t* name) { return std::wstring(L"Z:" ORVEK_SKIN_DOCUMENTS L"/") + name; }

// The documents the lookups read: the test's own, no process-wide one.
struct KeyTexts : ::testing::Test {
    CXmlDoc table, language;
    void SetUp() override { SetKeyTextDocuments({&table, &language}); }
    void TearDown() override { SetKeyTextDocuments({}); }
};

}  // namespace

TEST_F(KeyTexts, NamesFromTableAndLayout) {
    UseLibraryFolderWithTable(kFixtureTable);
    struct Case {
        int virtualKey;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0x0D, L"Enter"},    {0xA0, L"Left Shift"}, {0x201, L"Left Button"},
        {0x08, L"VK:8"},                                           // fixed set without an entry
        {0x2C, L"VK:2c"},    {0x207, L"VK:207"},    {0x41, L"A"},  // the layout's character wins over the entry
        {0x42, L"VK:B key"},                                       // an entry holding VK: is shown unchanged
        {0x5A, L"Z"},                                              // Caps Lock counts as on
        {0x31, L"1"},        {0x7C, L"F13"},                       // the layout types nothing: the entry
        {0x87, L"87"},                                             // nor is there an entry: the key in hexadecimal
    };
    for (const Case& c : cases) EXPECT_EQ(GetKeyName(c.virtualKey), c.name) << std::hex << "vk " << c.virtualKey;
}

TEST_F(KeyTexts, MissingTableIsLoadedOnceItExists) {
    std::wstring folder = UseLibraryFolderWithTable("");
    EXPECT_EQ(GetKeyName(0x0D), L"VK:d");
    EXPECT_EQ(GetKeyName(0x41), L"A");
    ASSERT_TRUE(
        WriteText(folder + L"table.xml", std::string("<root><KEYTABLE>") + kFixtureTable + "</KEYTABLE></root>"));
    EXPECT_EQ(GetKeyName(0x0D), L"Enter");
    // Loaded once: a changed file is not read again.
    ASSERT_TRUE(WriteText(folder + L"table.xml", "<root><KEYTABLE><CODE_0d>Return</CODE_0d></KEYTABLE></root>"));
    EXPECT_EQ(GetKeyName(0x0D), L"Enter");
}

TEST(KeyNames, MouseButtonsAndAmpersands) {
    struct Case {
        int code;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0xF0, L"LB"}, {0xF1, L"RB"}, {0x1F1, L"RB"}, {0xF2, L"MB"}, {0x10, L""}, {0xF3, L""}, {0, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(MatrixKeyName(c.code), c.name) << std::hex << c.code;
    EXPECT_EQ(DoubleAmpersands(L"&"), L"&&");
    EXPECT_EQ(DoubleAmpersands(L"a&b&"), L"a&&b&&");
    EXPECT_EQ(DoubleAmpersands(L"ab"), L"ab");
}

TEST_F(KeyTexts, KeyTableDocumentNamesEveryFixedKey) {
    ASSERT_TRUE(LoadXmlFile(SourceDocument(L"table.xml").c_str(), table));
    UseLibraryFolderWithTable("");  // the document is already loaded
    const int fixed[][2] = {{0x08, 0x09}, {0x0C, 0x0D},   {0x10, 0x14},   {0x1B, 0x1B},  {0x1D, 0x1D},
                            {0x20, 0x2F}, {0x5B, 0x5D},   {0x60, 0x7B},   {0x90, 0x91},  {0xA0, 0xB7},
                            {0xBA, 0xBB}, {0xBD, 0xBD},   {0xBF, 0xC0},   {0xDB, 0xDB},  {0xDD, 0xDE},
                            {0xFF, 0xFF}, {0x201, 0x201}, {0x204, 0x204}, {0x207, 0x207}};
    for (const auto& range : fixed) {
        for (int vk = range[0]; vk <= range[1]; ++vk) {
            std::wstring name = GetKeyName(vk);
            EXPECT_FALSE(name.empty() || name.find(L"VK:") == 0) << std::hex << "vk " << vk;
        }
    }
}

TEST_F(KeyTexts, FunctionTextsFromTheLanguageDocument) {
    std::wstring path = testsupport::ScratchFolder(L"strings") + L"Strings.xml";
    ASSERT_TRUE(
        WriteText(path, "<root><FUNC_ADVANCE><DEFAULT>Default</DEFAULT><DISABLE>Off</DISABLE><MACRO>Macro mode</MACRO>"
                        "</FUNC_ADVANCE><FUNC_STRING><MACRO>Run macro</MACRO><SINGLE_KEY>Key</SINGLE_KEY>"
                        "<FORWARD>Forward</FORWARD><BACKWRARD>Back</BACKWRARD></FUNC_STRING></root>"));
    ASSERT_TRUE(LoadXmlFile(path.c_str(), language));
    struct Case {
        int code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {KEYCLASS_MACRO, L"Macro mode"},
        {KEYFUNC_MACRO, L"Run macro"},
        {KEYFUNC_SINGLE_KEY, L"Key"},
        {KEYFUNC_SINGLE_KEY_ALT, L"Key"},
        {KEYFUNC_DISABLE, L"Off"},
        {KEYCLASS_DISABLE, L"Off"},
        {0, L"Default"},
        {KEYFUNC_FORWARD, L"Forward"},
        {KEYFUNC_BACKWARD, L"Back"},
        {KEYFUNC_MUTE, L""},  // the document lacks it
        {0x1A6, L""},
        {KEYFUNC_LAUNCH_DIRECT, L""},
        {0x59, L""},
        {0x201, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetKeyFunctionText(c.code), c.text) << std::hex << "code " << c.code;
}

TEST_F(KeyTexts, EnglishDocumentHasAFunctionTextForEveryCode) {
    ASSERT_TRUE(LoadXmlFile(SourceDocument(L"strings-en-keys.xml").c_str(), language));
    for (int code = 0; code <= 0x200; ++code) {
        if (FindKeyFunctionText(code)) {
            EXPECT_FALSE(GetKeyFunctionText(code).empty()) << std::hex << "code " << code;
        }
    }
}

// A program that hands over no documents (Linkward, Shellward) gets names
// from the layout alone and no function texts: no table is loaded behind its back.
TEST(KeyNamesWithoutDocuments, NoTableAndNoTexts) {
    UseLibraryFolderWithTable(kFixtureTable);
    EXPECT_EQ(GetKeyName(0x0D), L"VK:d");
    EXPECT_EQ(GetKeyName(0x201), L"VK:201");
    EXPECT_EQ(GetKeyName(0x41), L"A");
    EXPECT_EQ(GetKeyName(0x87), L"87");
    EXPECT_EQ(GetKeyFunctionText(KEYFUNC_MACRO), L"");
}
