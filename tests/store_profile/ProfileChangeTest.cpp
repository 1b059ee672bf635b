// Changes of a profile file: one read, change and write in one hold of the
// data folder's lock, writing only what the change made.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ProfileFile.h"
#include "StoreHelper.h"
#include "StoreLock.h"
#include "StoreTestUtil.h"
#include "SymbolicLink.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace storetest;

namespace {

class ProfileChangeTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        MakeFolder(L"Profiles");
    }
    std::wstring ProfilePath(const wchar_t* name) const { return Path(L"Profiles\\") + name + L".profile"; }
    void WriteProfileText(const wchar_t* name, const std::wstring& text) const {
        ASSERT_TRUE(WriteFileBytes(ProfilePath(name), Utf16LeBytes(text)));
    }
};

// A file as a user or another tool may have left it: key 7 missing, key 3
// launching a path longer than a key record holds, key 5 holding an element
// of its own, an effect out of range. The change, given the file read over
// the reset record and nothing clamped, sets the speed and a macro on key 10:
// those values alone are written, every other byte stays.
TEST_F(ProfileChangeTest, OnlyTheValuesTheChangeMadeAreWritten) {
    const std::wstring longLaunch(600, L'L');
    std::wstring keys;
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        if (i == 7) continue;
        std::wstring fields = KeyFields(0, 0, i == 3 ? longLaunch : L"", L"", 0, 0, 0);
        if (i == 5) fields += L"<Mine>kept</Mine>";
        keys += KeyElement(i, fields);
    }
    const std::wstring lighting = LightingElement(L"<byLightEffect>300</byLightEffect><byLightBright>2</byLightBright>"
                                                  L"<byLightSpeed>1</byLightSpeed>");
    const std::wstring text =
        std::wstring(kDeclaration) + L"<root><ButtonSet>" + keys + L"</ButtonSet>" + lighting + L"<Tail/></root>";
    WriteProfileText(L"Profile 2", text);
    auto reset = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(2, *reset);

    int calls = 0;
    BOOL writeFailed = TRUE;
    const StoreReadResult read = ChangeProfileFile(
        L"Profile 2", 2,
        [&](tagPROFILE_DATA& data, StoreReadResult found) {
            ++calls;
            EXPECT_EQ(found, STORE_READ);
            EXPECT_EQ(data.Lighting.byLightEffect, 300 & 0xFF) << "as read, not clamped";
            EXPECT_EQ(data.Lighting.byLightBright, 2);
            EXPECT_EQ(std::wstring(data.ButtonSet[3].launch), longLaunch.substr(0, LAUNCH_CAPACITY - 1));
            EXPECT_EQ(std::memcmp(&data.ButtonSet[7], &reset->ButtonSet[7], sizeof(tagKEY_SETTING)), 0)
                << "a key the file lacks is the reset record's";
            data.Lighting.byLightSpeed = 3;
            data.ButtonSet[10].bySelFunc = 'V';
            CopyTextField(data.ButtonSet[10].MacroName, L"Fire");
            return true;
        },
        &writeFailed);
    EXPECT_EQ(read, STORE_READ);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(writeFailed);

    std::wstring expected = text;
    auto replace = [&](const std::wstring& from, const std::wstring& to, size_t after = 0) {
        const size_t at = expected.find(from, after);
        ASSERT_NE(at, std::wstring::npos) << testing::PrintToString(from);
        expected.replace(at, from.size(), to);
    };
    replace(L"<byLightSpeed>1</byLightSpeed>", L"<byLightSpeed>3</byLightSpeed>");
    const size_t key10 = expected.find(L"<Button_10>");
    replace(L"<bySelFunc>0</bySelFunc>", L"<bySelFunc>86</bySelFunc>", key10);
    replace(L"<MacroName></MacroName>", L"<MacroName>Fire</MacroName>", key10);
    EXPECT_EQ(ReadUtf16File(ProfilePath(L"Profile 2")), expected);
}

// A slot without a file: the change gets the reset record alone, and its
// record becomes the file, whole, as a save of that record makes it.
TEST_F(ProfileChangeTest, AMissingFileIsMadeOfTheWholeRecord) {
    auto record = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(2, *record);
    record->Lighting.byLightEffect = 5;
    ASSERT_TRUE(WriteProfileFile(*record, L"Saved", nullptr));

    BOOL writeFailed = TRUE;
    const StoreReadResult read = ChangeProfileFile(
        L"Profile 2", 2,
        [&](tagPROFILE_DATA& data, StoreReadResult found) {
            EXPECT_EQ(found, STORE_MISSING);
            data.Lighting.byLightEffect = 5;
            EXPECT_EQ(std::memcmp(&data, record.get(), sizeof(data)), 0) << "the reset record";
            return true;
        },
        &writeFailed);
    EXPECT_EQ(read, STORE_MISSING);
    EXPECT_FALSE(writeFailed);
    EXPECT_EQ(ReadFileBytes(ProfilePath(L"Profile 2")), ReadFileBytes(ProfilePath(L"Saved")));
}

// What is not written: over a file that could not be read (the change is not
// even asked), when the change asks for nothing or changes nothing, and when
// the write fails, which is told.
TEST_F(ProfileChangeTest, NothingIsWrittenOverWhatCouldNotBeReadOrWasNotChanged) {
    const std::wstring profile = std::wstring(kDeclaration) + L"<root><Mine/>" +
                                 LightingElement(L"<byLightEffect>4</byLightEffect>") + L"</root>";
    struct {
        const char* name;
        std::wstring text;  // the file's text; empty: a link that leads nowhere
        std::function<std::shared_ptr<void>(const std::wstring&)> hold;  // what holds the file meanwhile
        std::function<bool(tagPROFILE_DATA&)> change;
        StoreReadResult read;
        BOOL writeFailed;
        DWORD error;  // ERROR_SUCCESS: no error to tell
    } const cases[] = {
        {"held with no sharing", profile, [](const std::wstring& path) { return std::make_shared<HeldFile>(path, 0); },
         [](tagPROFILE_DATA&) { return true; }, STORE_UNREADABLE, FALSE, ERROR_SHARING_VIOLATION},
        {"no document", L"<root><Lighting>", nullptr, [](tagPROFILE_DATA&) { return true; }, STORE_UNREADABLE, FALSE,
         ERROR_FILE_CORRUPT},
        {"a link that leads nowhere", L"", nullptr, [](tagPROFILE_DATA&) { return true; }, STORE_UNREADABLE, FALSE,
         ERROR_CANT_RESOLVE_FILENAME},
        {"the change asks for nothing", profile, nullptr,
         [](tagPROFILE_DATA& data) {
             data.Lighting.byLightEffect = 9;
             return false;
         },
         STORE_READ, FALSE, ERROR_SUCCESS},
        {"the change leaves every value", profile, nullptr,
         [](tagPROFILE_DATA& data) {
             data.Lighting.byLightEffect = 4;
             return true;
         },
         STORE_READ, FALSE, ERROR_SUCCESS},
        {"read-only", profile, [](const std::wstring& path) { return std::make_shared<ReadOnlyFile>(path); },
         [](tagPROFILE_DATA& data) {
             data.Lighting.byLightEffect = 9;
             return true;
         },
         STORE_READ, TRUE, ERROR_ACCESS_DENIED},
    };
    MakeFolder(L"Elsewhere");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = L"Profile " + std::to_wstring(++n), path = ProfilePath(name.c_str());
        if (c.text.empty()) {
            const std::wstring target = Path(L"Elsewhere\\") + name + L".profile";
            ASSERT_TRUE(WriteFileBytes(target, Utf16LeBytes(profile)));
            ASSERT_TRUE(MakeSymbolicLink(path, L"..\\Elsewhere\\" + name + L".profile"));
            ASSERT_TRUE(DeleteFileW(target.c_str()));
        } else {
            ASSERT_NO_FATAL_FAILURE(WriteProfileText(name.c_str(), c.text));
            ASSERT_TRUE(SetOldWriteTime(path));
        }
        const std::vector<unsigned char> before = ReadFileBytes(path);
        int calls = 0;
        BOOL writeFailed = !c.writeFailed;
        StoreReadResult read;
        DWORD error;
        {
            const std::shared_ptr<void> holder = c.hold ? c.hold(path) : nullptr;
            read = ChangeProfileFile(
                name.c_str(), 1,
                [&](tagPROFILE_DATA& data, StoreReadResult) {
                    ++calls;
                    return c.change(data);
                },
                &writeFailed);
            error = GetLastError();
        }
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(calls, c.read == STORE_UNREADABLE ? 0 : 1);
        EXPECT_EQ(writeFailed, c.writeFailed);
        if (c.error != ERROR_SUCCESS) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(ReadFileBytes(path), before);
        if (!c.text.empty()) {
            EXPECT_TRUE(KeepsOldWriteTime(path)) << "written again";
        }
        EXPECT_EQ(FolderEntries(Path(L"Elsewhere")), std::vector<std::wstring>{})
            << "nothing made where the link leads";
    }
}

// While a change is between its read and its write, another program's change
// of the same file (the brightness) waits for the lock, and then reads what
// the first one wrote: both values are in the file. A read and a write in
// holds of their own let the other's save land between them, and the first
// write undid it.
TEST_F(ProfileChangeTest, AnotherProgramsChangeWaitsUntilTheChangeIsWritten) {
    auto record = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(1, *record);
    record->Lighting.byLightEffect = 3;
    record->Lighting.byLightBright = 1;
    ASSERT_TRUE(WriteProfileFile(*record, L"Profile 1", nullptr));
    const std::wstring eventName = L"orvek-test-change-started-" + std::to_wstring(GetCurrentProcessId());
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(started, nullptr);
    ChildProcess other;
    const StoreReadResult read = ChangeProfileFile(L"Profile 1", 1, [&](tagPROFILE_DATA& data, StoreReadResult) {
        EXPECT_TRUE(other.Start(storehelper::Path(), L"change-brightness \"Profile 1\" 4 " + eventName));
        EXPECT_EQ(WaitForSingleObject(started, kProgramStartMs), WAIT_OBJECT_0);
        // Its change cannot end while this one holds the lock: given time to
        // land (but less than its wait for the lock), it has not.
        EXPECT_EQ(other.Wait(STORE_LOCK_WAIT_MS / 2), -1) << "the other program's change ended meanwhile";
        data.Lighting.byLightEffect = 9;
        return true;
    });
    CloseHandle(started);
    EXPECT_EQ(read, STORE_READ);
    EXPECT_EQ(other.Wait(kProgramStartMs), 0) << "the other program's change";
    auto back = Zeroed<tagPROFILE_DATA>();
    ASSERT_EQ(ReadProfileFileRetrying(L"Profile 1", nullptr, *back), STORE_READ);
    EXPECT_EQ(back->Lighting.byLightEffect, 9);
    EXPECT_EQ(back->Lighting.byLightBright, 4);
}

}  // namespace
