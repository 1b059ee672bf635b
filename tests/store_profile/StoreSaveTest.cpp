// Saves of the store's files that keep the file the user has, with the files
// of other saves and programs left where they belong.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "ProfileFile.h"
#include "StoreTestUtil.h"
#include "SymbolicLink.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace storetest;

namespace {

class StoreSaveTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        MakeFolder(L"Profiles");
        MakeFolder(L"Macros");
    }
    std::wstring ProfilePath(const wchar_t* name) const { return Path(L"Profiles\\") + name + L".profile"; }
};

// A save in the store's own folder removes the new files that ended saves left
// there and that no one holds, and takes nothing else for one: not a name the
// store never makes (another capitalisation, other digits or extension), not a
// file another program holds (a save still running), and nothing in a folder of
// the user's that a profile links into: a save there used to delete the user's
// own unheld ~orvek123456.tmp beside the link's target in Documents\synced.
TEST_F(StoreSaveTest, OnlyLeftoversOfTheStoresSavesInItsOwnFoldersGo) {
    const std::vector<unsigned char> bytes = AsciiBytes("left");
    wchar_t documents[MAX_PATH] = L"";
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents), S_OK);
    const std::wstring profiles = Path(L"Profiles\\"), elsewhere = std::wstring(documents) + L"\\synced\\";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    const std::vector<std::wstring> leftovers = {L"~orvek0A1B2C.tmp", L"~orvekFFFFFF.tmp"};
    const std::vector<std::wstring> kept = {L"~ORVEK1A2B3C.TMP",     L"~orvek4d5e6f.tmp", L"~orvek00000.tmp",
                                            L"~orvek0000000.tmp",    L"~DF1A2B.tmp",      L"~orvek0A1B2C.bak",
                                            L"~orvek0A1B2C.tmp.xml", L"~orvekABCDEF.tmp"};
    for (const std::wstring& name : leftovers) ASSERT_TRUE(WriteFileBytes(profiles + name, bytes));
    for (const std::wstring& name : kept) ASSERT_TRUE(WriteFileBytes(profiles + name, bytes));
    for (const std::wstring& name : leftovers) ASSERT_TRUE(WriteFileBytes(elsewhere + name, bytes));
    ASSERT_TRUE(WriteFileBytes(elsewhere + L"Profile 2.profile", AsciiBytes("<root/>")));
    // From Profiles\ of %APPDATA%\Orvek RT-P52 Keyboard\ to the user's Documents.
    ASSERT_TRUE(MakeSymbolicLink(ProfilePath(L"Profile 2"), L"..\\..\\..\\..\\Documents\\synced\\Profile 2.profile"));
    HeldFile running(profiles + L"~orvekABCDEF.tmp", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_TRUE(running.Open());

    auto data = Zeroed<tagPROFILE_DATA>();
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 2", nullptr));
    std::vector<std::wstring> expected = kept;
    expected.push_back(L"Profile 1.profile");
    expected.push_back(L"Profile 2.profile");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(profiles), expected);
    expected = leftovers;
    expected.push_back(L"Profile 2.profile");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(elsewhere), expected) << "the user's files beside the link's target";
}

}  // namespace
