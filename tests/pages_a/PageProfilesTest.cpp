// The page's commands and profile handling, seen from outside: the files it
// writes, what it posts to Linkward's window and to the frame.
#include <gtest/gtest.h>

#include "KeyFunctions.h"
#include "MacroFile.h"
#include "MessageBoxAnswer.h"
#include "Messages.h"
#include "PageHost.h"
#include "ProfileFile.h"
#include "QueueWatch.h"
#include "PageRequests.h"
#include "RealInput.h"
#include "SymbolicLink.h"
#include "TestSupport.h"
#include "ConfigFile.h"
#include "CutOffSave.h"
#include "DataFolder.h"
#include "FilePresence.h"
#include "IniFile.h"
#include "StringFormat.h"
#include "XmlDoc.h"

#include <cstdlib>
#include <functional>

using namespace pagehost;

namespace {

std::wstring ProfilePath(const wchar_t* name) { return testsupport::DataFolder() + L"Profiles\\" + name + L".profile"; }

// A profile chosen on the keyboard, as Linkward passes it on: written into
// config.ini, then told to the page (as documented, or with when it was made).
void KeyboardChooses(HWND page, int slot, WPARAM notice = 0) {
    ASSERT_TRUE(WriteConfigProfile(slot));
    PostMessageW(page, WM_PROFILE_SELECTED, notice, slot);
}

// A notice of a choice made now, as a Linkward that answers requests tells it.
WPARAM ChosenNow() { return NoticeOfChoiceMadeAt(GetTickCount()); }

class PageCommands : public ::testing::Test {
protected:
    void Start(int slot) {
        ASSERT_TRUE(library.OpenPage(slot));
        library.ClearRecords();
    }
    bool WaitForLinkward(size_t count) {
        return library.PumpUntil([&] { return library.LinkwardMessages().size() >= count; });
    }
    SettingLibrary library;
};

// The loading bar, then the upload of the slot's lighting and keys with the
// documented values only, announced with a number of the page's and the slot
// it was made for.
void ExpectUploadRequest(const std::vector<PostedMessage>& posted, BYTE resetFlag, int slot = -1) {
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, WM_UPLOAD_PROGRESS_SHOW);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[1].message, WM_PROFILE_UPLOAD);
    EXPECT_EQ(posted[1].wParam, 1u);
    EXPECT_EQ(posted[1].lParam, resetFlag) << "more than the reset flag in lParam";
    EXPECT_NE(posted[1].request, 0u) << "not announced";
    if (slot >= 0) {
        EXPECT_EQ(posted[1].requestSlot, slot);
    }
}

TEST_F(PageCommands, ApplyWritesConfigAndTheSlotsFileThenAsksForTheUpload) {
    Start(2);
    ASSERT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 2")));
    library.Press(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    ExpectUploadRequest(library.LinkwardMessages(), 0);
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
    EXPECT_EQ(ConfigInt(L"Setting", L"Language"), 101);

    // A slot without a file loads cleared: every key default, lighting all zero.
    static tagPROFILE_DATA written;
    memset(&written, 0xCC, sizeof(written));
    ASSERT_TRUE(ReadProfileFile(L"Profile 2", nullptr, written));
    EXPECT_EQ(written.Lighting.byLightEffect, 0);
    EXPECT_EQ(written.Lighting.byLightBright, 0);
    EXPECT_EQ(written.ButtonSet[10].bySelFunc, 0);
    EXPECT_TRUE(library.FrameMessages(WM_CLOSE).empty());
}

TEST(PageClosing, OkAppliesAndClosesCancelClosesWithoutWriting) {
    struct {
        const char* name;
        const RECT* button;
        size_t linkwardMessages;
        bool profileWritten;
    } const cases[] = {
        {"OK", &kOkRect, 2, true},
        {"CANCEL", &kCancelRect, 0, false},
        {"CLOSE, nothing changed", &kCloseRect, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(ProfilePath(L"Profile 1").c_str());
        SettingLibrary page;
        StartInSlot(1);
        ASSERT_TRUE(page.Load());
        page.InitialPageInfo();
        page.PumpPending();
        page.ClearRecords();
        page.Press(*c.button);
        ASSERT_TRUE(page.PumpUntil([&] { return !page.FrameMessages(WM_CLOSE).empty(); }));
        page.PumpPending();
        EXPECT_EQ(page.LinkwardMessages().size(), c.linkwardMessages);
        if (c.linkwardMessages) ExpectUploadRequest(page.LinkwardMessages(), 0);
        EXPECT_EQ(testsupport::FileExists(ProfilePath(L"Profile 1")), c.profileWritten);
    }
}

TEST_F(PageCommands, ProfileButtonsSwitchTheSlotAndTellLinkward) {
    Start(1);
    HWND firstKey = library.ControlAt(KeyRect(0));
    ASSERT_NE(firstKey, nullptr);
    EXPECT_TRUE(IsWindowEnabled(firstKey));

    struct {
        int slot;
        WPARAM notification;
        bool keysEnabled;
    } const steps[] = {
        {3, 0, true},                                  // a click
        {0, MAKEWPARAM(0, BTN_NOTIFY_RCLICK), false},  // a right press acts the same
        {2, BTN_NOTIFY_TOGGLE, true},
        {2, 0, true},  // the current slot: posted again
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.slot);
        library.ClearRecords();
        library.Press(ProfileRect(step.slot), step.notification);
        ASSERT_TRUE(WaitForLinkward(1));
        std::vector<PostedMessage> posted = library.LinkwardMessages();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].message, WM_PROFILE_SELECTED);
        EXPECT_EQ(posted[0].wParam, (WPARAM)step.slot);
        EXPECT_EQ(IsWindowEnabled(firstKey) != 0, step.keysEnabled);
        EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), step.slot) << "config.ini holds the choice at once";
    }
}

TEST_F(PageCommands, LinkwardsProfileChoiceSwitchesSilently) {
    Start(1);
    KeyboardChooses(library.Page(), 2);
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, 0, 7);  // no such slot
    library.PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(library.LinkwardMessages().empty()) << "nothing is posted back";

    library.Press(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 2")));
    EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 1")));
}

TEST_F(PageCommands, LightingApplyWritesAndForwardsTheSlot) {
    Start(3);
    PostMessageW(library.Page(), WM_LIGHTING_UPLOAD, 0, 0);
    ASSERT_TRUE(WaitForLinkward(1));
    std::vector<PostedMessage> posted = library.LinkwardMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_LIGHTING_UPLOAD);
    EXPECT_EQ(posted[0].wParam, 3u);
    EXPECT_EQ(posted[0].lParam, 0) << "more than the documented values";
    EXPECT_NE(posted[0].request, 0u) << "not announced";
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 3);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 3")));
}

// Blue typed into the lighting dialog, then the page's APPLY: the profile
// file holds the typed colour on every key (all-keys mode), without the
// dialog's edit timer, whose ticks are held back until the file has been read
// (on a slow machine its 500 ms would otherwise pass before the click).
TEST_F(PageCommands, ApplySavesTheColourJustTypedIntoTheLightingDialog) {
    // The lighting dialog covers the page's upper left, not its APPLY.
    const RECT blueEdit = {5, 150, 55, 168};
    library.WriteSolidBitmap(L"Skins\\Lighting.bmp", 260, 200, RGB(40, 40, 40));
    std::string edits;
    const std::pair<const char*, RECT> places[] = {
        {"EDIT_R", {5, 100, 55, 118}}, {"EDIT_G", {5, 125, 55, 143}}, {"EDIT_B", blueEdit}};
    for (const auto& place : places)
        edits +=
            std::string("<") + place.first + ">" + SettingLibrary::LayoutValue(place.second) + "</" + place.first + ">";
    library.AddSections(
        "<LIGHTING><MAIN_BASE>Lighting.bmp</MAIN_BASE><MAIN_NORMAL>Lighting.bmp</MAIN_NORMAL></LIGHTING>",
        "<LIGHTING>" + edits + "</LIGHTING>");
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    data.Lighting.byLightEffect = 19;
    data.Lighting.bKeyColorType = 1;
    data.Lighting.bySingleKeyColor = data.Lighting.byAllKeyColor = 0x00FF00;
    for (COLORREF& colour : data.ColorSet[0].Color) colour = 0x00FF00;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));

    Start(1);
    library.Click(kBacklightRect);
    HWND lighting = nullptr;
    ASSERT_TRUE(library.PumpUntil([&] {
        lighting = FindWindowExW(library.Page(), nullptr, nullptr, L"Orvek RT-P52 Keyboard_Lighting_Dlg");
        return lighting && IsWindowVisible(lighting);
    }));
    const HWND blue = GetDlgItem(lighting, 0x6004);
    testsupport::QueueWatch editTimer(
        [lighting](const MSG& msg) { return msg.message == WM_TIMER && msg.wParam == 152 && msg.hwnd == lighting; });
    ASSERT_TRUE(editTimer.Installed());
    editTimer.Hold(true);
    ASSERT_TRUE(testsupport::ClickWindow(blue));
    ASSERT_TRUE(library.PumpUntil([&] { return GetFocus() == blue; }));
    testsupport::RealInput keys;
    keys.Tap(VK_END).Tap(VK_BACK).Tap(VK_BACK).Tap(VK_BACK).Tap('2').Tap('0').Tap('0');
    ASSERT_TRUE(keys.Send());
    wchar_t text[8] = L"";
    ASSERT_TRUE(library.PumpUntil([&] {
        GetWindowTextW(blue, text, 8);
        return wcscmp(text, L"200") == 0;
    }));
    library.ClearRecords();
    library.Click(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, data));
    const COLORREF expected = 0x00FF00 | (COLORREF)200 << 16;
    for (int slot : {0, 55, 110}) EXPECT_EQ(data.ColorSet[0].Color[slot], expected) << "slot " << slot;
}

TEST_F(PageCommands, LanguageChoiceIsWrittenAtOnce) {
    Start(1);
    struct {
        int item;
        int language;
    } const choices[] = {
        {10101, 101}, {10102, 106}, {10003, 106}};  // no language item: the last choice stays, not the default
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.item);
        SendMessageW(library.Page(), WM_SETTINGMENU_SELECT, 0, (LPARAM)choice.item << 16);
        EXPECT_EQ(ConfigInt(L"Setting", L"Language"), choice.language);
    }
    EXPECT_TRUE(library.LinkwardMessages().empty()) << "no apply";
}

}  // namespace

namespace {

// Runs the action, answering the warning dialogs it opens with a real key
// (Enter is YES, Esc is NO); how many it asked. What else happens while one
// is open happens just before its answer.
int Answering(SettingLibrary& library, WORD key, const std::function<void()>& action,
              const std::function<void()>& whileAsked = nullptr) {
    int asked = 0;
    {
        testsupport::WarningAnswer answer(key, whileAsked);
        action();
        asked = answer.Answered();
    }
    library.PumpPending();
    return asked;
}

// Presses the button and answers a question it asks; how many it asked.
int PressAnswering(SettingLibrary& library, const RECT& button, WORD key) {
    return Answering(library, key, [&] { library.Press(button); });
}

// Clicks the button for real, answering a question it asks, until the condition
// holds; how many questions it asked.
int ClickAnswering(SettingLibrary& library, const RECT& button, WORD key, const std::function<bool()>& done,
                   const std::function<void()>& whileAsked = nullptr) {
    bool reached = false;
    const int questions = Answering(
        library, key,
        [&] {
            library.Click(button);
            reached = library.PumpUntil(done, 10000);
        },
        whileAsked);
    return reached ? questions : -1;
}

class PageReset : public PageCommands {
protected:
    int PressAnswering(const RECT& button, WORD key) { return ::PressAnswering(library, button, key); }
};
using PageSaveQuestion = PageReset;

// Changes slot 1's saved file behind the page's back, as the page's next look
// at it will find it.
enum SavedChange { KEYS_CHANGED, LIGHTING_CHANGED };
void ChangeSavedFile(SavedChange change, const wchar_t* name = L"Profile 1") {
    static tagPROFILE_DATA data;
    ResetProfileData(1, data);
    ASSERT_TRUE(ReadProfileFile(name, nullptr, data));
    if (change == KEYS_CHANGED) data.ButtonSet[5].bySelFunc = KEYCLASS_DISABLE;
    else data.Lighting.byLightBright = 4;
    ASSERT_TRUE(WriteProfileFile(data, name, nullptr));
}

BYTE SavedKey5(const wchar_t* name = L"Profile 1") {
    static tagPROFILE_DATA data;
    ResetProfileData(1, data);
    ReadProfileFile(name, nullptr, data);
    return data.ButtonSet[5].bySelFunc;
}

void WriteDefaultSlot(const wchar_t* name) {
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    ASSERT_TRUE(WriteProfileFile(data, name, nullptr));
}
void WriteDefaultSlot1() { WriteDefaultSlot(L"Profile 1"); }

// OK saves and sends, and the frame closes at once, beside any Linkward: what
// Linkward then does not send (it answers so, or ends first) stays marked, and
// the next page offers it, once; a Linkward that answers nothing has sent what
// it was posted, and nothing is offered.
TEST(PageClosing, OkClosesAtOnceAndTheNextPageOffersWhatWasNotSent) {
    const struct {
        const char* what;
        LinkwardAnswer linkward;
        bool linkwardEnds;
        bool offered;
    } cases[] = {
        {"the keyboard on another profile", LINKWARD_SENDS_NOTHING, false, true},
        {"Linkward ended before it answered", LINKWARD_RECORDS_ONLY, true, true},
        {"a Linkward that answers nothing", LINKWARD_DOCUMENTED, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteNotSent(1, NotSentWork()));
        WriteDefaultSlot1();
        StartInSlot(1);
        {
            SettingLibrary page;
            page.SetLinkwardAnswer(c.linkward);
            ASSERT_TRUE(page.OpenPage(1));
            page.ClearRecords();
            testsupport::MessageBoxAnswer told;
            testsupport::WarningAnswer asked(VK_ESCAPE);
            page.Click(kOkRect);
            ASSERT_TRUE(page.PumpUntil([&] { return !page.FrameMessages(WM_CLOSE).empty(); }, 1000))
                << "OK did not close the frame at once";
            if (c.linkwardEnds) page.EndLinkward();
            page.PumpUntil([] { return false; }, 700);
            EXPECT_EQ(told.Answered() + asked.Answered(), 0) << "told while the frame closes";
            EXPECT_EQ(ReadNotSent(1).Any(), c.offered);
        }
        SettingLibrary next;
        if (c.linkward == LINKWARD_DOCUMENTED) next.SetLinkwardAnswer(c.linkward);
        testsupport::WarningAnswer offer(VK_RETURN);
        ASSERT_TRUE(next.OpenPage(1));
        next.PumpUntil([&] { return offer.Answered() > 0 && offer.LastGone(); }, c.offered ? 5000 : 1500);
        EXPECT_EQ(offer.Answered(), c.offered ? 1 : 0);
        if (c.offered) {
            EXPECT_TRUE(next.PumpUntil([] { return !ReadNotSent(1).Any(); })) << "the yes did not send it";
            next.PumpUntil([] { return false; }, 700);
            EXPECT_EQ(offer.Answered(), 1) << "offered twice";
        }
    }
}

TEST(PageClosingQuestion, CloseAsksOnlyWhenTheKeysDifferFromTheSavedFile) {
    struct {
        const char* name;
        SavedChange change;
        WORD answer;
        int questions;
        size_t uploadMessages;
        BYTE savedKey5;  // after the close
    } const cases[] = {
        {"keys differ, yes saves the page's keys", KEYS_CHANGED, VK_RETURN, 1, 2, 0},
        {"keys differ, no keeps the file", KEYS_CHANGED, VK_ESCAPE, 1, 0, KEYCLASS_DISABLE},
        {"only the lighting differs", LIGHTING_CHANGED, VK_RETURN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDefaultSlot1();
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(1));
        page.ClearRecords();
        ChangeSavedFile(c.change);
        EXPECT_EQ(PressAnswering(page, kCloseRect, c.answer), c.questions);
        ASSERT_TRUE(page.PumpUntil([&] { return !page.FrameMessages(WM_CLOSE).empty(); }));
        page.PumpPending();
        EXPECT_EQ(page.LinkwardMessages().size(), c.uploadMessages);
        EXPECT_EQ(SavedKey5(), c.savedKey5);
    }
}

using testsupport::ReadOnlyFile;

// Another program holding a file so that no one else may open it: the INI
// calls cannot write it (a read-only mark would not stop them here).
struct LockedFile : testsupport::HeldFile {
    explicit LockedFile(const std::wstring& path) : HeldFile(path, 0) {}
};

// Clicks the button for real and handles the page's messages until it has
// told of a failure (answered by the watch) or the time runs out.
bool ClickUntilTold(SettingLibrary& library, const RECT& button, const testsupport::BoxAnswer& told) {
    const int before = told.Answered();
    library.Click(button);
    return library.PumpUntil([&] { return told.Answered() > before && told.LastGone(); }, 10000);
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Opens the page in the slot while a file it reads is held: it tells of the
// file it could not read, once, and the message is answered.
bool OpenToldOfOneFailure(SettingLibrary& page, int slot) {
    testsupport::MessageBoxAnswer told;
    return page.OpenPage(slot) && page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000);
}

// The page on profile 1, whose keys differ from what its file holds now.
void OpenWithUnsavedKeys(SettingLibrary& page) {
    WriteDefaultSlot1();
    ASSERT_TRUE(page.OpenPage(1));
    page.ClearRecords();
    ChangeSavedFile(KEYS_CHANGED);
}

// Apply on a profile file that cannot be written tells the user, sends nothing
// and saves nothing: OK then keeps the page open, CLOSE still asks (and a yes
// that cannot save keeps it open too), CANCEL closes.
TEST(PageSaveFailure, AnApplyThatCannotBeSavedIsToldAndKeepsThePageOpen) {
    SettingLibrary page;
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedKeys(page));
    const std::wstring file = ProfilePath(L"Profile 1");
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(file);
    ReadOnlyFile unwritable(file);
    ASSERT_TRUE(unwritable.Ok());

    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
    EXPECT_TRUE(Contains(told.LastText(), L"Profile 1.profile"))
        << std::string(told.LastText().begin(), told.LastText().end());
    EXPECT_EQ(told.Owner(), page.Frame()) << "the page owns the message";
    ASSERT_TRUE(ClickUntilTold(page, kOkRect, told));
    auto closed = [&] { return !page.FrameMessages(WM_CLOSE).empty(); };
    page.PumpUntil(closed, 300);
    EXPECT_FALSE(closed()) << "OK must not close over edits whose save failed";

    const int answered = told.Answered();
    const int questions = Answering(page, VK_RETURN, [&] {
        page.Click(kCloseRect);
        page.PumpUntil([&] { return told.Answered() > answered && told.LastGone(); }, 10000);
    });
    EXPECT_EQ(questions, 1) << "the edits still count as unsaved";
    EXPECT_EQ(told.Answered(), answered + 1) << "the yes could not save either";
    EXPECT_FALSE(closed());

    page.Click(kCancelRect);
    EXPECT_TRUE(page.PumpUntil(closed)) << "CANCEL still closes";
    EXPECT_EQ(told.Answered(), 3);
    EXPECT_TRUE(page.LinkwardMessages().empty()) << "no upload of a file that was not written";
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
}

// A profile chosen on the page is Linkward's to record in config.ini (the
// stand-in records it as Linkward would). Without Linkward the page records it
// itself: a choice config.ini cannot take is then told and not switched to,
// and once it can be written the choice goes through.
TEST(PageSaveFailure, WithoutLinkwardAProfileConfigCannotRecordIsNotSwitchedTo) {
    StartInSlot(3);
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(3));
    DestroyWindow(FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"));
    HWND firstKey = page.ControlAt(KeyRect(0));
    {
        LockedFile unwritable(testsupport::DataFolder() + L"config.ini");
        ASSERT_TRUE(unwritable.Open());
        testsupport::MessageBoxAnswer told;
        ASSERT_TRUE(ClickUntilTold(page, ProfileRect(0), told));
        EXPECT_TRUE(Contains(told.LastText(), L"config.ini"));
    }
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 3);
    EXPECT_TRUE(IsWindowEnabled(firstKey)) << "the page went to PC mode";
    page.Click(ProfileRect(0));
    ASSERT_TRUE(page.PumpUntil([&] { return ConfigInt(L"Setting", L"Profile") == 0; }));
    EXPECT_TRUE(page.PumpUntil([&] { return !IsWindowEnabled(firstKey); }));
}

// Linkward tells the page when config.ini cannot record the slot the
// keyboard chose; the user is told which file.
TEST_F(PageCommands, ASlotLinkwardCannotRecordIsTold) {
    Start(1);
    testsupport::MessageBoxAnswer told;
    PostMessageW(library.Page(), WM_SLOT_UNRECORDED, ERROR_SHARING_VIOLATION, 0);
    ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    EXPECT_NE(told.LastText().find(L"config.ini"), std::wstring::npos);
}

// An Apply whose profile file cannot be written leaves config.ini as it was,
// also where the page's record holds another language than config.ini.
TEST(PageSaveFailure, AFailedApplyLeavesConfigAsItWas) {
    WriteDefaultSlot1();
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(1));
    // The language chosen, then given up with the save question's no: the
    // page's record holds English again, config.ini Chinese.
    SendMessageW(page.Page(), WM_SETTINGMENU_SELECT, 0, (LPARAM)10102 << 16);
    ASSERT_EQ(ConfigInt(L"Setting", L"Language"), 106);
    ChangeSavedFile(KEYS_CHANGED);
    EXPECT_EQ(ClickAnswering(page, kCloseRect, VK_ESCAPE, [&] { return !page.FrameMessages(WM_CLOSE).empty(); }), 1);
    page.ClearRecords();

    const std::wstring file = ProfilePath(L"Profile 1");
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr)) << "a folder where the profile file goes";
    const std::vector<unsigned char> config = testsupport::ReadFileBytes(testsupport::DataFolder() + L"config.ini");
    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
    EXPECT_TRUE(Contains(told.LastText(), L"Profile 1.profile"));
    EXPECT_TRUE(page.LinkwardMessages().empty());
    EXPECT_EQ(testsupport::ReadFileBytes(testsupport::DataFolder() + L"config.ini"), config);
    RemoveDirectoryW(file.c_str());
}

// The lighting dialog's APPLY follows the same rule: told, nothing sent.
TEST_F(PageCommands, ALightingApplyThatCannotBeSavedIsToldAndSendsNothing) {
    WriteDefaultSlot(L"Profile 3");
    Start(3);
    ChangeSavedFile(KEYS_CHANGED, L"Profile 3");  // something to write
    ReadOnlyFile unwritable(ProfilePath(L"Profile 3"));
    ASSERT_TRUE(unwritable.Ok());
    testsupport::MessageBoxAnswer told;
    PostMessageW(library.Page(), WM_LIGHTING_UPLOAD, 0, 0);  // the dialog's notice of its APPLY
    ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    EXPECT_TRUE(Contains(told.LastText(), L"Profile 3.profile"));
    EXPECT_TRUE(library.LinkwardMessages().empty());
}

// The test's user name makes the data folder 243 characters long, too deep
// for the store's files (its profile files would pass 260 characters): the
// page makes nothing there, and each save is refused naming the folder with
// the platform's reason; nothing reaches Linkward.
TEST(PageSaveFailure, EachSaveInADataFolderTooDeepForItsFilesNamesTheFolder) {
    const std::wstring folder = testsupport::DataFolder();
    ASSERT_EQ(folder.size(), 243u);
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    const std::wstring reason = CXmlDoc::LastErrorText();
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(1));
    page.ClearRecords();

    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
    EXPECT_TRUE(Contains(told.LastText(), folder)) << testing::PrintToString(told.LastText());
    EXPECT_TRUE(Contains(told.LastText(), reason)) << testing::PrintToString(told.LastText());
    PostMessageW(page.Page(), WM_LIGHTING_UPLOAD, 0, 0);  // the lighting dialog's notice of its APPLY
    ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 2 && told.LastGone(); }, 10000));
    EXPECT_TRUE(Contains(told.LastText(), folder)) << testing::PrintToString(told.LastText());
    EXPECT_TRUE(page.LinkwardMessages().empty());
    EXPECT_FALSE(testsupport::FileExists(folder));
}

// A refusal gives up the profile's unsaved edits and loads the new slot all
// the same; a language chosen in the menu before it stays chosen, through the
// refusal and the next Apply.
TEST_F(PageSaveQuestion, RefusedProfileSwitchKeepsTheLanguageChosenAndLoadsTheSlot) {
    WriteDefaultSlot1();
    Start(1);
    SendMessageW(library.Page(), WM_SETTINGMENU_SELECT, 0, (LPARAM)10102 << 16);
    ASSERT_EQ(ConfigInt(L"Setting", L"Language"), 106);
    ChangeSavedFile(KEYS_CHANGED);

    EXPECT_EQ(ClickAnswering(library, ProfileRect(2), VK_ESCAPE, [&] { return WaitForLinkward(1); }), 1);
    EXPECT_EQ(library.LinkwardMessages()[0].message, WM_PROFILE_SELECTED);
    EXPECT_EQ(library.LinkwardMessages()[0].wParam, 2u);
    EXPECT_EQ(SavedKey5(), KEYCLASS_DISABLE) << "the refusal wrote nothing";

    library.Click(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(3));
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
    EXPECT_EQ(ConfigInt(L"Setting", L"Language"), 106) << "the refusal undid the language chosen";
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 2")));
}

TEST_F(PageCommands, TheClickAfterOpeningTheSettingsMenuOnlyClosesIt) {
    Start(1);
    library.Press(kSettingRect);
    HWND menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    RECT placed, setting = kSettingRect;
    GetWindowRect(menu, &placed);
    MapWindowPoints(library.Page(), nullptr, (POINT*)&setting, 2);
    EXPECT_EQ(placed.left, setting.left) << "below the SETTING button";
    EXPECT_EQ(placed.top, setting.bottom);

    library.Press(kApplyRect);
    library.PumpPending();
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_TRUE(library.LinkwardMessages().empty()) << "the closing click does nothing else";
    library.Press(kApplyRect);
    EXPECT_TRUE(WaitForLinkward(2));

    // The menu's own choice and a click on the page close it too.
    library.Press(kSettingRect);
    ASSERT_NE(OpenMenu(), nullptr);
    SendMessageW(library.Page(), WM_SETTINGMENU_SELECT, 0, (LPARAM)10102 << 16);
    EXPECT_EQ(OpenMenu(), nullptr);
    EXPECT_EQ(ConfigInt(L"Setting", L"Language"), 106);
    library.Press(kSettingRect);
    ASSERT_NE(OpenMenu(), nullptr);
    SendMessageW(library.Page(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 250));
    EXPECT_EQ(OpenMenu(), nullptr);
}

// config.ini, whose start-up choice is on, is held while the page starts:
// the page shows the defaults. Once it is free the user picks Chinese in the
// settings menu: config.ini gets the language and keeps its start-up choice,
// which the page never read and does not write.
TEST(PageSettingsMenu, ALanguageChosenAfterConfigWasHeldWritesTheLanguageAlone) {
    StartInSlot(1);
    ASSERT_TRUE(ChangeConfig([](CIniDocument& config) { config.SetInt(L"Setting", L"UI_Autorun", 1); }));
    SettingLibrary page;
    // The menu's rows take the width of its pictures (the picture loader goes by their content).
    page.WriteSolidBitmap(L"Skins\\Menu_normal.jpg", 120, 18, RGB(20, 20, 20));
    page.WriteSolidBitmap(L"Skins\\Menu_over.jpg", 120, 18, RGB(60, 60, 60));
    {
        LockedFile held(testsupport::DataFolder() + L"config.ini");
        ASSERT_TRUE(held.Open());
        ASSERT_TRUE(OpenToldOfOneFailure(page, 1));
    }
    page.Click(kSettingRect);
    HWND menu = nullptr;
    ASSERT_TRUE(page.PumpUntil([&] { return (menu = OpenMenu()) != nullptr; }));
    const int rowHeight = 18, chinese = 3;  // import, export, English, Chinese
    ASSERT_TRUE(testsupport::ClickAt(testsupport::OnScreen(menu, 30, chinese * rowHeight + rowHeight / 2)));
    ASSERT_TRUE(page.PumpUntil([] { return ConfigInt(L"Setting", L"Language") == 106; }));
    EXPECT_EQ(ConfigInt(L"Setting", L"UI_Autorun"), 1) << "written from the defaults";
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 1);
}

TEST_F(PageReset, ConfirmedResetNamesTheSlotWritesAndUploadsWithReset) {
    Start(3);
    PressAnswering(kResetRect, VK_RETURN);
    ASSERT_TRUE(WaitForLinkward(2));
    ExpectUploadRequest(library.LinkwardMessages(), 1);
    static tagPROFILE_DATA written;
    ASSERT_TRUE(ReadProfileFile(L"Profile 3", nullptr, written));
    EXPECT_EQ(written.Lighting.byLightColor, 0x00FF00u) << "the slot's own reset colour";
}

TEST_F(PageReset, RefusedResetChangesNothing) {
    Start(3);
    PressAnswering(kResetRect, VK_ESCAPE);
    library.PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(library.LinkwardMessages().empty());
    EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 3")));
}

// A slot chosen on the page and named otherwise: the reset keeps the slot it
// reset, and writes its data under the slot's own name, over no other slot's file.
TEST_F(PageReset, ResetAfterASwitchWithoutApplyKeepsItsSlot) {
    StartInSlot(1);
    tagPROFILE_ICONINFO renamed = {};
    renamed.ProfileID = 2;
    wcscpy(renamed.ProfileName, L"Work");
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ASSERT_TRUE(WriteProfileInfo(2, renamed));
    Start(1);

    library.Press(ProfileRect(2));
    ASSERT_TRUE(WaitForLinkward(1));
    library.ClearRecords();
    PressAnswering(kResetRect, VK_RETURN);
    ASSERT_TRUE(WaitForLinkward(2));
    ExpectUploadRequest(library.LinkwardMessages(), 1);
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 2")));
    EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 1"))) << "slot 1's file was left alone";
    wchar_t name[64] = L"";
    GetPrivateProfileStringW(L"MyXlistIconInfo2", L"ProfileName", L"", name, 64,
                             (testsupport::DataFolder() + L"config.ini").c_str());
    EXPECT_STREQ(name, L"Profile 2");
}

// A config.ini edited by hand maps slot 3 to section 7: the reset's new name
// goes where every read looks, so the next CLOSE has nothing to ask.
TEST_F(PageReset, ResetRenamesTheSectionTheSlotIsReadFrom) {
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    const std::wstring config = testsupport::DataFolder() + L"config.ini";
    CIniFile ini(config);
    for (int slot = 0; slot < 3; ++slot) ini.WriteInt(L"ProfileData", FormatText(L"Mode_%d", slot + 1).c_str(), slot);
    ini.WriteInt(L"ProfileData", L"Mode_4", 7);
    ini.WriteString(L"MyXlistIconInfo7", L"ProfileName", L"Work");
    Start(3);

    auto uploaded = [&] { return library.LinkwardMessages().size() >= 2; };
    ASSERT_EQ(ClickAnswering(library, kResetRect, VK_RETURN, uploaded), 1);
    EXPECT_EQ(ini.GetString(L"MyXlistIconInfo7", L"ProfileName", L""), L"Profile 3");
    auto closed = [&] { return !library.FrameMessages(WM_CLOSE).empty(); };
    EXPECT_EQ(ClickAnswering(library, kCloseRect, VK_ESCAPE, closed), 0) << "nothing left unsaved";
}

// Slot 2 is named "Work", with its program list in Work.ini. A reset whose new
// name cannot be recorded is told; the old name keeps working (its program
// list is kept) and nothing is reset or sent. A program list that is there
// but cannot be read (a link that leads nowhere) used to be taken for none:
// the reset went on and deleted it.
TEST(PageResetFailure, AResetThatCannotRenameTheProfileIsToldAndChangesNothing) {
    struct {
        const char* what;
        bool configLocked;
        bool folderAtNewList;   // a folder where "Profile 2.ini" would go
        bool listLeadsNowhere;  // Work.ini a link to a file that is gone
        const wchar_t* toldFile;
    } const cases[] = {
        {"config.ini held by another program", true, false, false, L"config.ini"},
        {"the new program list cannot be made", false, true, false, L"Profile 2.ini"},
        {"the program list a link that leads nowhere", false, false, true, L"Work.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
        tagPROFILE_ICONINFO work = {};
        work.ProfileID = 2;
        wcscpy(work.ProfileName, L"Work");
        ASSERT_TRUE(WriteProfileInfo(2, work));
        const std::wstring workList = testsupport::DataFolder() + L"Profiles\\Work.ini";
        if (c.listLeadsNowhere) {
            ASSERT_TRUE(DeleteFileW(workList.c_str()));
            const std::wstring gone = testsupport::DataFolder() + L"Profiles\\Gone.list";
            ASSERT_TRUE(testsupport::WriteFileBytes(gone, {'[', ']'}));
            ASSERT_TRUE(testsupport::MakeSymbolicLink(workList, L"Gone.list"));
            ASSERT_TRUE(DeleteFileW(gone.c_str()));
        } else {
            ASSERT_TRUE(WritePrivateProfileStringW(L"GROUP", L"LinkExe0", L"C:\\Games\\Game.exe", workList.c_str()));
        }
        WriteDefaultSlot(L"Work");
        const std::wstring newList = testsupport::DataFolder() + L"Profiles\\Profile 2.ini";
        if (c.folderAtNewList) {
            ASSERT_TRUE(CreateDirectoryW(newList.c_str(), nullptr));
        }
        const std::vector<unsigned char> workFile = testsupport::ReadFileBytes(ProfilePath(L"Work"));
        StartInSlot(2);
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(2));
        page.ClearRecords();
        {
            LockedFile config(testsupport::DataFolder() + L"config.ini");
            if (c.configLocked) {
                ASSERT_TRUE(config.Open());
            }
            testsupport::MessageBoxAnswer told;
            auto toldOnce = [&] { return told.Answered() == 1 && told.LastGone(); };
            EXPECT_EQ(ClickAnswering(page, kResetRect, VK_RETURN, toldOnce), 1);
            EXPECT_TRUE(Contains(told.LastText(), c.toldFile)) << testing::PrintToString(told.LastText());
        }
        page.PumpPending();
        EXPECT_TRUE(page.LinkwardMessages().empty());
        EXPECT_NE(FindFilePresence(workList), FILE_ABSENT) << "the old name's program list was deleted";
        wchar_t name[64] = L"";
        GetPrivateProfileStringW(L"MyXlistIconInfo2", L"ProfileName", L"", name, 64,
                                 (testsupport::DataFolder() + L"config.ini").c_str());
        EXPECT_STREQ(name, L"Work");
        EXPECT_EQ(testsupport::ReadFileBytes(ProfilePath(L"Work")), workFile);
        EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 2")));
        EXPECT_FALSE(testsupport::FileExists(newList) && !c.folderAtNewList) << "a program list made for the new name";
        RemoveDirectoryW(newList.c_str());
    }
}

// A reset renames slot 2 from "Work" to "Profile 2": its program list goes
// with it, whole. A list a cut-off save hides for a moment used to be taken
// for none: the new name got an empty list and the old one was lost.
TEST(PageResetRename, AResetTakesTheProgramListAlongAlsoWhileACutOffSaveHidesIt) {
    const std::wstring profiles = testsupport::DataFolder() + L"Profiles\\";
    const std::wstring workList = profiles + L"Work.ini", newList = profiles + L"Profile 2.ini";
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden by a cut-off save" : "in sight");
        EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
        tagPROFILE_ICONINFO work = {};
        work.ProfileID = 2;
        wcscpy(work.ProfileName, L"Work");
        ASSERT_TRUE(WriteProfileInfo(2, work));
        ASSERT_TRUE(WritePrivateProfileStringW(L"GROUP", L"LinkExe0", L"C:\\Games\\Game.exe", workList.c_str()));
        WriteDefaultSlot(L"Work");
        if (hidden) {
            ASSERT_TRUE(testsupport::HideAsCutOffSave(workList));
        }
        StartInSlot(2);
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(2));
        page.ClearRecords();
        auto uploaded = [&] { return page.LinkwardMessages().size() >= 2; };
        EXPECT_EQ(ClickAnswering(page, kResetRect, VK_RETURN, uploaded), 1);

        wchar_t value[MAX_PATH] = L"";
        GetPrivateProfileStringW(L"GROUP", L"LinkExe0", L"", value, MAX_PATH, newList.c_str());
        EXPECT_STREQ(value, L"C:\\Games\\Game.exe") << "the program list was lost";
        GetPrivateProfileStringW(L"GROUP", L"CurrentProfileName", L"", value, MAX_PATH, newList.c_str());
        EXPECT_STREQ(value, L"Profile 2");
        EXPECT_EQ(FindFilePresence(workList), FILE_ABSENT);
        for (const std::wstring& entry : testsupport::FolderEntries(profiles))
            EXPECT_EQ(entry.find(L"~orvek"), std::wstring::npos) << "left by the cut-off save";
        ASSERT_TRUE(DeleteFileW(newList.c_str()));
    }
}

TEST_F(PageCommands, WhileAKeyIsBeingAssignedThePageButtonsDoNothing) {
    Start(1);
    library.Press(KeyRect(10));
    HWND assignment = FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_SingleKey_Dlg");
    ASSERT_NE(assignment, nullptr);
    EXPECT_TRUE(IsWindowVisible(assignment));
    for (const RECT* button : {&kApplyRect, &kOkRect, &kCancelRect, &kCloseRect}) library.Press(*button);
    library.Press(ProfileRect(3));
    library.PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(library.LinkwardMessages().empty());
    EXPECT_TRUE(library.FrameMessages(WM_CLOSE).empty());
    // A profile chosen on the keyboard waits for the dialog, whose key record
    // belongs to the profile it was opened for; then it is followed.
    KeyboardChooses(library.Page(), 0);
    library.PumpPending();
    EXPECT_TRUE(IsWindowEnabled(library.ControlAt(KeyRect(0)))) << "PC mode came while the dialog was open";
    PostMessageW(assignment, WM_CLOSE, 0, 0);
    ASSERT_TRUE(library.PumpUntil([&] { return !IsWindowEnabled(library.ControlAt(KeyRect(0))); }));
    library.PumpPending();
    EXPECT_TRUE(library.LinkwardMessages().empty()) << "Linkward made the choice: nothing to tell it";
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 0);
}

// The keyboard picks profile 1 while the reset question for slot 3 is open:
// the yes resets slot 3's file, and Linkward does not send it, as the keyboard
// is on profile 1 now, which the user is told; the page follows it. The next
// time the page shows profile 3 its reset is offered again, and the yes sends
// it with the reset command.
TEST_F(PageReset, AResetConfirmedWhileTheKeyboardSwitchesResetsTheSlotItAskedAbout) {
    Start(3);
    auto reset = [&] { return testsupport::FileExists(ProfilePath(L"Profile 3")); };
    {
        testsupport::MessageBoxAnswer told;
        ASSERT_EQ(ClickAnswering(library, kResetRect, VK_RETURN, reset, [&] { KeyboardChooses(library.Page(), 1); }),
                  1);
        ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        EXPECT_TRUE(Contains(told.LastText(), L"another profile"));
    }
    ExpectUploadRequest(library.LinkwardMessages(), 1, 3);
    static tagPROFILE_DATA written;
    ASSERT_TRUE(ReadProfileFile(L"Profile 3", nullptr, written));
    EXPECT_EQ(written.Lighting.byLightColor, 0x00FF00u);
    EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 1"))) << "profile 1 was neither reset nor saved";

    // Back on profile 3 (the user's choice), closing offers the reset once more.
    library.Click(ProfileRect(3));
    ASSERT_TRUE(WaitForLinkward(1));
    library.ClearRecords();
    auto closed = [&] { return !library.FrameMessages(WM_CLOSE).empty(); };
    EXPECT_EQ(ClickAnswering(library, kCloseRect, VK_RETURN, closed), 1);
    ASSERT_TRUE(WaitForLinkward(2));
    ExpectUploadRequest(library.LinkwardMessages(), 1);
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 3);
}

// An edit of profile 2, the user clicks profile 3 and the save question opens;
// Linkward tells of the keyboard choosing profile 1 meanwhile. Yes saves
// profile 2's file, which Linkward does not send (the keyboard has left it)
// and the user is told. Where the keyboard chose after the click (or Linkward
// does not say when), the page follows it; where it chose before the click
// and a busy Linkward told it only now, the click is the later act and the
// page goes on to profile 3.
TEST(PageFollowsKeyboard, ASaveConfirmedWhileTheKeyboardSwitchesFollowsTheLaterChoice) {
    const struct {
        const char* when;
        bool beforeTheClick;
        bool timeTold;
        int endsOn;
    } cases[] = {
        {"after the click", false, true, 1},
        {"at a time not told", false, false, 1},
        {"before the click, told late", true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        WriteDefaultSlot(L"Profile 2");
        DeleteFileW(ProfilePath(L"Profile 3").c_str());
        StartInSlot(2);
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(2));
        page.ClearRecords();
        ChangeSavedFile(KEYS_CHANGED, L"Profile 2");
        const DWORD beforeTheClick = GetTickCount() - 1000;
        {
            testsupport::MessageBoxAnswer told;
            ASSERT_EQ(ClickAnswering(
                          page, ProfileRect(3), VK_RETURN, [&] { return SavedKey5(L"Profile 2") == 0; },
                          [&] {
                              const WPARAM notice = !c.timeTold        ? 0
                                                    : c.beforeTheClick ? NoticeOfChoiceMadeAt(beforeTheClick)
                                                                       : ChosenNow();
                              KeyboardChooses(page.Page(), 1, notice);
                          }),
                      1);
            ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
            EXPECT_TRUE(Contains(told.LastText(), L"another profile"));
        }
        const std::vector<PostedMessage> posted = page.LinkwardMessages();
        ASSERT_GE(posted.size(), 2u);
        ExpectUploadRequest(std::vector<PostedMessage>(posted.begin(), posted.begin() + 2), 0, 2);
        EXPECT_TRUE(page.PumpUntil([&] { return ConfigInt(L"Setting", L"Profile") == c.endsOn; }, 10000))
            << "config.ini ends on " << ConfigInt(L"Setting", L"Profile");
        page.PumpPending();
        page.ClearRecords();
        // The page shows the profile it ends on: Apply writes its file.
        page.Click(kApplyRect);
        ASSERT_TRUE(page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; }));
        ExpectUploadRequest(page.LinkwardMessages(), 0, c.endsOn);
        EXPECT_EQ(testsupport::FileExists(ProfilePath(L"Profile 3")), c.endsOn == 3);
    }
}

// Effect, direction and brightness changed on the keyboard, as Linkward
// passes them on: saved into the slot's file, then told to the page. They are
// the current slot's saved lighting: they stay through the lighting panel's
// reload and go out with the next Apply. A change for another slot is that
// slot's, and a notice of a value the file no longer holds (saved over since
// Linkward told it) is old news: the file's value is shown and kept.
TEST_F(PageCommands, KeyboardLightingChangesBecomeTheCurrentProfilesSavedLighting) {
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    data.Lighting.byLightEffect = 5;
    data.Lighting.byLightBright = 2;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
    Start(1);
    HWND page = library.Page();
    data.Lighting.byLightEffect = 3;
    data.Lighting.byLightEffectDirect = 1;
    data.Lighting.byLightBright = 4;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
    PostMessageW(page, WM_LIGHT_EFFECT_CHANGED, 1, 3);
    PostMessageW(page, WM_LIGHT_DIRECTION_CHANGED, 1, 1);
    PostMessageW(page, WM_LIGHT_BRIGHTNESS_CHANGED, 1, 4);
    PostMessageW(page, WM_LIGHT_EFFECT_CHANGED, 2, 7);
    PostMessageW(page, WM_LIGHT_BRIGHTNESS_CHANGED, 1, 9);  // no such level
    library.PumpPending();

    library.Click(kBacklightRect);  // the panel starts from the saved lighting
    library.Click(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, data));
    EXPECT_EQ(data.Lighting.byLightEffect, 3);
    EXPECT_EQ(data.Lighting.byLightEffectDirect, 1);
    EXPECT_EQ(data.Lighting.byLightBright, 4);

    data.Lighting.byLightEffect = 6;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
    PostMessageW(page, WM_LIGHT_EFFECT_CHANGED, 1, 3);
    library.PumpPending();
    library.ClearRecords();
    library.Click(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, data));
    EXPECT_EQ(data.Lighting.byLightEffect, 6) << "an old notice went over the file's newer value";
}

TEST_F(PageCommands, BacklightHidesTheKeysAndBringsBackOnlyRealOnes) {
    Start(1);
    library.Press(kBacklightRect);
    for (int slot : {0, 50, 110}) EXPECT_FALSE(IsWindowVisible(library.ControlAt(KeyRect(slot)))) << slot;
    library.Press(kBacklightRect);
    for (int slot = 0; slot < 111; ++slot) {
        bool missing = slot == 92 || slot == 96 || slot == 108;
        EXPECT_EQ(IsWindowVisible(library.ControlAt(KeyRect(slot))) != 0, !missing) << slot;
    }
}

// A failure message is open when the keyboard switches to profile 2 and then
// to 3: once it is answered the page follows profile 3, as config.ini does,
// asking first about the edits it could not save (no drops them). The next
// Apply is profile 3's, and profile 1's file is left as it was.
TEST(PageFollowsKeyboard, ASwitchWhileAFailureIsToldIsFollowedOnceItIsAnswered) {
    SettingLibrary page;
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedKeys(page));
    const std::wstring file = ProfilePath(L"Profile 1");
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(file);
    {
        ReadOnlyFile unwritable(file);
        ASSERT_TRUE(unwritable.Ok());
        testsupport::BoxAnswer told(testsupport::BoxAnswer::MESSAGES, VK_RETURN, [&] {
            KeyboardChooses(page.Page(), 2);
            KeyboardChooses(page.Page(), 3);
        });
        testsupport::WarningAnswer no(VK_ESCAPE);
        ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
        ASSERT_TRUE(page.PumpUntil([&] { return no.Answered() == 1 && no.LastGone(); }, 10000))
            << "the edits were not asked about before the page followed";
        page.PumpPending();
        EXPECT_EQ(told.Answered(), 1);
    }
    EXPECT_TRUE(page.LinkwardMessages().empty());
    page.Click(kApplyRect);
    ASSERT_TRUE(page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; }));
    ExpectUploadRequest(page.LinkwardMessages(), 0);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 3"))) << "the page stayed on profile 1";
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 3);
}

// The keyboard switches while profile 1 holds edits whose save fails: the
// page stays on profile 1 and asks no more for now, the switch remembered.
// Once the edits are saved (an Apply, which Linkward does not send, as the
// keyboard is on profile 2) the page follows.
TEST(PageFollowsKeyboard, AFollowWhoseSaveFailsWaitsUntilTheEditsAreSaved) {
    SettingLibrary page;
    ASSERT_NO_FATAL_FAILURE(OpenWithUnsavedKeys(page));
    const std::wstring file = ProfilePath(L"Profile 1");
    {
        ReadOnlyFile unwritable(file);
        ASSERT_TRUE(unwritable.Ok());
        testsupport::MessageBoxAnswer told;
        testsupport::WarningAnswer yes(VK_RETURN);
        KeyboardChooses(page.Page(), 2);
        ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        EXPECT_TRUE(Contains(told.LastText(), L"Profile 1.profile"));
        page.PumpUntil([] { return false; }, 300);
        EXPECT_EQ(yes.Answered(), 1) << "the question came again at once";
    }
    {
        testsupport::MessageBoxAnswer told;
        page.Click(kApplyRect);
        ASSERT_TRUE(page.PumpUntil([&] { return SavedKey5() == 0; }));
        ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        EXPECT_TRUE(Contains(told.LastText(), L"another profile")) << "profile 1 was sent to the keyboard on profile 2";
    }
    page.ClearRecords();
    // The page shows profile 2 now: its Apply writes profile 2's file.
    page.Click(kApplyRect);
    ASSERT_TRUE(page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; }));
    ExpectUploadRequest(page.LinkwardMessages(), 0);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 2")));
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
}

// The page starts while another program holds the file with no sharing: it
// says so, naming the file, and an Apply meanwhile is told again and posts
// nothing. The file is let go at the end.
void StartWhileHeldThenApply(SettingLibrary& page, int slot, const std::wstring& file, const wchar_t* named) {
    LockedFile held(file);
    ASSERT_TRUE(held.Open());
    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(page.OpenPage(slot));
    ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    EXPECT_TRUE(Contains(told.LastText(), named)) << testing::PrintToString(told.LastText());
    page.ClearRecords();
    ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
    EXPECT_TRUE(Contains(told.LastText(), named));
    EXPECT_TRUE(page.LinkwardMessages().empty());
}

// Profile 1 with effect 11, brightness 1 and key 5 disabled, held by another
// program with no sharing while the page starts: the page says which file it
// could not read, and an Apply meanwhile is told and saves and sends nothing.
// Once the file is free, Apply sends what it holds.
TEST(PageProfileRead, AProfileHeldAtStartIsToldAndNeverSavedOver) {
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    SetProfileDefaults(1, data, TRUE);
    data.Lighting.byLightEffect = 11;
    data.Lighting.byLightBright = 1;
    data.ButtonSet[5].bySelFunc = KEYCLASS_DISABLE;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
    StartInSlot(1);
    const std::wstring file = ProfilePath(L"Profile 1");
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(file);

    SettingLibrary page;
    ASSERT_NO_FATAL_FAILURE(StartWhileHeldThenApply(page, 1, file, L"Profile 1.profile"));
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
    page.Click(kApplyRect);
    ASSERT_TRUE(page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; }));
    ExpectUploadRequest(page.LinkwardMessages(), 0);
    ResetProfileData(1, data);
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, data));
    EXPECT_EQ(data.Lighting.byLightEffect, 11);
    EXPECT_EQ(data.Lighting.byLightBright, 1);
    EXPECT_EQ(data.ButtonSet[5].bySelFunc, KEYCLASS_DISABLE);
}

// Profile 1 holds effect 11 and brightness 1 and is held with no sharing while
// the page starts: the page says so and shows the slot's reset record. The
// user opens the lighting panel and sets the speed (one value); the hold
// ends; the user clicks the panel's APPLY. The file keeps effect 11 and
// brightness 1 with the one new value: the whole lighting record shown used
// to go over it, effect 0 and brightness 0 with it.
TEST(PageProfileRead, OnlyTheLightingValueChangedGoesOverAProfileReadLate) {
    SettingLibrary page;
    const RECT speed = {5, 60, 105, 75}, panelApply = {120, 60, 170, 80};
    page.WriteSolidBitmap(L"Skins\\Lighting.bmp", 260, 200, RGB(40, 40, 40));
    page.AddSections("<LIGHTING><MAIN_BASE>Lighting.bmp</MAIN_BASE><MAIN_NORMAL>Lighting.bmp</MAIN_NORMAL></LIGHTING>",
                     "<LIGHTING><SLIDER_SPEED>" + SettingLibrary::LayoutValue(speed) + "</SLIDER_SPEED><BUTTON_APPLY>" +
                         SettingLibrary::LayoutValue(panelApply) + "</BUTTON_APPLY></LIGHTING>");
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    SetProfileDefaults(1, data, TRUE);
    data.Lighting.byLightEffect = 11;
    data.Lighting.byLightBright = 1;
    ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
    StartInSlot(1);
    const std::wstring file = ProfilePath(L"Profile 1");
    {
        LockedFile held(file);
        ASSERT_TRUE(held.Open());
        ASSERT_TRUE(OpenToldOfOneFailure(page, 1));
        page.Click(kBacklightRect);
        HWND lighting = nullptr;
        ASSERT_TRUE(page.PumpUntil([&] {
            lighting = FindWindowExW(page.Page(), nullptr, nullptr, L"Orvek RT-P52 Keyboard_Lighting_Dlg");
            return lighting && IsWindowVisible(lighting);
        }));
        // The slider's right end: the top speed.
        RECT track{};
        GetWindowRect(ChildAt(lighting, speed), &track);
        ASSERT_TRUE(testsupport::ClickAt(POINT{track.right - 2, (track.top + track.bottom) / 2}));
        page.ClearRecords();
        page.PumpPending();
    }
    HWND lighting = FindWindowExW(page.Page(), nullptr, nullptr, L"Orvek RT-P52 Keyboard_Lighting_Dlg");
    ASSERT_TRUE(testsupport::ClickWindow(ChildAt(lighting, panelApply)));
    ASSERT_TRUE(page.PumpUntil([&] { return !page.LinkwardMessages().empty(); }));
    EXPECT_EQ(page.LinkwardMessages()[0].message, WM_LIGHTING_UPLOAD);
    ResetProfileData(1, data);
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, data));
    EXPECT_EQ(data.Lighting.byLightSpeed, 4) << "the speed set";
    EXPECT_EQ(data.Lighting.byLightEffect, 11);
    EXPECT_EQ(data.Lighting.byLightBright, 1);
}

// Profile 1 is a symbolic link whose target is gone: the page says it could
// not read it, and an Apply is told again and writes nothing; the link stays,
// and leads to the file once it is back. It used to be taken for a slot
// without a file, and the Apply put a plain file in the link's place.
TEST(PageProfileRead, AProfileLinkThatLeadsNowhereIsToldAndNeverSavedOver) {
    WriteDefaultSlot(L"Elsewhere");
    const std::wstring link = ProfilePath(L"Profile 1"), target = ProfilePath(L"Elsewhere");
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(target);
    ASSERT_TRUE(testsupport::MakeSymbolicLink(link, L"Elsewhere.profile"));
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    StartInSlot(1);
    SettingLibrary page;
    testsupport::MessageBoxAnswer told;
    ASSERT_TRUE(page.OpenPage(1));
    ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    EXPECT_TRUE(Contains(told.LastText(), L"Profile 1.profile")) << testing::PrintToString(told.LastText());
    page.ClearRecords();
    ASSERT_TRUE(ClickUntilTold(page, kApplyRect, told));
    EXPECT_TRUE(Contains(told.LastText(), L"Profile 1.profile"));
    EXPECT_TRUE(page.LinkwardMessages().empty());
    ASSERT_TRUE(testsupport::WriteFileBytes(target, bytes));
    EXPECT_TRUE(testsupport::SameFile(link, target));
    EXPECT_EQ(testsupport::ReadFileBytes(target), bytes);
}

// Profile 2 is held when the user chooses it: the page says so. Once it is
// free, closing asks nothing (the user changed nothing), and nothing is saved
// over it.
TEST(PageProfileRead, AProfileHeldWhenChosenIsToldAndAsksNothingOnceFree) {
    WriteDefaultSlot(L"Profile 2");
    ChangeSavedFile(KEYS_CHANGED, L"Profile 2");
    const std::wstring file = ProfilePath(L"Profile 2");
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(file);
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(1));
    {
        testsupport::HeldFile held(file, 0);
        ASSERT_TRUE(held.Open());
        testsupport::MessageBoxAnswer told;
        ASSERT_TRUE(ClickUntilTold(page, ProfileRect(2), told));
        EXPECT_TRUE(Contains(told.LastText(), L"Profile 2.profile"));
    }
    page.ClearRecords();
    auto closed = [&] { return !page.FrameMessages(WM_CLOSE).empty(); };
    EXPECT_EQ(ClickAnswering(page, kCloseRect, VK_RETURN, closed), 0) << "a question about a file not read";
    page.PumpPending();
    EXPECT_TRUE(page.LinkwardMessages().empty());
    EXPECT_EQ(testsupport::ReadFileBytes(file), before);
}

// config.ini is held by another program while the page starts (it names
// profile 2, whose key 5 is disabled): the page says so and shows the
// defaults, and an Apply meanwhile is told and saves and sends nothing. Once
// config.ini is free, the next Apply shows profile 2, what config.ini names,
// and goes no further; the one after sends it.
TEST(PageProfileRead, AConfigHeldAtStartIsToldAndNothingIsSavedFromDefaults) {
    WriteDefaultSlot(L"Profile 2");
    ChangeSavedFile(KEYS_CHANGED, L"Profile 2");
    StartInSlot(2);
    const std::wstring config = testsupport::DataFolder() + L"config.ini";
    const std::vector<unsigned char> before = testsupport::ReadFileBytes(config);
    SettingLibrary page;
    ASSERT_NO_FATAL_FAILURE(StartWhileHeldThenApply(page, 2, config, L"config.ini"));
    EXPECT_EQ(testsupport::ReadFileBytes(config), before);
    page.Click(kApplyRect);
    page.PumpUntil([&] { return !page.LinkwardMessages().empty(); }, 500);
    EXPECT_TRUE(page.LinkwardMessages().empty()) << "the Apply that read config.ini sent what the page showed";
    page.Click(kApplyRect);
    ASSERT_TRUE(page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; }));
    ExpectUploadRequest(page.LinkwardMessages(), 0);
    EXPECT_EQ(SavedKey5(L"Profile 2"), KEYCLASS_DISABLE);
    EXPECT_FALSE(testsupport::FileExists(ProfilePath(L"Profile 0"))) << "the defaults' profile was saved";
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 2);
}

}  // namespace

namespace {

// Work Linkward could not send (the keyboard was on another profile) is told
// once, then offered as not yet on the keyboard each time the user leaves its
// profile while Linkward has it current, also after the page was started
// again: No keeps it offered; Yes sends it, ahead of the choice it was asked
// for, and then it is offered no more.
TEST(PageNotSent, WorkNotSentIsToldThenOfferedUntilItIsSent) {
    WriteDefaultSlot1();
    // Where the last message or question showed, and what the last question asked.
    RECT shownAt{};
    std::wstring offer;
    auto lookAt = [&](bool question) {
        return [&, question] {
            HWND box = testsupport::FindWarning(question, GetCurrentProcessId());
            GetWindowRect(box, &shownAt);
            if (question) offer = testsupport::WarningText(box);
        };
    };
    auto leaveProfile1 = [&](SettingLibrary& page, WORD answer) {
        page.ClearRecords();
        const int asked = ClickAnswering(
            page, ProfileRect(2), answer, [&] { return ConfigInt(L"Setting", L"Profile") == 2; }, lookAt(true));
        page.PumpPending();
        return asked;
    };
    // Over the middle of the frame that holds the page.
    auto overTheFrame = [&](SettingLibrary& page) {
        RECT frame{};
        GetWindowRect(page.Frame(), &frame);
        return std::abs((shownAt.left + shownAt.right) - (frame.left + frame.right)) <= 2 &&
               std::abs((shownAt.top + shownAt.bottom) - (frame.top + frame.bottom)) <= 2;
    };
    {
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(1));
        SetWindowPos(page.Frame(), nullptr, 330, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        page.SetLinkwardAnswer(LINKWARD_SENDS_NOTHING);
        testsupport::MessageBoxAnswer told(lookAt(false));
        page.Click(kApplyRect);
        ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000))
            << "Linkward's answer was not told";
        EXPECT_NE(told.LastText().find(L"another profile"), std::wstring::npos);
        EXPECT_NE(told.LastText().find(L"P1 "), std::wstring::npos) << "named as the page names it";
        EXPECT_TRUE(overTheFrame(page)) << "told at " << shownAt.left << ", " << shownAt.top;
        ASSERT_TRUE(ReadNotSent(1).Any());
        EXPECT_EQ(leaveProfile1(page, VK_ESCAPE), 1) << "the work was not offered";
        EXPECT_EQ(offer.find(L"P1 is saved"), 0u) << testing::PrintToString(offer) << ": the profile is not named";
        EXPECT_NE(offer.find(L"not yet on the keyboard"), std::wstring::npos);
        EXPECT_TRUE(overTheFrame(page)) << "asked at " << shownAt.left << ", " << shownAt.top;
        ASSERT_EQ(page.LinkwardMessages().size(), 1u);
        EXPECT_EQ(page.LinkwardMessages()[0].message, WM_PROFILE_SELECTED) << "No sent something";
        EXPECT_TRUE(ReadNotSent(1).Any());
        EXPECT_EQ(told.Answered(), 1) << "told more than once";
    }

    StartInSlot(1);
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(1));
    EXPECT_EQ(leaveProfile1(page, VK_RETURN), 1) << "not offered after a restart";
    const std::vector<PostedMessage> posted = page.LinkwardMessages();
    ASSERT_EQ(posted.size(), 3u);
    ExpectUploadRequest({posted[0], posted[1]}, 0, 1);
    EXPECT_EQ(posted[2].message, WM_PROFILE_SELECTED);
    EXPECT_FALSE(ReadNotSent(1).Any()) << "sent, and still marked";

    page.Click(ProfileRect(1));
    ASSERT_TRUE(page.PumpUntil([&] { return ConfigInt(L"Setting", L"Profile") == 1; }));
    EXPECT_EQ(leaveProfile1(page, VK_RETURN), 0) << "offered again once sent";
}

// The page tells in the language the user chose: its words, and the profile
// named as its buttons name it in that language.
TEST(PageNotSent, ToldInTheUsersLanguage) {
    WriteDefaultSlot1();
    StartInSlot(1);
    static tagSETTING_INFO settings;  // too large for the stack
    InitSettings(settings);
    ASSERT_TRUE(ReadConfig(settings));
    settings.Language = 104;  // Japanese
    ASSERT_TRUE(WriteConfig(settings));
    SettingLibrary page;
    CreateDirectoryW((page.Folder() + L"Skins\\Languages").c_str(), nullptr);
    CreateDirectoryW((page.Folder() + L"Skins\\Languages\\JP").c_str(), nullptr);
    const std::string japanese = testsupport::StagedStringsSection(L"Skins\\Languages\\JP\\Strings.xml", "WARN_STRING");
    ASSERT_FALSE(japanese.empty());
    page.WriteText(L"Skins\\Languages\\JP\\Strings.xml",
                   "<Strings><MAIN><PCMODE>PC</PCMODE><PROFILE>\xE3\x83\x97\xE3\x83\xAD</PROFILE></MAIN>" + japanese +
                       "</Strings>");
    ASSERT_TRUE(page.Load());
    page.InitialPageInfo();
    page.PumpPending();
    ASSERT_NE(page.Page(), nullptr);
    page.SetLinkwardAnswer(LINKWARD_SENDS_NOTHING);
    testsupport::MessageBoxAnswer told;
    page.Click(kApplyRect);
    ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000))
        << "Linkward's answer was not told";
    const std::wstring text = told.LastText();
    EXPECT_EQ(text.find(L"\u30D7\u30ED1 \u306F\u4FDD\u5B58\u3055\u308C\u307E\u3057\u305F"), 0u)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"\u5225\u306E\u30D7\u30ED\u30D5\u30A1\u30A4\u30EB"), std::wstring::npos)
        << "not told that the keyboard is on another profile";
}

// The slot the page showed when Apply was clicked: the one its upload was
// announced for.
int AppliedSlot(SettingLibrary& page) {
    page.ClearRecords();
    page.Click(kApplyRect);
    if (!page.PumpUntil([&] { return page.LinkwardMessages().size() >= 2; })) return -1;
    return page.LinkwardMessages()[1].requestSlot;
}

// Linkward takes the user's click after whatever it was doing: a notice of the
// keyboard's choice that comes before Linkward's answer to the click is older
// than the click, and the page stays where the user clicked. A notice after
// the answer is followed, and so is one from a Linkward that answers nothing.
TEST_F(PageCommands, ANoticeOlderThanTheUsersClickIsNotFollowed) {
    Start(1);
    library.SetLinkwardAnswer(LINKWARD_RECORDS_ONLY);
    library.Click(ProfileRect(2));
    ASSERT_TRUE(WaitForLinkward(1));
    const PostedMessage choice = library.LinkwardMessages()[0];
    ASSERT_EQ(choice.message, WM_PROFILE_SELECTED);
    ASSERT_NE(choice.request, 0u);
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, ChosenNow(), 3);
    library.PumpPending();
    EXPECT_EQ(AppliedSlot(library), 2) << "the keyboard's older choice undid the click";

    RequestAnswer answer;
    answer.number = choice.request;
    answer.currentSlot = 2;
    WPARAM wParam;
    LPARAM lParam;
    PackAnswer(answer, wParam, lParam);
    PostMessageW(library.Page(), WM_REQUEST_ANSWERED, wParam, lParam);
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, ChosenNow(), 3);
    library.PumpPending();
    EXPECT_EQ(AppliedSlot(library), 3) << "a choice made after the click was not followed";
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, 0, 0);
    library.PumpPending();
    EXPECT_EQ(AppliedSlot(library), 0) << "a notice as documented was not followed";
}

// Linkward's answers belong to the request they name: an answer with this
// page's count but another page's number (an earlier page's, say) leaves this
// page's request under way, told nothing and offered nothing. Its own answer,
// not sent, is told once, and then the work is offered.
TEST(PageNotSent, AnAnswerToAnotherPagesRequestIsNoAnswerOfThisPages) {
    WriteDefaultSlot1();
    SettingLibrary page;
    ASSERT_TRUE(page.OpenPage(1));
    page.SetLinkwardAnswer(LINKWARD_RECORDS_ONLY);
    ASSERT_EQ(AppliedSlot(page), 1);
    const DWORD number = page.LinkwardMessages()[1].request;
    auto answer = [&](DWORD answered) {
        RequestAnswer notSent;
        notSent.number = answered;
        notSent.outcome = OUTCOME_OTHER_PROFILE;
        notSent.currentSlot = 1;
        WPARAM wParam;
        LPARAM lParam;
        PackAnswer(notSent, wParam, lParam);
        PostMessageW(page.Page(), WM_REQUEST_ANSWERED, wParam, lParam);
    };
    auto chosen = [&](int slot) {
        return [&page, slot] {
            for (const PostedMessage& posted : page.LinkwardMessages())
                if (posted.message == WM_PROFILE_SELECTED && posted.wParam == WPARAM(slot)) return true;
            return false;
        };
    };
    testsupport::MessageBoxAnswer told;
    answer(number ^ 0x10000);
    page.PumpPending();
    ASSERT_TRUE(ReadNotSent(1).Any());
    EXPECT_EQ(ClickAnswering(page, ProfileRect(2), VK_ESCAPE, chosen(2)), 0) << "offered while under way";
    EXPECT_EQ(told.Answered(), 0) << "another page's answer was told";

    page.ClearRecords();
    page.Click(ProfileRect(1));
    ASSERT_TRUE(page.PumpUntil(chosen(1)));
    answer(number);
    ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
    page.ClearRecords();
    EXPECT_EQ(ClickAnswering(page, ProfileRect(2), VK_ESCAPE, chosen(2)), 1) << "not offered once answered";
    EXPECT_EQ(told.Answered(), 1);
}

// Every upload Linkward did not send whole is told once, in words that say why
// and name the file at fault. Leaving the profile then offers it again only
// where sending it again could succeed: while the macro file it could not read
// is still held by another program it is not offered; once free, it is.
TEST(PageNotSent, EachNotSentIsToldOnceWithItsCauseAndOfferedWhereItCouldBeSent) {
    const int macroKey = 44;
    const std::wstring macroPath = testsupport::DataFolder() + L"Macros\\Held.macro";
    const struct {
        const char* what;
        RequestOutcome outcome;
        const wchar_t* told;
        bool macroHeld;
    } cases[] = {
        {"unplugged", OUTCOME_UNPLUGGED, L"plugged in", false},
        {"config.ini unread", OUTCOME_CONFIG_UNREADABLE, L"config.ini", false},
        {"profile unread", OUTCOME_PROFILE_UNREADABLE, L"Profile 1.profile", false},
        {"macro unread", OUTCOME_MACRO_UNREADABLE, L"Held.macro", true},
    };
    static tagPROFILE_DATA data;
    static tagMACRO_INFO macro;
    ASSERT_TRUE(WriteMacroFile(macro, L"Held"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteNotSent(1, NotSentWork()));
        EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
        ResetProfileData(1, data);
        data.ButtonSet[macroKey].bySelFunc = KEYCLASS_MACRO;
        data.ButtonSet[macroKey].byBtnFun = KEYFUNC_MACRO;
        CopyTextField(data.ButtonSet[macroKey].MacroName, L"Held");
        ASSERT_TRUE(WriteProfileFile(data, L"Profile 1", nullptr));
        StartInSlot(1);
        SettingLibrary page;
        ASSERT_TRUE(page.OpenPage(1));
        page.SetUploadOutcome(c.outcome, macroKey);
        auto leave = [&](int to) {
            page.ClearRecords();
            return ClickAnswering(page, ProfileRect(to), VK_ESCAPE,
                                  [to] { return ConfigInt(L"Setting", L"Profile") == to; });
        };
        testsupport::MessageBoxAnswer told;
        {
            testsupport::HeldFile held(macroPath, c.macroHeld ? 0 : FILE_SHARE_READ);
            ASSERT_TRUE(held.Open());
            page.Click(kApplyRect);
            ASSERT_TRUE(page.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
            EXPECT_NE(told.LastText().find(c.told), std::wstring::npos) << testing::PrintToString(told.LastText());
            EXPECT_TRUE(ReadNotSent(1).Any());
            EXPECT_EQ(leave(2), c.macroHeld ? 0 : 1) << "offered where it could not be sent, or not where it could";
        }
        if (c.macroHeld) {
            EXPECT_EQ(leave(1), 0);
            EXPECT_EQ(leave(2), 1) << "not offered once the macro file could be read";
        }
        EXPECT_EQ(told.Answered(), 1) << "told more than once";
    }
}

// Linkward gave up keeping a lighting change made on the keyboard in the
// profile's file: the user is told, with the file. One made before Linkward
// could read config.ini, which names the profile, is told with config.ini.
TEST_F(PageCommands, AKeyboardChangeLinkwardCouldNotKeepIsTold) {
    Start(1);
    const struct {
        WPARAM slot;
        DWORD error;
        const wchar_t* file;
    } cases[] = {
        {1, ERROR_WRITE_PROTECT, L"Profile 1.profile"},
        {KEYBOARD_CHANGE_SLOT_UNKNOWN, ERROR_SHARING_VIOLATION, L"config.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        testsupport::MessageBoxAnswer told;
        PostMessageW(library.Page(), WM_KEYBOARD_CHANGE_NOT_KEPT, c.slot, c.error);
        ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        EXPECT_TRUE(Contains(told.LastText(), c.file)) << testing::PrintToString(told.LastText());
        EXPECT_TRUE(Contains(told.LastText(), L"on the keyboard"));
    }
}

// Without Linkward the profile is saved all the same, and the user is told
// that it did not reach the keyboard: it stays marked as not yet sent. CLOSE
// does not offer it (sending it could not succeed) and loses nothing.
TEST_F(PageCommands, AnApplyWithoutLinkwardIsSavedToldAndKeptAsNotSent) {
    Start(1);
    DestroyWindow(FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"));
    testsupport::MessageBoxAnswer told;
    library.Click(kApplyRect);
    ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000))
        << "nothing told the user that the profile was not sent";
    EXPECT_NE(told.LastText().find(L"Linkward is not running"), std::wstring::npos);
    EXPECT_TRUE(testsupport::FileExists(ProfilePath(L"Profile 1")));
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 1);
    EXPECT_TRUE(ReadNotSent(1).Any());
    auto closed = [&] { return !library.FrameMessages(WM_CLOSE).empty(); };
    EXPECT_EQ(ClickAnswering(library, kCloseRect, VK_RETURN, closed), 0) << "offered what cannot be sent";
    EXPECT_EQ(told.Answered(), 1);
    EXPECT_TRUE(ReadNotSent(1).Any());
}

// The keyboard's profile key pressed twice in a row (to 2, then 3): Linkward
// has recorded profile 3 before the page hears of profile 2. The page follows
// both and ends on profile 3, leaving config.ini and Linkward as they are.
TEST_F(PageCommands, FollowingTheKeyboardLeavesTheChoiceToLinkward) {
    Start(1);
    ASSERT_TRUE(WriteConfigProfile(3));
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, ChosenNow(), 2);
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, ChosenNow(), 3);
    library.PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(library.LinkwardMessages().empty()) << "the page told Linkward of a choice it made itself";
    EXPECT_EQ(ConfigInt(L"Setting", L"Profile"), 3);
    library.Click(kApplyRect);
    ASSERT_TRUE(WaitForLinkward(2));
    ExpectUploadRequest(library.LinkwardMessages(), 0, 3);
}

}  // namespace
