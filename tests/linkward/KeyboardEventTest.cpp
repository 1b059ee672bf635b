// The keyboard's own reports: profile chosen on the keyboard, lighting changed
// there, and keys whose program is launched on the PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ConfigFile.h"
#include "IniFile.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "StringFormat.h"

using namespace linkward;

namespace {

const UINT kProfileSelected = 0x658;

std::unique_ptr<tagPROFILE_DATA> ReadProfile(int slot) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    ReadProfileFile(FormatText(L"Profile %d", slot).c_str(), nullptr, *data);
    return data;
}

// Linkward tells the page of a lighting change only once the file holds it:
// the file read right after the notice shows it, repaired as every reader does.
std::unique_ptr<tagPROFILE_DATA> ReadSaved(const wchar_t* name) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    EXPECT_TRUE(ReadProfileFile(name, nullptr, *data));
    ClampProfileData(*data, 0);
    return data;
}

// Gives every slot's profile one key of its own, so that a slot's file
// written with another slot's keys shows.
void MarkProfiles() {
    for (int slot = 0; slot < 4; ++slot) {
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
        SetProfileDefaults(slot, *data, TRUE);
        data->ButtonSet[30 + slot].bySelFunc = KEYCLASS_MEDIA;
        data->ButtonSet[30 + slot].byBtnFun = KEYFUNC_MUTE;
        ASSERT_TRUE(WriteProfileFile(*data, FormatText(L"Profile %d", slot).c_str(), nullptr));
    }
}

bool HasOwnMark(const tagPROFILE_DATA& data, int slot) {
    for (int other = 0; other < 4; ++other)
        if ((data.ButtonSet[30 + other].byBtnFun == KEYFUNC_MUTE) != (other == slot)) return false;
    return true;
}

using testsupport::HeldFile;

const DWORD kReaderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class LinkwardKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<LinkwardSession>(L"lw-keyboard");
        ASSERT_TRUE(session->Start());
        MarkProfiles();
        ASSERT_TRUE(session->Attach({2}));  // the attach reloads the current profile
    }
    bool Input(const char* report) { return session->Control(std::string("input 2 ") + report); }
    std::unique_ptr<FakeWindows> windows = std::make_unique<FakeWindows>();
    std::unique_ptr<LinkwardSession> session;
};

}  // namespace

TEST_F(LinkwardKeyboard, ProfileChosenOnTheKeyboardBecomesCurrent) {
    struct Case {
        const char* report;
        int slot;
    } cases[] = {
        {"0D 03 02 00 00 00 00 00", 2},
        {"08 FE 04 04 00 00 00 00", 3},  // device function 4: slot + 1
        {"0D 03 06 00 00 00 00 00", 0},  // 6 is PC mode
        {"0D 03 01 00 00 00 00 00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        windows->Clear();
        ASSERT_TRUE(Input(c.report));
        ASSERT_TRUE(session->WaitFor([&] { return ConfigInt(L"Profile") == c.slot; }, 5000));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", kProfileSelected).empty(); }, 5000));
        auto posted = windows->Messages(L"page", kProfileSelected);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_TRUE(IsNoticeOfAnsweringLinkward(posted[0].wParam));
        EXPECT_EQ(posted[0].lParam, c.slot);
    }
    // Out of range and the current slot: nothing changes, nothing is posted.
    windows->Clear();
    ASSERT_TRUE(Input("0D 03 05 00 00 00 00 00"));
    ASSERT_TRUE(Input("08 FE 04 09 00 00 00 00"));
    ASSERT_TRUE(Input("0D 03 01 00 00 00 00 00"));
    ASSERT_TRUE(Input("0D 03 03 00 00 00 00 00"));  // a valid one last, to know the others were handled
    ASSERT_TRUE(session->WaitFor([&] { return ConfigInt(L"Profile") == 3; }, 5000));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", kProfileSelected).empty(); }, 5000));
    EXPECT_EQ(windows->Messages(L"page", kProfileSelected).size(), 1u);
}

TEST_F(LinkwardKeyboard, LightingChangesAreSavedIntoTheCurrentSlotsOwnProfile) {
    struct Case {
        const char* report;
        UINT notice;
        int noticeValue;
        int effect, direction, brightness;  // expected in the file afterwards
    };
    std::unique_ptr<tagPROFILE_DATA> before = ReadProfile(0);
    int direction = before->Lighting.byLightEffectDirect;
    const Case cases[] = {
        {"0D 00 01 01 09 00 00 00", 0x65A, 9, 9, direction, 2}, {"0D 02 0C 00 00 00 00 00", 0x65C, 0, 9, 0, 2},
        {"0D 00 01 07 03 00 00 00", 0x65D, 3, 9, 0, 3},  // brightness is kept as reported
        {"0D 00 01 07 04 00 00 00", 0x65D, 4, 9, 0, 4},  // the top level survives the read
        {"0D 00 01 07 00 00 00 00", 0x65D, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        windows->Clear();
        ASSERT_TRUE(Input(c.report));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", c.notice).empty(); }, 5000));
        auto posted = windows->Messages(L"page", c.notice);
        EXPECT_EQ(int(posted[0].wParam), 0);  // PC mode is current
        EXPECT_EQ(posted[0].lParam, c.noticeValue);
        std::unique_ptr<tagPROFILE_DATA> saved = ReadSaved(L"Profile 0");
        EXPECT_EQ(saved->Lighting.byLightEffect, c.effect);
        EXPECT_EQ(saved->Lighting.byLightEffectDirect, c.direction);
        EXPECT_EQ(saved->Lighting.byLightBright, c.brightness);
        EXPECT_TRUE(HasOwnMark(*saved, 0));
    }

    // Out-of-range values change nothing: effect 10, direction 2, brightness 5.
    windows->Clear();
    for (const char* report : {"0D 00 01 01 0A 00 00 00", "0D 02 0C 02 00 00 00 00", "0D 00 01 07 05 00 00 00"})
        ASSERT_TRUE(Input(report));
    ASSERT_TRUE(Input("0D 00 01 01 04 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
    EXPECT_EQ(windows->Messages(L"page", 0x65A).size(), 1u);
    EXPECT_TRUE(windows->Messages(L"page", 0x65C).empty());
    EXPECT_TRUE(windows->Messages(L"page", 0x65D).empty());
    std::unique_ptr<tagPROFILE_DATA> saved = ReadSaved(L"Profile 0");
    EXPECT_EQ(saved->Lighting.byLightEffect, 4);
    EXPECT_EQ(saved->Lighting.byLightEffectDirect, 0);
    EXPECT_EQ(saved->Lighting.byLightBright, 0);
}

TEST_F(LinkwardKeyboard, SlotChosenOnThePageIsTheOneALightingChangeGoesTo) {
    // The page records slot 2 as current (and a slot that does not exist, which is ignored).
    size_t from = session->WirebayLog().size();
    SetCurrentSlot(2);
    ASSERT_TRUE(session->Post(kProfileSelected, 9, 0));
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
    EXPECT_EQ(int(windows->Messages(L"page", 0x65A)[0].wParam), 2);

    std::unique_ptr<tagPROFILE_DATA> slot2 = ReadSaved(L"Profile 2");
    EXPECT_EQ(slot2->Lighting.byLightEffect, 3);
    EXPECT_TRUE(HasOwnMark(*slot2, 2)) << "slot 2's file must keep slot 2's keys";
    std::unique_ptr<tagPROFILE_DATA> slot0 = ReadProfile(0);
    EXPECT_TRUE(HasOwnMark(*slot0, 0));
    EXPECT_NE(slot0->Lighting.byLightEffect, 3);
    // Recording the page's slot sends nothing; nor does saving a lighting change.
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
    EXPECT_TRUE(session->Reports(from).empty());
    EXPECT_TRUE(windows->Messages(L"page", kProfileSelected).empty());
    EXPECT_TRUE(session->Running());
}

// The page changed config.ini after Linkward's last reload: another language
// and a new name for slot 1, whose data it applied under that name. A profile
// chosen on the keyboard keeps the language, and a lighting change made there
// reaches the file of the new name.
TEST_F(LinkwardKeyboard, KeyboardEventsWorkFromConfigAsThePageLeftIt) {
    ASSERT_TRUE(WriteConfigLanguage(106));
    ASSERT_EQ(ConfigInt(L"Language"), 106);
    tagPROFILE_ICONINFO renamed = {};
    CopyTextField(renamed.ProfileName, L"Gaming");
    ASSERT_TRUE(WriteProfileInfo(1, renamed));
    std::unique_ptr<tagPROFILE_DATA> applied = ReadProfile(1);
    ASSERT_TRUE(WriteProfileFile(*applied, L"Gaming", nullptr));
    const std::vector<unsigned char> oldNameFile = testsupport::ReadFileBytes(ProfileFilePath(L"Profile 1"));

    ASSERT_TRUE(Input("0D 03 01 00 00 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return ConfigInt(L"Profile") == 1; }, 5000));
    EXPECT_EQ(ConfigInt(L"Language"), 106) << "the page's language survives";

    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
    std::unique_ptr<tagPROFILE_DATA> gaming = ReadSaved(L"Gaming");
    EXPECT_EQ(gaming->Lighting.byLightEffect, 3);
    EXPECT_TRUE(HasOwnMark(*gaming, 1));
    EXPECT_EQ(testsupport::ReadFileBytes(ProfileFilePath(L"Profile 1")), oldNameFile) << "the old name is left";
    EXPECT_EQ(ConfigInt(L"Language"), 106);
}

// A reader holding the file does not stop the save: the page hears of the
// change and the file holds it, while the reader still has it open.
TEST_F(LinkwardKeyboard, ALightingChangeIsSavedWhileAnotherProgramReadsTheProfile) {
    HeldFile reader(ProfileFilePath(L"Profile 0"), kReaderSharing);
    ASSERT_TRUE(reader.Open());
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
    EXPECT_EQ(windows->Messages(L"page", 0x65A)[0].lParam, 3);
    std::unique_ptr<tagPROFILE_DATA> saved = ReadSaved(L"Profile 0");
    EXPECT_EQ(saved->Lighting.byLightEffect, 3);
    EXPECT_TRUE(HasOwnMark(*saved, 0));
}

// A profile that cannot be read is not written over with an empty record plus
// the one value, and the page is told nothing while it cannot; once it can be
// read the value goes into it, and its keys stay.
TEST_F(LinkwardKeyboard, AProfileThatCannotBeReadIsNotWrittenOver) {
    const std::wstring path = ProfileFilePath(L"Profile 0");
    {
        HeldFile locked(path, 0);
        ASSERT_TRUE(locked.Open());
        ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
        ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));  // handled after it, so its notice ends the wait
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", kProfileSelected).empty(); }, 5000));
        EXPECT_TRUE(windows->Messages(L"page", 0x65A).empty());
    }
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
    std::unique_ptr<tagPROFILE_DATA> saved = ReadSaved(L"Profile 0");
    EXPECT_TRUE(HasOwnMark(*saved, 0));
    EXPECT_EQ(saved->Lighting.byLightEffect, 3);
}

// Effect 3 is reported while the profile cannot be written, and the keyboard
// then goes on to profile 2: the page hears nothing of the effect. Once the
// file can be written it is saved into profile 0's file soon, with no further
// event of the keyboard's, and the page hears of it then.
TEST_F(LinkwardKeyboard, ALightingChangeThatCouldNotBeSavedIsSavedOnceItCanBe) {
    const std::wstring path = ProfileFilePath(L"Profile 0");
    ASSERT_NE(ReadSaved(L"Profile 0")->Lighting.byLightEffect, 3);
    {
        testsupport::ReadOnlyFile unwritable(path);
        ASSERT_TRUE(unwritable.Ok());
        ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
        // A switch handled after it, so that its notice ends the wait.
        ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", kProfileSelected).empty(); }, 5000));
        EXPECT_TRUE(windows->Messages(L"page", 0x65A).empty()) << "told of a change that was not saved";
    }
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000))
        << "the change waits for another event";
    std::unique_ptr<tagPROFILE_DATA> saved = ReadSaved(L"Profile 0");
    EXPECT_EQ(saved->Lighting.byLightEffect, 3);
    EXPECT_TRUE(HasOwnMark(*saved, 0));
    EXPECT_NE(ReadSaved(L"Profile 2")->Lighting.byLightEffect, 3) << "saved into the profile the keyboard went to";
    auto effect = windows->Messages(L"page", 0x65A);
    ASSERT_EQ(effect.size(), 1u);
    EXPECT_EQ(int(effect[0].wParam), 0);
    EXPECT_EQ(effect[0].lParam, 3);
}

// The keyboard chooses profile 2 while config.ini cannot be written: the page
// is told, and meanwhile nothing is refused or put in the wrong profile
// because of it (a lighting upload of profile 2 is sent, a lighting change saved into
// its file). config.ini names profile 2 as soon as it can be written.
TEST_F(LinkwardKeyboard, AChoiceConfigCannotRecordIsRecordedOnceItCan) {
    ASSERT_EQ(ConfigInt(L"Profile"), 0);
    {
        testsupport::ReadOnlyFile unwritable(ConfigFilePath());
        ASSERT_TRUE(unwritable.Ok());
        ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", WM_SLOT_UNRECORDED).empty(); }, 5000));
        EXPECT_EQ(ConfigInt(L"Profile"), 0);

        const size_t from = session->WirebayLog().size();
        const PageRequest lighting = Request(REQUEST_LIGHTING, 2, 1);
        ASSERT_TRUE(PostRequest(*session, lighting));
        RequestAnswer answer;
        ASSERT_TRUE(WaitForAnswer(*session, *windows, lighting, answer));
        EXPECT_EQ(answer.outcome, OUTCOME_DONE);
        EXPECT_FALSE(session->Reports(from).empty());
        ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", 0x65A).empty(); }, 5000));
        EXPECT_EQ(ReadSaved(L"Profile 2")->Lighting.byLightEffect, 3);
        EXPECT_NE(ReadSaved(L"Profile 0")->Lighting.byLightEffect, 3);
    }
    EXPECT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 2; }, 5000));
    EXPECT_EQ(windows->Messages(L"page", WM_SLOT_UNRECORDED).size(), 1u) << "told once";
}

// Requests as documented, naming a slot: a lighting upload for a profile the
// keyboard has left sends nothing; one for the keyboard's own profile is sent.
TEST_F(LinkwardKeyboard, ALightingUploadForAProfileTheKeyboardHasLeftSendsNothing) {
    ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"page", kProfileSelected).empty(); }, 5000));
    const size_t from = session->WirebayLog().size();
    for (WPARAM slot : {0, 2}) {
        SCOPED_TRACE(slot);
        windows->Clear();
        ASSERT_TRUE(session->Post(0x668, slot, 0));
        ASSERT_TRUE(session->WaitFor([&] { return !windows->Messages(L"DLGLoading", 0x650).empty(); }, 30000));
        EXPECT_EQ(session->Reports(from).empty(), slot == 0);
    }
}

// A keyboard change on a profile whose file does not parse: Linkward tries to
// save it now and then, answering its messages at once meanwhile, and gives up
// after a while, telling the page; the file is never written over.
TEST_F(LinkwardKeyboard, AChangeAProfileFileCannotTakeIsGivenUpAndToldWithoutKeepingLinkwardBusy) {
    const std::wstring path = ProfileFilePath(L"Profile 0");
    const std::vector<BYTE> broken = {'n', 'o', 't', ' ', 'x', 'm', 'l'};
    ASSERT_TRUE(testsupport::WriteFileBytes(path, broken));
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    int probes = 0, slow = 0;
    const bool told = session->WaitFor(
        [&] {
            DWORD_PTR answer = 0;
            ++probes;
            if (!SendMessageTimeoutW(session->Window(), WM_NULL, 0, 0, SMTO_NORMAL, 150, &answer)) ++slow;
            return !windows->Messages(L"page", WM_KEYBOARD_CHANGE_NOT_KEPT).empty();
        },
        60000);
    ASSERT_TRUE(told) << "the keyboard's change was never given up";
    EXPECT_EQ(windows->Messages(L"page", WM_KEYBOARD_CHANGE_NOT_KEPT)[0].wParam, 0u);
    EXPECT_LT(slow * 4, probes) << slow << " of " << probes << " messages waited on the retries";
    EXPECT_EQ(testsupport::ReadFileBytes(path), broken);
    EXPECT_TRUE(windows->Messages(L"page", WM_LIGHT_EFFECT_CHANGED).empty());
}

// Profile 0's file does not parse and the keyboard changed its lighting:
// Linkward tries now and then to keep the change in it. Each try used to keep
// its window from answering for 264-300 ms, the read being tried five times
// with a pause between each; now every message is answered within 100 ms
// all along. A busy machine may hold one answer up on its own, once: a try
// that held the window would hold it at each of the five tries or more.
TEST_F(LinkwardKeyboard, RetriesOfAProfileThatCannotBeReadKeepLinkwardAnswering) {
    const std::wstring path = ProfileFilePath(L"Profile 0");
    const std::vector<BYTE> broken = {'n', 'o', 't', ' ', 'x', 'm', 'l'};
    ASSERT_TRUE(testsupport::WriteFileBytes(path, broken));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    auto now = [&] {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
    };
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    // Five tries at least: the gaps between them grow from a quarter of a second.
    std::vector<double> waits;
    for (const double end = now() + 8000; now() < end;) {
        DWORD_PTR answer = 0;
        const double sent = now();
        ASSERT_TRUE(SendMessageTimeoutW(session->Window(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer));
        waits.push_back(now() - sent);
        FakeWindows::Pump();
    }
    ASSERT_GE(waits.size(), 2u);
    std::sort(waits.begin(), waits.end(), std::greater<double>());
    EXPECT_LT(waits[1], 100.0) << "Linkward kept messages waiting " << waits[0] << " and " << waits[1] << " ms ("
                               << waits.size() << " messages)";
    EXPECT_LT(waits[0], 200.0) << "Linkward kept a message waiting " << waits[0] << " ms";
    EXPECT_EQ(testsupport::ReadFileBytes(path), broken);
    EXPECT_TRUE(windows->Messages(L"page", WM_LIGHT_EFFECT_CHANGED).empty());
}
