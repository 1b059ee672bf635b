// Saves of the store's files that keep the file the user has: across a crash
// in the middle of a save, through symbolic links that lead nowhere, with the
// file's Unix mode under Wine, and with the files of other saves and programs
// left where they belong.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "HostFileMode.h"
#include "KillAtRename.h"
#include "OpenCount.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "StoreHelper.h"
#include "StoreTestUtil.h"
#include "SymbolicLink.h"
#include "UnixMode.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace storetest;

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// An element of the user's own in a profile file, which the store does not know.
const wchar_t kUsersElement[] = L"<Mine>kept</Mine>";

std::string Octal(int mode) {
    char text[16] = "";
    snprintf(text, sizeof(text), "%o", unsigned(mode));
    return text;
}

class StoreSaveTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        MakeFolder(L"Profiles");
        MakeFolder(L"Macros");
    }
    std::wstring ProfilePath(const wchar_t* name) const { return Path(L"Profiles\\") + name + L".profile"; }
    // The profile with that effect, holding an element of the user's own.
    void WriteUsersProfile(const wchar_t* name, int effect) const {
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *data);
        data->Lighting.byLightEffect = BYTE(effect);
        ASSERT_TRUE(WriteProfileFile(*data, name, nullptr));
        std::wstring text = ReadUtf16File(ProfilePath(name));
        const size_t root = text.find(L"<root>\r\n");
        ASSERT_NE(root, std::wstring::npos);
        text.insert(root + 8, Line(kUsersElement));
        ASSERT_TRUE(WriteFileBytes(ProfilePath(name), Utf16LeBytes(text)));
    }
    int ReadEffect(const wchar_t* name, StoreReadResult expected = STORE_READ) const {
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *data);
        EXPECT_EQ(ReadProfileFileRetrying(name, nullptr, *data), expected);
        return data->Lighting.byLightEffect;
    }
};

// Profile 1 holds effect 3 and an element of the user's own. Another program
// saves effect 9 while it holds the file open, in the two moves of a save
// that cannot rename over the file in one step (the old file aside, then the
// new one in), and is killed at one of those moves. Killed between them, no file had the name: the next read took it
// for a slot without a file, and the next save wrote the reset record there. Now the next read finds the newest whole
// version under the name, and the next save (as Linkward's after a keyboard change) keeps the user's element and leaves
// none of the killed save's files behind.
TEST_F(StoreSaveTest, ASaveKilledInTheMiddleLosesNothing) {
    const std::wstring path = ProfilePath(L"Profile 1");
    auto endsWith = [](const std::wstring& text, const std::wstring& tail) {
        return text.size() >= tail.size() && _wcsicmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
    };
    struct {
        const char* name;
        std::function<bool(const std::wstring& newName)> killedAt;
        bool nameGone;    // no file had the name when it was killed
        int effectFound;  // what the next read finds
    } const cases[] = {
        // The new file about to be moved in, with the old one moved aside.
        {"killed between the two moves",
         [&](const std::wstring& newName) { return endsWith(newName, L"\\Profile 1.profile") && !FileExists(path); },
         true, 9},
        {"killed before the first move", [&](const std::wstring& newName) { return endsWith(newName, L".bak"); }, false,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteUsersProfile(L"Profile 1", 3));
        ASSERT_TRUE(RunAndKillAtRename(storehelper::Path(), L"save-held \"Profile 1\" 9", c.killedAt, 60000));
        ASSERT_EQ(FileExists(ProfilePath(L"Profile 1")), !c.nameGone) << "the moment of the crash";

        EXPECT_EQ(ReadEffect(L"Profile 1"), c.effectFound);
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *data);
        ASSERT_EQ(ReadProfileFileRetrying(L"Profile 1", nullptr, *data), STORE_READ);
        data->Lighting.byLightBright = 4;
        ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
        EXPECT_NE(ReadUtf16File(ProfilePath(L"Profile 1")).find(kUsersElement), std::wstring::npos);
        EXPECT_EQ(ReadEffect(L"Profile 1"), c.effectFound);
        EXPECT_EQ(FolderEntries(Path(L"Profiles")), std::vector<std::wstring>{L"Profile 1.profile"});
    }
}

// Profile 1 and Profile 2 are kept as links to files in another folder of the
// user's. Another program saves effect 9 over each, while it holds the file
// open, in the two moves of a save that cannot rename over it in one step,
// and is killed at one of those moves. The new version, the old one and the
// save's note used to lie beside the link's target, where no recovery looked:
// killed between the moves, the link led nowhere for good and every later
// read and save of the profile was refused. Now the next read through the
// link finds the newest whole version, and the next save keeps the user's
// element and leaves none of the killed save's files in either folder.
TEST_F(StoreSaveTest, ASaveThroughALinkKilledInTheMiddleIsFinished) {
    MakeFolder(L"Elsewhere");
    const std::wstring elsewhere = Path(L"Elsewhere\\");
    auto endsWith = [](const std::wstring& text, const std::wstring& tail) {
        return text.size() >= tail.size() && _wcsicmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
    };
    struct {
        const wchar_t* name;
        std::function<bool(const std::wstring& newName, const std::wstring& target)> killedAt;
        bool nameGone;    // the link led nowhere when it was killed
        int effectFound;  // what the next read finds
    } const cases[] = {
        {L"Profile 1",
         [&](const std::wstring& newName, const std::wstring& target) {
             return endsWith(newName, L"\\Elsewhere\\Profile 1.profile") && !FileExists(target);
         },
         true, 9},
        {L"Profile 2", [&](const std::wstring& newName, const std::wstring&) { return endsWith(newName, L".bak"); },
         false, 3},
    };
    std::vector<std::wstring> links, targets;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const std::wstring file = std::wstring(c.name) + L".profile", target = elsewhere + file;
        ASSERT_TRUE(WriteFileBytes(target, Utf16LeBytes(L"<root/>")));
        ASSERT_TRUE(MakeSymbolicLink(ProfilePath(c.name), L"..\\Elsewhere\\" + file));
        ASSERT_NO_FATAL_FAILURE(WriteUsersProfile(c.name, 3));
        const std::wstring arguments = L"save-held \"" + std::wstring(c.name) + L"\" 9";
        ASSERT_TRUE(RunAndKillAtRename(
            storehelper::Path(), arguments, [&](const std::wstring& newName) { return c.killedAt(newName, target); },
            60000));
        ASSERT_EQ(FileExists(target), !c.nameGone) << "the moment of the crash";

        EXPECT_EQ(ReadEffect(c.name), c.effectFound);
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *data);
        ASSERT_EQ(ReadProfileFileRetrying(c.name, nullptr, *data), STORE_READ);
        data->Lighting.byLightBright = 4;
        ASSERT_TRUE(WriteProfileFile(*data, c.name, nullptr));
        EXPECT_NE(ReadUtf16File(target).find(kUsersElement), std::wstring::npos);
        EXPECT_EQ(ReadEffect(c.name), c.effectFound);
        EXPECT_TRUE(SameFile(ProfilePath(c.name), target)) << "the link still leads to the file";
        links.push_back(file);
        targets.push_back(file);
        EXPECT_EQ(FolderEntries(Path(L"Profiles")), links);
        EXPECT_EQ(FolderEntries(elsewhere), targets);
    }
}

// The files a hand-made pair of cut-off saves of Profile 1 left: one moved
// its new version in and was cut off before it cleared its note and the old
// version (effect 3); the next, on that version (effect 5), was cut off
// between its moves, with its new version (effect 9) not yet in place. The
// recovery used to finish the first note it found: in one order of their
// names it put the oldest version back, and the next save removed the newest
// as a leftover. Whatever the order, the newest whole version is now put
// back, and nothing of either save stays.
TEST_F(StoreSaveTest, TwoNotesOfOneFileGiveBackItsNewestVersion) {
    // Made before any note is there: a save would finish the notes.
    std::vector<unsigned char> versions[10];
    for (int effect : {3, 5, 9}) {
        ASSERT_NO_FATAL_FAILURE(WriteUsersProfile(L"Version", effect));
        versions[effect] = ReadFileBytes(ProfilePath(L"Version"));
        ASSERT_TRUE(DeleteFileW(ProfilePath(L"Version").c_str()));
    }
    auto writtenAt = [](const std::wstring& path, ULONGLONG time) {
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const FILETIME stamp{DWORD(time), DWORD(time >> 32)};
        const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &stamp);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return set;
    };
    const ULONGLONG hour = 36000000000ull, noon = 0x01D0000000000000ull;
    struct {
        const char* name;
        const wchar_t *first, *second;  // the digits of the first save's files and of the second's
    } const cases[] = {
        {"the older note's name first", L"000001", L"000002"},
        {"the newer note's name first", L"000002", L"000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring profiles = Path(L"Profiles\\"), first = profiles + L"~orvek" + c.first,
                           second = profiles + L"~orvek" + c.second;
        auto note = [](const std::wstring& replacement) {
            return Utf16LeBytes(L"Profile 1.profile\n" + replacement + L"\n", false);
        };
        ASSERT_TRUE(WriteFileBytes(first + L".bak", versions[3]));
        ASSERT_TRUE(WriteFileBytes(first + L".rep", note(std::wstring(L"~orvek") + c.first + L".tmp")));
        ASSERT_TRUE(WriteFileBytes(second + L".bak", versions[5]));
        ASSERT_TRUE(WriteFileBytes(second + L".tmp", versions[9]));
        ASSERT_TRUE(WriteFileBytes(second + L".rep", note(std::wstring(L"~orvek") + c.second + L".tmp")));
        ASSERT_TRUE(writtenAt(first + L".bak", noon));
        ASSERT_TRUE(writtenAt(second + L".bak", noon + hour));
        ASSERT_TRUE(writtenAt(second + L".tmp", noon + 2 * hour));

        EXPECT_EQ(ReadEffect(L"Profile 1"), 9);
        auto data = Zeroed<tagPROFILE_DATA>();
        ResetProfileData(1, *data);
        ASSERT_EQ(ReadProfileFileRetrying(L"Profile 1", nullptr, *data), STORE_READ);
        data->Lighting.byLightBright = 4;
        ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
        EXPECT_EQ(ReadEffect(L"Profile 1"), 9);
        EXPECT_NE(ReadUtf16File(ProfilePath(L"Profile 1")).find(kUsersElement), std::wstring::npos);
        EXPECT_EQ(FolderEntries(profiles), std::vector<std::wstring>{L"Profile 1.profile"});
        ASSERT_TRUE(DeleteFileW(ProfilePath(L"Profile 1").c_str()));
    }
}

// A profile or macro kept as a symbolic link whose target is gone (deleted, or
// its folder with it) is a file that could not be read, never a slot without
// a file: a save there used to put a plain file holding the reset record in
// the link's place. Now the read fails and the save is refused; the link stays.
TEST_F(StoreSaveTest, ALinkThatLeadsNowhereIsNeitherMissingNorWrittenOver) {
    struct {
        const char* name;
        std::wstring link, target;  // the target relative to the link's folder
        bool folderGoes;
        std::function<StoreReadResult()> read;
        std::function<BOOL()> save;
    } const cases[] = {
        {"profile whose target was deleted", L"Profiles\\Profile 1.profile", L"..\\Elsewhere\\Profile 1.profile", false,
         [] {
             auto data = Zeroed<tagPROFILE_DATA>();
             return ReadProfileFileRetrying(L"Profile 1", nullptr, *data);
         },
         [] {
             auto data = Zeroed<tagPROFILE_DATA>();
             return WriteProfileFile(*data, L"Profile 1", nullptr);
         }},
        {"profile whose target's folder is gone", L"Profiles\\Profile 2.profile",
         L"..\\Elsewhere\\Gone\\Profile 2.profile", true,
         [] {
             auto data = Zeroed<tagPROFILE_DATA>();
             return ReadProfileFileRetrying(L"Profile 2", nullptr, *data);
         },
         [] {
             auto data = Zeroed<tagPROFILE_DATA>();
             return WriteProfileFile(*data, L"Profile 2", nullptr);
         }},
        {"macro whose target was deleted", L"Macros\\Macro 1.macro", L"..\\Elsewhere\\Macro 1.macro", false,
         [] {
             auto macro = Zeroed<tagMACRO_INFO>();
             return ReadMacroFileRetrying(*macro, L"Macro 1");
         },
         [] {
             auto macro = Zeroed<tagMACRO_INFO>();
             return WriteMacroFile(*macro, L"Macro 1");
         }},
    };
    const std::vector<unsigned char> bytes = AsciiBytes("<root><Setting/></root>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring link = Path(c.link), target = link.substr(0, link.find_last_of(L'\\') + 1) + c.target;
        const std::wstring targetFolder = target.substr(0, target.find_last_of(L'\\'));
        MakeFolder(L"Elsewhere");
        CreateDirectoryW(targetFolder.c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(target, bytes));
        ASSERT_TRUE(MakeSymbolicLink(link, c.target));
        ASSERT_TRUE(DeleteFileW(target.c_str()));
        if (c.folderGoes) {
            ASSERT_TRUE(RemoveDirectoryW(targetFolder.c_str()));
        }

        EXPECT_EQ(c.read(), STORE_UNREADABLE);
        EXPECT_FALSE(c.save());
        // The target back where the link leads: the link is still there, and leads to it.
        CreateDirectoryW(targetFolder.c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(target, bytes));
        EXPECT_TRUE(SameFile(link, target));
        EXPECT_EQ(ReadFileBytes(target), bytes);
    }
}

// Under Wine every file is a Unix file: a save keeps its mode, also through the
// replace of a file a reader holds. Copying the file's rights used to make
// private profiles group-writable and executable (644 became 775, 600 and 640
// became 770).
TEST_F(StoreSaveTest, ASaveKeepsTheFilesUnixMode) {
    if (!UnderWine()) GTEST_SKIP() << "a Unix mode is Wine's";
    struct {
        int mode;
        bool held;
    } const cases[] = {{0600, false}, {0640, false}, {0644, false}, {0640, true}};
    auto data = Zeroed<tagPROFILE_DATA>();
    const std::wstring path = ProfilePath(L"Profile 1");
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(Octal(c.mode) + (c.held ? " held" : ""));
        ASSERT_TRUE(SetHostFileMode(path, c.mode));
        {
            std::unique_ptr<HeldFile> reader(c.held ? new HeldFile(path, kShareAll) : nullptr);
            if (reader) {
                ASSERT_TRUE(reader->Open());
            }
            data->Lighting.byLightEffect++;
            ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
        }
        EXPECT_EQ(Octal(HostFileMode(path)), Octal(c.mode));
    }
}

// Under Wine a save's new file used to be written whole under the mode Wine
// gives a new file (0644 here) and flushed, then given the old file's rights
// (0770 for a moment) and only then its mode: a watcher on the host saw the
// new content of a private (0600) profile open to everyone, in nearly every
// save. The new file now has its mode before its first byte, and a mode it
// cannot be given fails the save (told, the old file kept).
TEST_F(StoreSaveTest, ASavesNewFileNeverHoldsContentUnderAWiderMode) {
    if (!UnderWine()) GTEST_SKIP() << "a Unix mode is Wine's";
    const std::wstring path = ProfilePath(L"Profile 1");
    auto data = Zeroed<tagPROFILE_DATA>();
    // Long enough to take a while to write and flush.
    for (tagKEY_SETTING& key : data->ButtonSet)
        wcscpy(key.launch, (L"C:\\" + std::wstring(400, L'p') + L".exe").c_str());
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    ASSERT_TRUE(SetHostFileMode(path, 0600));
    struct Watch {
        std::wstring folder;
        volatile LONG stop = 0;
        int withContent = 0;
        std::vector<std::string> exposed;
    } watch{Path(L"Profiles\\")};
    HANDLE watcher = CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            Watch& w = *static_cast<Watch*>(context);
            while (!w.stop) {
                for (const HostFileStatus& file : HostFolderFiles(w.folder)) {
                    if (file.name.compare(0, 6, "~orvek") != 0 || file.size == 0) continue;
                    ++w.withContent;
                    if (file.mode & ~0600)
                        w.exposed.push_back(file.name + " " + Octal(file.mode) + ", " + std::to_string(file.size) +
                                            " bytes");
                }
            }
            return 0;
        },
        &watch, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    const int saves = 30;
    for (int n = 0; n < saves; ++n) {
        data->Lighting.byLightEffect = BYTE(n % 20);
        EXPECT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr)) << "save " << n;
    }
    watch.stop = 1;
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    EXPECT_GT(watch.withContent, 0) << "the watcher saw no save's new file with its content";
    EXPECT_TRUE(watch.exposed.empty()) << watch.exposed.size() << " looks found content under a wider mode, the first: "
                                       << watch.exposed.front();
    EXPECT_EQ(Octal(HostFileMode(path)), Octal(0600));
}

// The host's kernel is asked only where its calls are known to work. The
// 32-bit build used int $0x80 wherever it ran under Wine on Linux: under a
// 64-bit Wine (WoW64) on a kernel without 32-bit emulation, as on this
// machine, that instruction kills the program at its first save of a file it
// replaces. It now makes a call only as a 32-bit host process, whose own
// calls those are, and otherwise none.
TEST(HostCalls, AreMadeOnlyWhereTheyAreKnownToWork) {
    struct {
        const char* where;
        bool wine;
        const char* system;
        int bits;
        bool wow64;
        HostCalls calls;
    } const cases[] = {
        {"64-bit, Wine on Linux", true, "Linux", 64, false, HOST_CALLS_LINUX_X86_64},
        {"32-bit, WoW64 Wine on Linux", true, "Linux", 32, true, HOST_CALLS_NONE},
        {"32-bit, 32-bit Wine on Linux", true, "Linux", 32, false, HOST_CALLS_LINUX_I386},
        {"64-bit, Wine on another kernel", true, "Darwin", 64, false, HOST_CALLS_NONE},
        {"32-bit, Wine on another kernel", true, "FreeBSD", 32, false, HOST_CALLS_NONE},
        {"64-bit, Wine that names no kernel", true, "", 64, false, HOST_CALLS_NONE},
        {"64-bit Windows", false, "", 64, false, HOST_CALLS_NONE},
        {"32-bit Windows", false, "", 32, true, HOST_CALLS_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        HostFacts facts;
        facts.underWine = c.wine;
        facts.hostSystem = c.system;
        facts.programBits = c.bits;
        facts.wow64 = c.wow64;
        EXPECT_EQ(HostCallsFor(facts), c.calls);
    }
    // This test program, which saves through the host's kernel under Wine.
    const HostFacts here = ThisProgramsHost();
    EXPECT_EQ(here.programBits, 64);
    EXPECT_EQ(HostCallsFor(here),
              UnderWine() && here.hostSystem == "Linux" ? HOST_CALLS_LINUX_X86_64 : HOST_CALLS_NONE);
}

// A reader holds the profile open all along, sharing deletion as the store's
// readers do. The save puts the new version in place in one step, as Windows
// does with such readers: under Wine it used to wait a second, then move the
// old file aside and the new one in, with a moment in which no file had the
// name (met now and then by readers of a busy machine). The reader reads the
// old version whole, the name gives the new one, and nothing else of the save
// is in the folder, also while the reader still holds the old file.
TEST_F(StoreSaveTest, AFileAReaderHoldsSharingDeletionIsReplacedInOneStep) {
    ASSERT_NO_FATAL_FAILURE(WriteUsersProfile(L"Profile 1", 3));
    const std::wstring path = ProfilePath(L"Profile 1");
    const std::vector<unsigned char> old = ReadFileBytes(path);
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    auto data = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(1, *data);
    ASSERT_EQ(ReadProfileFileRetrying(L"Profile 1", nullptr, *data), STORE_READ);
    data->Lighting.byLightEffect = 9;
    EXPECT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    EXPECT_EQ(FolderEntries(Path(L"Profiles")), std::vector<std::wstring>{L"Profile 1.profile"});
    std::vector<unsigned char> held(old.size() + 16);
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(reader, held.data(), DWORD(held.size()), &read, nullptr));
    held.resize(read);
    CloseHandle(reader);
    EXPECT_EQ(held, old) << "the reader's file changed under it";
    EXPECT_EQ(ReadEffect(L"Profile 1"), 9);
}

// A save the host refuses, and whose every move Wine refuses with a false
// cause: into a folder on a read-only mount (Wine says "Access denied", which
// sends the user to the file's rights), and over a file that is itself a
// read-only mount (Wine says "Lock violation", and the save was tried as one
// that a reader holds, for a second, then in two moves). Each now fails at
// once with the host's cause, the file as it was and nothing left beside it.
TEST_F(StoreSaveTest, ASaveOntoAReadOnlyMountIsToldWithItsCause) {
    const std::wstring volume = ReadOnlyVolumeFolder();
    if (volume.empty()) GTEST_SKIP() << "no read-only volume could be mounted on this machine";
    auto data = Zeroed<tagPROFILE_DATA>();
    ResetProfileData(1, *data);
    data->Lighting.byLightEffect = 9;
    for (const wchar_t* folder : {L"read-only\\", L"mounted\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
        const std::wstring path = volume + folder + L"Profile 1.profile";
        const std::vector<unsigned char> before = ReadFileBytes(path);
        ASSERT_FALSE(before.empty());
        const ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(WriteProfileFile(*data, L"Profile 1", (volume + folder).c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_PROTECT)) << "told as: " << GetLastError();
        EXPECT_LT(GetTickCount64() - start, 500u) << "tried as a file a reader holds";
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(FolderEntries(volume + folder), std::vector<std::wstring>{L"Profile 1.profile"});
    }
}

// Every save under Wine used to start the host's shell to give the new file
// the old one's mode, and left a handle and two host descriptors open in the
// saving program each time: Linkward, which saves on every keyboard change
// all day, would run out of them. A few hundred saves, plain ones and over a
// file another program holds, now leave as much open as before them, and the
// mode kept.
TEST_F(StoreSaveTest, SavesLeaveNothingOpen) {
    const std::wstring path = ProfilePath(L"Profile 1");
    auto data = Zeroed<tagPROFILE_DATA>();
    auto save = [&](int n) {
        data->Lighting.byLightEffect = BYTE(n % 20);
        // Now and then a reader holds the file while it is replaced.
        std::unique_ptr<HeldFile> reader(n % 60 == 1 ? new HeldFile(path, kShareAll) : nullptr);
        return WriteProfileFile(*data, L"Profile 1", nullptr);
    };
    // The first saves make what a process keeps for all of them (the lock, Wine's own).
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(save(n));
    if (UnderWine()) {
        ASSERT_TRUE(SetHostFileMode(path, 0640));
    }
    const size_t handles = HandleCount(GetCurrentProcessId()), descriptors = HostDescriptorCount();
    ASSERT_GT(handles, 0u);
    ASSERT_TRUE(!UnderWine() || descriptors > 0) << "the host's descriptors are not listed";
    const int saves = 300;
    for (int n = 0; n < saves; ++n) ASSERT_TRUE(save(n)) << "save " << n;
    EXPECT_LE(HandleCount(GetCurrentProcessId()), handles) << "handles after " << saves << " saves";
    EXPECT_LE(HostDescriptorCount(), descriptors) << "host descriptors after " << saves << " saves";
    if (UnderWine()) {
        EXPECT_EQ(Octal(HostFileMode(path)), Octal(0640));
    }
}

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
