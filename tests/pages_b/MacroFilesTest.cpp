// The macro files behind the editors: the default macro, new, delete and the
// save on OK, each starting from the test's own empty data folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "FilePresence.h"
#include "MacroEvents.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "MessageTexts.h"
#include "PagesTestUtil.h"
#include "ProfileFile.h"
#include "SkinLookup.h"
#include "SymbolicLink.h"
#include "TestSupport.h"
#include "XmlDoc.h"

namespace {

void WriteMacro(const std::wstring& name, int repeat, int eventCount) {
    auto macro = pagestest::Zeroed<tagMACRO_INFO>();
    macro->Repeat = (WORD)repeat;
    for (int i = 0; i < eventCount; ++i) macro->Event[i] = MakeMacroEvent(i % 2 == 0, 10 + i, 0x04);
    ASSERT_TRUE(WriteMacroFile(*macro, name.c_str()));
}

std::unique_ptr<tagMACRO_INFO> ReadMacro(const std::wstring& name) {
    auto macro = pagestest::Zeroed<tagMACRO_INFO>();
    EXPECT_TRUE(ReadMacroFile(*macro, name.c_str())) << std::string(name.begin(), name.end());
    return macro;
}

int IndexOf(const std::wstring& name) {
    for (size_t i = 0; i < g_lstMacroNames.size(); ++i)
        if (g_lstMacroNames[i] == name) return (int)i;
    return -1;
}

// Edited events: 3 events with the code 0x05.
CMacroEvents EditedEvents() {
    CMacroEvents events;
    for (int i = 0; i < 3; ++i) events.m_Events[i] = MakeMacroEvent(i != 1, 100 + i, 0x05);
    events.m_nCount = 3;
    return events;
}

// A rename's keys follow into the profile files that settings names;
// failed gets the one they could not follow into.
MacroKeysFollow KeysFollowIn(const tagSETTING_INFO& settings, std::wstring& failed) {
    return [&settings, &failed](const std::wstring& oldName, const std::wstring& newName) {
        return CarryMacroRename(oldName, newName, settings, {}, &failed);
    };
}

}  // namespace

TEST(MacroFiles, DefaultMacroOnlyWhenThereIsNone) {
    EnsureDefaultMacro();
    ASSERT_EQ(std::vector<std::wstring>{L"Macro 1"}, g_lstMacroNames);
    auto macro = ReadMacro(L"Macro 1");
    EXPECT_EQ(1, macro->Repeat);
    EXPECT_TRUE(IsEndEvent(macro->Event[0]));

    WriteMacro(L"Macro 1", 4, 2);
    EnsureDefaultMacro();
    EXPECT_EQ(4, ReadMacro(L"Macro 1")->Repeat) << "an existing macro is left alone";
    EXPECT_EQ(1u, g_lstMacroNames.size());
}

TEST(MacroFiles, NewMacroTakesTheFirstFreeNumberAndIsSelected) {
    WriteMacro(L"Macro 1", 3, 2);
    WriteMacro(L"macro 2", 3, 2);  // file names compare without case
    RescanMacroNames();
    int selected = 0;
    const std::wstring name = CreateNewMacro(selected);
    EXPECT_EQ(L"Macro 3", name);
    EXPECT_EQ(IndexOf(L"Macro 3"), selected);
    auto macro = ReadMacro(L"Macro 3");
    EXPECT_EQ(1, macro->Repeat);
    EXPECT_TRUE(IsEndEvent(macro->Event[0]));
}

TEST(MacroFiles, DeleteNeedsTwoMacrosAndSelectsTheLast) {
    WriteMacro(L"Only", 2, 1);
    RescanMacroNames();
    int selected = 0;
    EXPECT_FALSE(DeleteSelectedMacro(selected));
    EXPECT_TRUE(testsupport::FileExists(pagestest::MacroPath(L"Only")));

    WriteMacro(L"Second", 2, 1);
    WriteMacro(L"Third", 2, 1);
    RescanMacroNames();
    ASSERT_EQ(3u, g_lstMacroNames.size());
    selected = IndexOf(L"Second");
    EXPECT_TRUE(DeleteSelectedMacro(selected));
    EXPECT_FALSE(testsupport::FileExists(pagestest::MacroPath(L"Second")));
    ASSERT_EQ(2u, g_lstMacroNames.size());
    EXPECT_EQ(1, selected);
    EXPECT_EQ(-1, IndexOf(L"Second"));

    selected = 7;  // outside the list: nothing to delete
    EXPECT_FALSE(DeleteSelectedMacro(selected));
    EXPECT_EQ(2u, g_lstMacroNames.size());
}

TEST(MacroFiles, SaveUnderTheNameBoxOrTheSelectedName) {
    const std::wstring kLongName(60, L'L');
    struct Case {
        const char* what;
        const wchar_t* nameBox;
        const wchar_t* repeat;
        std::wstring savedAs;
        bool oldRemains;
        int savedRepeat;
    };
    const Case cases[] = {
        {"empty name box", L"", L"5", L"Macro 1", true, 5},
        {"same name", L"Macro 1", L"7", L"Macro 1", true, 7},
        {"new name", L"Typing", L"2", L"Typing", false, 2},
        {"spelling of the same file", L"MACRO 1", L"2", L"MACRO 1", true, 2},
        {"repeat below 1", L"", L"0", L"Macro 1", true, 1},
        {"repeat beyond the field", L"", L"70000", L"Macro 1", true, 65534},
        {"repeat not a number", L"", L"", L"Macro 1", true, 1},
        {"name longer than a key holds", kLongName.c_str(), L"2", kLongName.substr(0, 49), false, 2},
    };
    for (const Case& c : cases) {
        // Each case from a fresh Macros folder holding "Macro 1" and "Other".
        for (const std::wstring& name :
             std::vector<std::wstring>{L"Macro 1", L"MACRO 1", L"Typing", L"Other", kLongName.substr(0, 49)})
            DeleteFileW(pagestest::MacroPath(name).c_str());
        WriteMacro(L"Macro 1", 9, 6);
        WriteMacro(L"Other", 9, 6);
        RescanMacroNames();
        CMacroEvents edited = EditedEvents();
        std::wstring savedName;
        EXPECT_TRUE(SaveEditedMacro(IndexOf(L"Macro 1"), c.nameBox, c.repeat, edited.m_Events, &savedName)) << c.what;
        EXPECT_EQ(c.savedAs, savedName) << c.what;

        auto saved = ReadMacro(c.savedAs);
        EXPECT_EQ(c.savedRepeat, saved->Repeat) << c.what;
        EXPECT_EQ(0, memcmp(edited.m_Events, saved->Event, sizeof(saved->Event))) << c.what;
        EXPECT_EQ(c.oldRemains, IndexOf(L"Macro 1") >= 0 || IndexOf(L"MACRO 1") >= 0) << c.what;
        EXPECT_GE(IndexOf(c.savedAs), 0) << c.what << ": the list is rescanned";
        EXPECT_GE(IndexOf(L"Other"), 0) << c.what;
    }
}

// A file made outside with a name longer than a key holds is saved under the
// name its key records hold, so the key finds it.
TEST(MacroFiles, SavingALongNamedMacroKeepsItToTheKeysName) {
    const std::wstring longName(60, L'x');
    WriteMacro(longName, 4, 2);
    RescanMacroNames();
    CMacroEvents edited = EditedEvents();
    std::wstring savedName;
    ASSERT_TRUE(SaveEditedMacro(IndexOf(longName), L"", L"4", edited.m_Events, &savedName));
    EXPECT_EQ(longName.substr(0, 49), savedName);
    EXPECT_EQ(std::vector<std::wstring>{longName.substr(0, 49)}, g_lstMacroNames);
}

// A renamed macro is named by every key that named its file, under any
// spelling, in all four profiles' files and in the page's records; other names stay.
TEST(MacroFiles, RenameIsCarriedIntoEveryKeyRecord) {
    auto settings = pagestest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    CopyTextField(settings->ProfileInfo[2].ProfileName, L"Gaming");
    struct Key {
        int slot;
        int key;
        const wchar_t* name;
        const wchar_t* after;
    };
    const Key keys[] = {
        {0, 43, L"Macro 1", L"Fire"}, {1, 44, L"Macro 1", L"Fire"},      {2, 45, L"Macro 1", L"Fire"},
        {3, 47, L"Macro 1", L"Fire"}, {3, 46, L"Macro 10", L"Macro 10"}, {1, 43, L"macro 1", L"Fire"},
        {2, 0, L"Other", L"Other"},
    };
    ASSERT_TRUE(pagestest::WriteProfileFiles(*settings, [&](int slot, tagPROFILE_DATA& data) {
        for (const Key& k : keys)
            if (k.slot == slot) CopyTextField(data.ButtonSet[k.key].MacroName, k.name);
    }));
    auto current = pagestest::Zeroed<tagPROFILE_DATA>();
    auto saved = pagestest::Zeroed<tagPROFILE_DATA>();
    CopyTextField(current->ButtonSet[10].MacroName, L"Macro 1");
    CopyTextField(saved->ButtonSet[11].MacroName, L"Macro 1");

    EXPECT_TRUE(CarryMacroRename(L"Macro 1", L"Fire", *settings, {current.get(), saved.get()}));

    auto data = pagestest::Zeroed<tagPROFILE_DATA>();
    for (const Key& k : keys) {
        ResetProfileData(k.slot, *data);
        ASSERT_TRUE(ReadProfileFile(settings->ProfileInfo[k.slot].ProfileName, nullptr, *data));
        EXPECT_STREQ(k.after, data->ButtonSet[k.key].MacroName) << "slot " << k.slot << " key " << k.key;
    }
    EXPECT_STREQ(L"Fire", current->ButtonSet[10].MacroName);
    EXPECT_STREQ(L"Fire", saved->ButtonSet[11].MacroName);
}

// A profile that cannot take the new name keeps the old macro file where its
// keys find it: the rename's save is reported, the new file is there too, and
// the keys that could follow do.
TEST(MacroFiles, ARenameAProfileCannotFollowKeepsTheOldFile) {
    auto settings = pagestest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    ASSERT_TRUE(pagestest::WriteProfileFiles(*settings, [](int slot, tagPROFILE_DATA& data) {
        CopyTextField(data.ButtonSet[43 + slot].MacroName, L"Macro 1");
    }));
    const std::wstring stuck = ProfileFilePath(settings->ProfileInfo[2].ProfileName);
    auto unwritable = std::make_unique<testsupport::ReadOnlyFile>(stuck);
    ASSERT_TRUE(unwritable->Ok());
    WriteMacro(L"Macro 1", 9, 6);
    RescanMacroNames();
    std::wstring failed;
    const MacroKeysFollow keysFollow = KeysFollowIn(*settings, failed);
    CMacroEvents edited = EditedEvents();
    std::wstring savedName;
    EXPECT_TRUE(SaveEditedMacro(IndexOf(L"Macro 1"), L"Fire", L"1", edited.m_Events, &savedName, nullptr, keysFollow));
    unwritable.reset();
    EXPECT_EQ(L"Fire", savedName);
    EXPECT_EQ(stuck, failed);
    EXPECT_GE(IndexOf(L"Macro 1"), 0) << "a key still names the old file";
    EXPECT_EQ(0, memcmp(edited.m_Events, ReadMacro(L"Fire")->Event, sizeof(edited.m_Events)));
    auto data = pagestest::Zeroed<tagPROFILE_DATA>();
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        ResetProfileData(slot, *data);
        ASSERT_TRUE(ReadProfileFile(settings->ProfileInfo[slot].ProfileName, nullptr, *data));
        EXPECT_STREQ(slot == 2 ? L"Macro 1" : L"Fire", data->ButtonSet[43 + slot].MacroName) << "slot " << slot;
    }

    // Once every profile follows, the old file goes.
    RescanMacroNames();
    EXPECT_TRUE(SaveEditedMacro(IndexOf(L"Macro 1"), L"Fire", L"1", edited.m_Events, &savedName, nullptr, keysFollow));
    EXPECT_EQ(std::vector<std::wstring>{L"Fire"}, g_lstMacroNames);
}

// Slot 2's profile is kept as a link whose target is gone: Wine shows no file
// there at all, yet the profile may name the macro. The rename used to take it
// for a slot without a file and deleted the old macro file. Now that profile
// is told as one its keys could not follow: the old file stays, the other
// profiles follow, and nothing is written where the link stands.
TEST(MacroFiles, ARenameKeepsTheOldFileForAProfileThatCannotBeSeen) {
    auto settings = pagestest::Zeroed<tagSETTING_INFO>();
    InitSettings(*settings);
    ASSERT_TRUE(pagestest::WriteProfileFiles(*settings, [](int slot, tagPROFILE_DATA& data) {
        CopyTextField(data.ButtonSet[43 + slot].MacroName, L"Macro 1");
    }));
    const std::wstring name = std::wstring(settings->ProfileInfo[2].ProfileName) + L".profile";
    const std::wstring unseen = ProfileFilePath(settings->ProfileInfo[2].ProfileName);
    const std::wstring elsewhere = testsupport::DataFolder() + L"Elsewhere\\";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(MoveFileW(unseen.c_str(), (elsewhere + name).c_str()));
    ASSERT_TRUE(testsupport::MakeSymbolicLink(unseen, L"..\\Elsewhere\\" + name));
    ASSERT_TRUE(DeleteFileW((elsewhere + name).c_str()));
    WriteMacro(L"Macro 1", 9, 6);
    RescanMacroNames();
    std::wstring failed;
    const MacroKeysFollow keysFollow = KeysFollowIn(*settings, failed);
    CMacroEvents edited = EditedEvents();
    EXPECT_TRUE(SaveEditedMacro(IndexOf(L"Macro 1"), L"Fire", L"1", edited.m_Events, nullptr, nullptr, keysFollow));
    EXPECT_EQ(unseen, failed);
    EXPECT_GE(IndexOf(L"Macro 1"), 0) << "the profile that cannot be seen may still name it";
    EXPECT_GE(IndexOf(L"Fire"), 0);
    auto data = pagestest::Zeroed<tagPROFILE_DATA>();
    for (int slot : {0, 1, 3}) {
        ResetProfileData(slot, *data);
        ASSERT_TRUE(ReadProfileFile(settings->ProfileInfo[slot].ProfileName, nullptr, *data));
        EXPECT_STREQ(L"Fire", data->ButtonSet[43 + slot].MacroName) << "slot " << slot;
    }
    EXPECT_EQ(FindFilePresence(unseen), FILE_LINK_BROKEN) << "the link stays as it was";
    EXPECT_TRUE(testsupport::FolderEntries(elsewhere).empty());
}

// A name box text that cannot be a file name must not cost the macro its file;
// the failure names it, with the cause the user is told.
TEST(MacroFiles, UnusableNameKeepsTheOldFile) {
    WriteMacro(L"Macro 1", 9, 6);
    RescanMacroNames();
    for (const wchar_t* name : {L"a\\b", L"x:y", L"..", L"CON", L"Combo?2"}) {
        CMacroEvents edited = EditedEvents();
        MacroSaveFailure failure;
        EXPECT_FALSE(SaveEditedMacro(0, name, L"1", edited.m_Events, nullptr, &failure));
        EXPECT_EQ(failure.macro, name);
        EXPECT_EQ(failure.error, (DWORD)ERROR_INVALID_NAME) << testing::PrintToString(name);
        auto kept = ReadMacro(L"Macro 1");
        EXPECT_EQ(9, kept->Repeat);
        EXPECT_EQ(std::vector<std::wstring>{L"Macro 1"}, g_lstMacroNames);
    }
}

TEST(MacroFiles, SaveWithAnEmptyListOnlyRescans) {
    g_lstMacroNames.clear();
    WriteMacro(L"Outside", 3, 1);  // appeared from outside since the last scan
    CMacroEvents edited = EditedEvents();
    EXPECT_FALSE(SaveEditedMacro(0, L"New", L"1", edited.m_Events));
    EXPECT_FALSE(testsupport::FileExists(pagestest::MacroPath(L"New")));
    EXPECT_EQ(std::vector<std::wstring>{L"Outside"}, g_lstMacroNames);
}

// Folders named like macro files hold no macro: the default macro is a real
// file beside them, under the first name no folder takes, and takes its save.
TEST(MacroFiles, FoldersInMacrosGetARealDefaultMacroBesideThem) {
    const std::wstring macros = testsupport::DataFolder() + L"Macros\\";
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (macros + L"Macro 1.macro").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((macros + L"Zdir.macro").c_str(), nullptr));
    EnsureDefaultMacro();
    ASSERT_EQ(std::vector<std::wstring>{L"Macro 2"}, g_lstMacroNames);
    EXPECT_EQ(1, ReadMacro(L"Macro 2")->Repeat);

    CMacroEvents edited = EditedEvents();
    MacroSaveFailure failure;
    EXPECT_TRUE(SaveEditedMacro(0, L"Macro 2", L"4", edited.m_Events, nullptr, &failure)) << failure.error;
    EXPECT_EQ(4, ReadMacro(L"Macro 2")->Repeat);
    int selected = 0;
    EXPECT_EQ(L"Macro 3", CreateNewMacro(selected));
    EXPECT_EQ(IndexOf(L"Macro 3"), selected);
}

// A data folder too deep for the store's files (243 characters: the default
// profile file would pass 260): the save's failure names the folder and its
// cause, and nothing is made there.
TEST(MacroFiles, ASaveInADataFolderTooDeepForItsFilesNamesTheFolder) {
    std::wstring deep = testsupport::ScratchFolder(L"deep");
    while (deep.size() < 243) {
        deep += std::wstring(std::min<size_t>(243 - deep.size() - 1, 100), L'd') + L"\\";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    ASSERT_EQ(243u, deep.size());
    CXmlDoc english;
    ASSERT_TRUE(LoadXmlFile((testsupport::StageDeviceDir() + L"Strings.xml").c_str(), english));
    SetDataFolder(deep);
    EnsureDefaultMacro();
    EXPECT_TRUE(g_lstMacroNames.empty());
    for (const wchar_t* name : {L"Macro 1", L""}) {
        CMacroEvents edited = EditedEvents();
        MacroSaveFailure failure;
        EXPECT_FALSE(SaveEditedMacro(0, name, L"1", edited.m_Events, nullptr, &failure));
        EXPECT_EQ(failure.error, (DWORD)ERROR_FILENAME_EXCED_RANGE);
        EXPECT_EQ(failure.macro, name) << "a macro without a name is not named";
        const std::wstring told = MacroSaveFailureText(english, failure.macro, failure.path, failure.error);
        EXPECT_NE(told.find(deep), std::wstring::npos) << "the folder is not named";
        EXPECT_NE(told.find(GetXmlValue(english, L"WARN_STRING", L"CAUSE_FOLDER_TOO_DEEP")), std::wstring::npos)
            << "told: " << testing::PrintToString(told);
    }
    EXPECT_TRUE(testsupport::FolderEntries(deep).empty());
    SetDataFolder(testsupport::DataFolder());
}
