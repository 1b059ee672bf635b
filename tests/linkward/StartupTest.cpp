// Start-up: one instance only, and the first-run files.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <functional>
#include <memory>

#include "ConfigFile.h"
#include "CutOffSave.h"
#include "DataFolder.h"
#include "FilePresence.h"
#include "LinkwardSession.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "SymbolicLink.h"

using namespace linkward;
using testsupport::DataFolder;
using testsupport::FileExists;
using testsupport::ReadFileBytes;

namespace {

int CountWindowsTitled(const wchar_t* title) {
    struct Search {
        const wchar_t* title;
        int count;
    } search{title, 0};
    EnumWindows(
        [](HWND wnd, LPARAM param) -> BOOL {
            auto* s = (Search*)param;
            wchar_t text[128] = {};
            GetWindowTextW(wnd, text, 128);
            if (wcscmp(text, s->title) == 0) ++s->count;
            return TRUE;
        },
        (LPARAM)&search);
    return search.count;
}

const wchar_t* const kProfileNames[] = {L"Profile 0", L"Profile 1", L"Profile 2", L"Profile 3"};

std::wstring ProfileFile(int slot) { return DataFolder() + L"Profiles\\" + kProfileNames[slot] + L".profile"; }
std::wstring ProfileIni(int slot) { return DataFolder() + L"Profiles\\" + kProfileNames[slot] + L".ini"; }

bool StartAndClose(LinkwardSession& session) { return session.Start() && session.Close(); }

}  // namespace

TEST(LinkwardStartup, SecondInstanceEndsAtOnceAndFirstKeepsRunning) {
    LinkwardSession first(L"lw-single");
    ASSERT_TRUE(first.Start());
    HWND window = first.Window();

    testsupport::ChildProcess second;
    ASSERT_TRUE(second.Start(testsupport::StageLinkwardDir() + L"Linkward.exe"));
    EXPECT_NE(second.Wait(10000), -1) << "the second instance must end by itself";

    EXPECT_TRUE(first.Running());
    EXPECT_EQ(first.Window(), window);
    EXPECT_EQ(CountWindowsTitled(L"Orvek RT-P52 Keyboard_Hid"), 1);
    EXPECT_TRUE(first.Close());
}

// Another instance made the name with rights this one does not get, or as
// another kind of object: the mutex cannot be created, and this instance ends
// as a second one does, without a window and without touching the keyboard.
TEST(LinkwardStartup, MutexThatCannotBeCreatedEndsTheInstance) {
    const wchar_t kMutexName[] = L"Orvek RT-P52 Keyboard_Hid_MUTEX";
    SECURITY_ATTRIBUTES denied{sizeof denied, nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;GA;;;WD)", SDDL_REVISION_1,
                                                                     &denied.lpSecurityDescriptor, nullptr));
    const struct {
        const char* what;
        std::function<HANDLE()> hold;
    } holders[] = {
        {"a mutex no one may open", [&] { return CreateMutexW(&denied, FALSE, kMutexName); }},
        {"an event of that name", [&] { return CreateEventW(nullptr, TRUE, FALSE, kMutexName); }},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.what);
        HANDLE held = holder.hold();
        ASSERT_NE(held, nullptr);
        HANDLE probe = CreateMutexW(nullptr, FALSE, kMutexName);
        if (probe) {
            // This system lets the creator's user open it after all: no case here.
            CloseHandle(probe);
            CloseHandle(held);
            continue;
        }

        LinkwardSession session(L"lw-nomutex", SessionOptions{true, true});
        ASSERT_TRUE(session.Launch());
        EXPECT_TRUE(session.WaitFor([&] { return !session.Running(); }, testsupport::kProgramStartMs))
            << "it must end by itself";
        EXPECT_EQ(CountWindowsTitled(L"Orvek RT-P52 Keyboard_Hid"), 0);
        for (const WirebayLine& line : session.WirebayLog()) EXPECT_NE(line.kind, "OPEN") << line.text;
        CloseHandle(held);
    }
    LocalFree(denied.lpSecurityDescriptor);
}

TEST(LinkwardStartup, FreshDataFolderGetsFirstRunFilesAndSecondStartChangesNone) {
    ASSERT_FALSE(FileExists(DataFolder()));
    LinkwardSession session(L"lw-firstrun");
    ASSERT_TRUE(StartAndClose(session));

    EXPECT_TRUE(FileExists(DataFolder() + L"config.ini"));
    EXPECT_TRUE(FileExists(DataFolder() + L"Macros\\"));
    std::vector<std::vector<BYTE>> profiles;
    for (int slot = 0; slot < 4; ++slot) {
        ASSERT_TRUE(FileExists(ProfileFile(slot))) << slot;
        ASSERT_TRUE(FileExists(ProfileIni(slot))) << slot;
        wchar_t name[64] = {};
        GetPrivateProfileStringW(L"GROUP", L"CurrentProfileName", L"", name, 64, ProfileIni(slot).c_str());
        EXPECT_STREQ(name, kProfileNames[slot]);
        profiles.push_back(ReadFileBytes(ProfileFile(slot)));
    }
    // Each slot has its own default lighting: effect 5 in PC mode, 6 in the others.
    std::string pcMode(profiles[0].begin(), profiles[0].end()), slot2(profiles[2].begin(), profiles[2].end());
    EXPECT_NE(pcMode, slot2);

    // Mark a profile as the user's own: a second start must leave every file alone.
    std::vector<BYTE> edited = profiles[2];
    edited.insert(edited.end(), {'\r', 0, '\n', 0});
    ASSERT_TRUE(testsupport::WriteFileBytes(ProfileFile(2), edited));
    profiles[2] = edited;
    std::vector<BYTE> ini0 = ReadFileBytes(ProfileIni(0));

    ASSERT_TRUE(StartAndClose(session));
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(ReadFileBytes(ProfileFile(slot)), profiles[slot]) << slot;
    EXPECT_EQ(ReadFileBytes(ProfileIni(0)), ini0);
}

// A page open while Linkward starts hears that it started, and which slot is
// current: requests it made of an earlier Linkward will not be answered.
TEST(LinkwardStartup, ThePageHearsThatLinkwardStartedAndWhichSlotIsCurrent) {
    LinkwardSession session(L"lw-started");
    ASSERT_TRUE(StartAndClose(session));
    SetCurrentSlot(2);
    FakeWindows windows;
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitFor([&] { return !windows.Messages(L"page", WM_LINKWARD_STARTED).empty(); }, 5000));
    const std::vector<Received> started = windows.Messages(L"page", WM_LINKWARD_STARTED);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].lParam, 2);
    EXPECT_TRUE(session.Close());
}

// The user's profile 1 is hidden for a moment by a save a crash cut off, and
// profile 2 is a link whose target is gone: neither is missing. The first run
// used to look for them without the lock: it wrote defaults over profile 1
// (its write put the file back first), and took the link for no file, so the
// step was never marked done.
TEST(LinkwardStartup, LostMarkerFileRepeatsFirstRunWithoutOverwritingProfiles) {
    LinkwardSession session(L"lw-marker");
    ASSERT_TRUE(StartAndClose(session));
    std::vector<BYTE> userProfile = ReadFileBytes(ProfileFile(1));
    userProfile.insert(userProfile.end(), {'\r', 0, '\n', 0});
    ASSERT_TRUE(testsupport::WriteFileBytes(ProfileFile(1), userProfile));
    ASSERT_TRUE(testsupport::HideAsCutOffSave(ProfileFile(1)));
    const std::wstring gone = DataFolder() + L"Profiles\\Gone.profile";
    ASSERT_TRUE(MoveFileW(ProfileFile(2).c_str(), gone.c_str()));
    ASSERT_TRUE(testsupport::MakeSymbolicLink(ProfileFile(2), L"Gone.profile"));
    ASSERT_TRUE(DeleteFileW(gone.c_str()));

    // The current slot (PC mode) has lost its .ini, one profile file is gone
    // and so is the Macros folder.
    ASSERT_TRUE(DeleteFileW(ProfileIni(0).c_str()));
    ASSERT_TRUE(DeleteFileW(ProfileIni(3).c_str()));
    ASSERT_TRUE(DeleteFileW(ProfileFile(3).c_str()));
    ASSERT_TRUE(RemoveDirectoryW((DataFolder() + L"Macros").c_str()));

    ASSERT_TRUE(StartAndClose(session));
    EXPECT_EQ(ReadFileBytes(ProfileFile(1)), userProfile) << "an existing profile is never overwritten";
    EXPECT_EQ(FindFilePresence(ProfileFile(2)), FILE_LINK_BROKEN) << "nothing was written in the link's place";
    EXPECT_FALSE(FileExists(gone));
    EXPECT_TRUE(FileExists(ProfileFile(3))) << "a missing profile gets its defaults";
    EXPECT_TRUE(FileExists(ProfileIni(0)));
    EXPECT_TRUE(FileExists(ProfileIni(3)));
    EXPECT_TRUE(FileExists(DataFolder() + L"Macros\\"));
}

// A first run that cannot make all its files is not marked done: a Macros
// folder it cannot make (a file stands in its place) leaves no marker, and the
// next start, once the place is free, finishes the step.
TEST(LinkwardStartup, AFirstRunThatCouldNotMakeItsFilesIsTriedAgain) {
    ASSERT_TRUE(CreateDirectoryW(DataFolder().c_str(), nullptr));
    const std::wstring macros = DataFolder() + L"Macros";
    ASSERT_TRUE(testsupport::WriteFileBytes(macros, {'x'}));
    LinkwardSession session(L"lw-halfmade");
    ASSERT_TRUE(StartAndClose(session));
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(FileExists(ProfileIni(slot))) << slot;

    ASSERT_TRUE(DeleteFileW(macros.c_str()));
    ASSERT_TRUE(StartAndClose(session));
    EXPECT_TRUE(FileExists(macros + L"\\"));
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(FileExists(ProfileFile(slot))) << slot;
        EXPECT_TRUE(FileExists(ProfileIni(slot))) << slot;
    }
}

// The test's user name makes the data folder 243 characters long: its
// profile files would pass 260, where the platform's INI functions take no
// path. Linkward makes nothing there rather than a first run it cannot finish.
TEST(LinkwardStartup, ADataFolderTooDeepForItsFilesGetsNoFirstRun) {
    ASSERT_EQ(DataFolder().size(), 243u);
    LinkwardSession session(L"lw-deep");
    ASSERT_TRUE(StartAndClose(session));
    EXPECT_FALSE(FileExists(DataFolder())) << "no folder, config.ini, Profiles or Macros";
}

namespace {

// Slot 1's profile named "Gaming" in config.ini.
void NameSlot1Gaming() {
    EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Profiles\\");
    std::unique_ptr<tagSETTING_INFO> settings(new tagSETTING_INFO{});
    InitSettings(*settings);
    ASSERT_TRUE(ReadConfig(*settings));
    tagPROFILE_ICONINFO gaming = {};
    CopyTextField(gaming.ProfileName, L"Gaming");
    ASSERT_TRUE(WriteProfileInfo(1, gaming));
}

// Slot 1's defaults with lighting effect 5.
std::unique_ptr<tagPROFILE_DATA> ProfileWithEffect5() {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *data, TRUE);
    data->Lighting.byLightEffect = 5;
    return data;
}

// The lighting effect Gaming's file holds.
int GamingEffect() {
    std::unique_ptr<tagPROFILE_DATA> read(new tagPROFILE_DATA{});
    ReadProfileFile(L"Gaming", nullptr, *read);
    return (int)read->Lighting.byLightEffect;
}

}  // namespace

// Linkward starts while another program holds config.ini, which names the
// current slot 1 "Gaming". Until it can read config.ini it saves and sends
// nothing: a lighting change made on the keyboard waits, with no profile file
// made or written under a default name, and an upload is answered as not
// sent. Once config.ini is free the change goes into Gaming's file.
TEST(LinkwardStartup, StartedWhileConfigIsHeldItSavesAndSendsNothingUntilItCanReadIt) {
    ASSERT_NO_FATAL_FAILURE(NameSlot1Gaming());
    ASSERT_TRUE(WriteConfigProfile(1));
    const std::unique_ptr<tagPROFILE_DATA> data = ProfileWithEffect5();
    ASSERT_TRUE(WriteProfileFile(*data, L"Gaming", nullptr));
    const std::vector<std::wstring> files = testsupport::FolderEntries(DataFolder() + L"Profiles\\");
    const std::vector<BYTE> gamingFile = ReadFileBytes(DataFolder() + L"Profiles\\Gaming.profile");

    FakeWindows windows;
    LinkwardSession session(L"lw-heldconfig");
    {
        testsupport::HeldFile held(DataFolder() + L"config.ini", 0);
        ASSERT_TRUE(held.Open());
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(session.Attach({2}));
        ASSERT_TRUE(session.Control("input 2 0D 00 01 01 03 00 00 00"));
        const size_t from = session.WirebayLog().size();
        const PageRequest upload = Request(REQUEST_UPLOAD, 1, 1);
        ASSERT_TRUE(PostRequest(session, upload));
        RequestAnswer answer;
        ASSERT_TRUE(WaitForAnswer(session, windows, upload, answer));
        EXPECT_EQ(answer.outcome, OUTCOME_CONFIG_UNREADABLE);
        EXPECT_TRUE(session.Reports(from).empty());
        EXPECT_EQ(testsupport::FolderEntries(DataFolder() + L"Profiles\\"), files) << "a file made from defaults";
        EXPECT_EQ(ReadFileBytes(DataFolder() + L"Profiles\\Gaming.profile"), gamingFile);
        EXPECT_TRUE(windows.Messages(L"page", WM_LIGHT_EFFECT_CHANGED).empty());
    }
    EXPECT_TRUE(session.WaitFor([&] { return GamingEffect() == 3; }, 5000)) << "the keyboard's change was lost";
    EXPECT_EQ(testsupport::FolderEntries(DataFolder() + L"Profiles\\"), files);
    EXPECT_EQ(ConfigInt(L"Profile"), 1);
    EXPECT_TRUE(session.Close());
}

// Linkward starts while another program holds config.ini, which names the
// current slot 1 "Gaming", and the keyboard changes its lighting: the change
// was made on the slot config.ini records. Once config.ini can be read it goes
// into Gaming's file, also when a profile was chosen on the page meanwhile;
// while config.ini stays held it is given up after a while and told to the
// page, naming no slot. Both used to be dropped without a word.
TEST(LinkwardStartup, AKeyboardChangeMadeBeforeConfigCouldBeReadIsKeptInItsSlotOrTold) {
    ASSERT_NO_FATAL_FAILURE(NameSlot1Gaming());
    const std::unique_ptr<tagPROFILE_DATA> data = ProfileWithEffect5();
    const std::wstring gamingPath = DataFolder() + L"Profiles\\Gaming.profile";
    const struct {
        const char* what;
        bool freed;  // config.ini is let go once a profile was chosen on the page
    } cases[] = {
        {"config.ini let go after a choice on the page", true},
        {"config.ini held for good", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteConfigProfile(1));
        ASSERT_TRUE(WriteProfileFile(*data, L"Gaming", nullptr));
        const std::vector<BYTE> gamingFile = ReadFileBytes(gamingPath);
        FakeWindows windows;
        LinkwardSession session(L"lw-unknownslot");
        auto told = [&] { return windows.Messages(L"page", WM_KEYBOARD_CHANGE_NOT_KEPT); };
        {
            testsupport::HeldFile held(DataFolder() + L"config.ini", 0);
            ASSERT_TRUE(held.Open());
            ASSERT_TRUE(session.Start());
            ASSERT_TRUE(session.Attach({2}));
            ASSERT_TRUE(session.Control("input 2 0D 00 01 01 03 00 00 00"));
            if (c.freed) {
                ASSERT_TRUE(session.Post(WM_PROFILE_SELECTED, 2, 0));
                ASSERT_TRUE(
                    session.WaitFor([&] { return !windows.Messages(L"page", WM_SLOT_UNRECORDED).empty(); }, 5000));
            } else {
                ASSERT_TRUE(session.WaitFor([&] { return !told().empty(); }, 60000)) << "never told";
                EXPECT_EQ(told()[0].wParam, KEYBOARD_CHANGE_SLOT_UNKNOWN);
                EXPECT_EQ(told()[0].lParam, ERROR_SHARING_VIOLATION) << "why config.ini could not be read";
            }
        }
        if (c.freed) {
            EXPECT_TRUE(session.WaitFor([&] { return GamingEffect() == 3; }, 5000)) << "the keyboard's change was lost";
            EXPECT_TRUE(session.WaitFor([] { return ConfigInt(L"Profile") == 2; }, 5000));
            EXPECT_TRUE(told().empty());
        } else {
            EXPECT_EQ(ReadFileBytes(gamingPath), gamingFile);
        }
        EXPECT_TRUE(session.Close());
    }
}

namespace {

// config.ini in UTF-16 with a line of `length` characters at the start of its
// [Setting] section and another at its end.
std::vector<BYTE> ConfigWithHugeLines(size_t length) {
    const std::wstring text = L"[Setting]\r\nFirst=" + std::wstring(length, L'a') +
                              L"\r\nPlug=0\r\nProfile=0\r\nLanguage=101\r\nUI_Autorun=1\r\nLast=" +
                              std::wstring(length, L'b') + L"\r\n";
    std::vector<BYTE> bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back(BYTE(c & 0xFF));
        bytes.push_back(BYTE(c >> 8));
    }
    return bytes;
}

}  // namespace

// A config.ini whose two huge lines make it 2 MB (1 MB each): Linkward opens
// over it, the keyboard switches profile and changes its lighting four times
// each, in a row, and Linkward is closed right after. It ends within 2 s of
// WM_CLOSE, config.ini names the last profile chosen and keeps both lines.
// Every look-up in config.ini used to copy each of its lines: each switch and
// each lighting change, which reads config.ini whole, took about half a second
// here, and the close waited for them all (3.1-3.4 s on a quiet machine).
TEST(LinkwardStartup, AConfigWithHugeLinesIsOpenedSwitchedAndClosedAtOnce) {
    const size_t length = 512 * 1024;
    EnsureDataFolder(DATA_FOLDER_RELATIVE);
    ASSERT_TRUE(testsupport::WriteFileBytes(DataFolder() + L"config.ini", ConfigWithHugeLines(length)));
    LinkwardSession session(L"lw-hugelines");
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.Attach({2}));
    const int slots[] = {1, 3, 0, 2};
    for (int slot : slots) {
        ASSERT_TRUE(session.Control("input 2 0D 03 0" + std::to_string(slot) + " 00 00 00 00 00"));
        ASSERT_TRUE(session.Control("input 2 0D 00 01 01 0" + std::to_string(slot + 4) + " 00 00 00"));
    }
    const ULONGLONG closing = GetTickCount64();
    ASSERT_TRUE(session.Close());
    const ULONGLONG took = GetTickCount64() - closing;
    EXPECT_LT(took, 2000u) << "Linkward ended " << took << " ms after WM_CLOSE";
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
    const std::vector<BYTE> config = ReadFileBytes(DataFolder() + L"config.ini");
    ASSERT_GE(config.size(), 2u);
    const std::wstring text(reinterpret_cast<const wchar_t*>(config.data() + 2), (config.size() - 2) / 2);
    EXPECT_NE(text.find(L"First=" + std::wstring(length, L'a') + L"\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Last=" + std::wstring(length, L'b') + L"\r\n"), std::wstring::npos);
}
