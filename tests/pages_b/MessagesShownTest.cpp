// Every message and question of the page as the user sees it: in the
// installed warning dialog and the user's language, drawn with real glyphs,
// nothing of it cut off, over the frame that tells it. Each is answered with a
// real key. With ORVEK_TEST_PICTURES naming a folder, a picture of each is
// kept there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "DataFolder.h"
#include "GlyphShapes.h"
#include "LibraryFolder.h"
#include "LibraryLoader.h"
#include "LibraryState.h"
#include "MessageBoxAnswer.h"
#include "RealInput.h"
#include "SaveFailure.h"
#include "SkinLookup.h"
#include "TestSupport.h"
#include "WarningDlg.h"

namespace {

// What the test saw of a message while it was open.
struct Seen {
    // shown stays false when no warning window is found; the fields below start at their failing
    // values, so a message that never opened fails every check in ExpectReadsWhole.
    bool shown = false;
    std::wstring text;
    RECT dialog{}, message{};  // the dialog on the screen; its message in its client area
    // Counts of distinct glyph shapes, used only in the failure messages.
    int titleShapes = 0, messageShapes = 0;
    bool titleReads = false, messageReads = false;
    bool cutOff = true;        // ink on the message's far edges
    bool shortened = true;     // a paragraph lost its middle
    bool belowButtons = true;  // the message runs into an answer button below it
};

// Finds this process's open warning, of the question kind or the message kind, paints it, and
// records its text, its places, what its glyphs show and whether anything overlaps; returns with
// shown false when none is open.
Seen Look(bool question, const std::wstring& picture) {
    Seen seen;
    HWND box = testsupport::FindWarning(question, GetCurrentProcessId());
    if (!box) return seen;
    // Pending painting is done first, so the pixels grabbed below are the ones the user sees.
    UpdateWindow(box);
    seen.shown = true;
    seen.text = testsupport::WarningText(box);
    const auto* dialog = dynamic_cast<const CWarningDlg*>(CWnd::FromHandlePermanent(box));
    // A window that is not a CWarningDlg counts as shortened.
    seen.shortened = !dialog || dialog->MessageShortened();
    GetWindowRect(box, &seen.dialog);
    HWND text = GetDlgItem(box, WARNING_TEXT_ID);
    GetWindowRect(text, &seen.message);
    // The message's screen rectangle is mapped into the dialog's client coordinates; a RECT passes
    // as its two corner POINTs.
    MapWindowPoints(nullptr, box, (POINT*)&seen.message, 2);
    std::wstring characters = seen.text;
    // Line breaks are dropped, so the glyphs drawn are compared only with characters that are
    // drawn.
    characters.erase(std::remove(characters.begin(), characters.end(), L'\n'), characters.end());
    const testsupport::ScreenArea message = testsupport::GrabClientArea(box, seen.message);
    seen.messageShapes = testsupport::DistinctGlyphShapes(message);
    seen.messageReads = testsupport::ShowsItsGlyphs(message, characters);
    seen.cutOff = testsupport::InkOnFarEdges(message);
    // The title is read from a fixed band of the client area and compared with the WARNING text of
    // the strings now loaded.
    const testsupport::ScreenArea title = testsupport::GrabClientArea(box, {130, 50, 380, 95});
    const std::wstring titleText = GetXmlValue(g_docStrings, L"WARN_STRING", L"WARNING");
    seen.titleShapes = testsupport::DistinctGlyphShapes(title);
    seen.titleReads = testsupport::ShowsItsGlyphs(title, titleText);
    // An answer button lies over the message when any other child's top edge falls between the
    // message's top and bottom.
    seen.belowButtons = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, box, (POINT*)&place, 2);
        if (child != text && place.top >= seen.message.top && place.top < seen.message.bottom) seen.belowButtons = true;
    }
    // Kept only when the picture folder is set, as the file's heading says.
    testsupport::KeepPicture(testsupport::GrabWindow(box), picture);
    return seen;
}

// The installed library's skin and layout with one of its languages, and a
// frame on the screen that owns the messages.
class ShownMessages : public ::testing::Test {
protected:
    // The staged device folder becomes the library folder, its skin and button documents are
    // loaded and registered, and a visible popup frame is made at (290, 170), 1330 by 560, to own
    // every message. No strings are loaded here: each test calls UseLanguage before it shows
    // anything.
    void SetUp() override {
        const std::wstring device = testsupport::StageDeviceDir();
        wcscpy_s(g_szLibraryFolder, device.c_str());
        ASSERT_TRUE(LoadXmlFile((device + L"Skins.xml").c_str(), g_docSkins));
        ASSERT_TRUE(LoadXmlFile((device + L"Buttons.xml").c_str(), g_docButtons));
        RegisterLibraryDocuments();
        RegisterLibraryTemplates();
        m_frame = CreateWindowExW(0, L"Static", L"frame", WS_POPUP | WS_VISIBLE, 290, 170, 1330, 560, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_frame);
        // The pointer is parked after each test; the frame has been destroyed first.
        testsupport::ParkPointer();
    }
    void UseLanguage(const std::wstring& file) {
        ASSERT_TRUE(LoadXmlFile((testsupport::StageDeviceDir() + file).c_str(), g_docStrings));
    }

    // Runs show (which opens a message, or a question) and looks at what it
    // showed while it was open; it is answered with Enter (OK) or Esc (NO).
    Seen Shown(bool question, const std::wstring& picture, const std::function<void()>& show) {
        Seen seen;
        if (question) {
            // The answerer is set up before show is called, and its callback looks at the dialog
            // while it is still open; each message must be answered exactly once.
            testsupport::WarningAnswer no(VK_ESCAPE, [&] { seen = Look(true, picture); });
            show();
            EXPECT_EQ(no.Answered(), 1);
        } else {
            testsupport::MessageBoxAnswer told([&] { seen = Look(false, picture); });
            show();
            EXPECT_EQ(told.Answered(), 1);
        }
        return seen;
    }

    void ExpectReadsWhole(const Seen& seen) {
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.titleReads) << seen.titleShapes << " shapes in the title";
        EXPECT_TRUE(seen.messageReads) << seen.messageShapes << " shapes";
        EXPECT_FALSE(seen.cutOff) << "a line runs through the message's far edge";
        EXPECT_FALSE(seen.shortened) << "a sentence or path lost its middle";
        EXPECT_FALSE(seen.belowButtons) << "an answer button lies over the message";
        // The message begins at least 140 pixels down the client area, below the title band, which
        // ends at 95.
        EXPECT_GE(seen.message.top, 140);
        EXPECT_LE(seen.message.right, seen.dialog.right - seen.dialog.left);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(m_frame, MONITOR_DEFAULTTONEAREST), &monitor);
        // Only the vertical extent is checked against the monitor's work area.
        EXPECT_TRUE(seen.dialog.top >= monitor.rcWork.top && seen.dialog.bottom <= monitor.rcWork.bottom)
            << "the dialog runs off the screen";
        // Over the frame that tells it.
        RECT frame{};
        GetWindowRect(m_frame, &frame);
        // The two centres use integer halving, so they may differ by one pixel.
        EXPECT_NEAR((seen.dialog.left + seen.dialog.right) / 2, (frame.left + frame.right) / 2, 1);
        EXPECT_NEAR((seen.dialog.top + seen.dialog.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
    }

    HWND m_frame = nullptr;
};

// name also ends the picture's file name, after the language's code.
struct Message {
    const char* name;
    bool question;
    std::function<void(HWND owner)> show;
};

std::vector<Message> EveryMessage() {
    const std::wstring data = testsupport::DataFolder();
    const std::wstring profileFile = data + L"Profiles\\Profile 1.profile", config = data + L"config.ini";
    const std::wstring macroFile = data + L"Macros\\A macro with a long name of forty-nine characters.macro";
    // asked is what an upload of profile 1 asks for; nothing is a SentParts with no part reached.
    const SentParts asked = PartsAsked(REQUEST_UPLOAD, 1, true), nothing;
    SentParts resetOnly;
    // Only the reset reached the keyboard.
    resetOnly.reset = true;
    std::vector<Message> messages = {
        {"save-profile", false,
         [=](HWND owner) {
             ShowSaveFailure(owner, profileFile, ERROR_SHARING_VIOLATION, ProfileShown(1, L"Profile 1"));
         }},
        {"save-file", false, [=](HWND owner) { ShowSaveFailure(owner, config, ERROR_DISK_FULL); }},
        {"read-profile", false,
         [=](HWND owner) { ShowReadFailure(owner, profileFile, ERROR_FILE_CORRUPT, ProfileShown(1, L"Gaming")); }},
        {"read-busy", false, [=](HWND owner) { ShowReadFailure(owner, config, ERROR_TIMEOUT); }},
        {"save-macro", false,
         [=](HWND owner) { ShowMacroSaveFailure(owner, L"Fire", macroFile, ERROR_ACCESS_DENIED); }},
        {"keyboard-change", false,
         [=](HWND owner) {
             ShowKeyboardChangeNotKept(owner, ProfileShown(2, L"Profile 2"), profileFile, ERROR_WRITE_PROTECT);
         }},
        {"keyboard-change-no-profile", false,
         [=](HWND owner) { ShowKeyboardChangeOfNoKnownProfileNotKept(owner, config, ERROR_LOCK_VIOLATION); }},
        {"send-again", true, [=](HWND owner) { AskSendAgain(owner, ProfileShown(3, L"Profile 3")); }},
    };
    const struct {
        const char* name;
        RequestOutcome outcome;
        std::wstring file;
        SentParts reached;
    } outcomes[] = {
        {"other-profile", OUTCOME_OTHER_PROFILE, L"", resetOnly},
        {"unplugged", OUTCOME_UNPLUGGED, L"", nothing},
        {"config-unreadable", OUTCOME_CONFIG_UNREADABLE, config, nothing},
        {"profile-unreadable", OUTCOME_PROFILE_UNREADABLE, profileFile, nothing},
        {"macro-unreadable", OUTCOME_MACRO_UNREADABLE, macroFile, resetOnly},
        {"no-linkward", OUTCOME_NO_LINKWARD, L"", nothing},
        {"linkward-stopped", OUTCOME_LINKWARD_STOPPED, L"", nothing},
        {"left-unsent", OUTCOME_LEFT_UNSENT, L"", nothing},
    };
    // The lambda copies the file, the outcome, what reached and asked, so it keeps nothing of the
    // outcomes array, which ends when EveryMessage returns.
    for (const auto& o : outcomes) {
        const std::wstring file = o.file;
        const RequestOutcome outcome = o.outcome;
        const SentParts reached = o.reached;
        messages.push_back({o.name, false, [=](HWND owner) {
                                ShowNotSent(owner, ProfileShown(1, L"Profile 1"), outcome, file, reached, asked);
                            }});
    }
    return messages;
}

// Japanese and German: every message and question.
TEST_F(ShownMessages, EveryMessageReadsWholeInJapaneseAndGerman) {
    // 16 messages in each of the two languages: the eight above and one for each of the eight
    // outcomes.
    for (const auto& language : {std::make_pair(L"jp", L"Skins\\Languages\\JP\\Strings.xml"),
                                 std::make_pair(L"ge", L"Skins\\Languages\\GE\\Strings.xml")}) {
        ASSERT_NO_FATAL_FAILURE(UseLanguage(language.second));
        for (const Message& message : EveryMessage()) {
            // Such as "jp-save-profile"; the narrow name is widened one char at a time.
            const std::wstring picture =
                std::wstring(language.first) + L"-" + std::wstring(message.name, message.name + strlen(message.name));
            const Seen seen = Shown(message.question, picture, [&] { message.show(m_frame); });
            SCOPED_TRACE(testing::PrintToString(picture + L": " + seen.text));
            ExpectReadsWhole(seen);
        }
    }
}

// The other languages, with the longest messages and the question.
TEST_F(ShownMessages, TheLongestMessagesReadWholeInTheOtherLanguages) {
    // The longest three messages and the one question; every other message is skipped in these
    // languages.
    const char* longest[] = {"save-profile", "macro-unreadable", "keyboard-change-no-profile", "send-again"};
    for (const auto& language :
         {std::make_pair(L"en", L"Strings.xml"), std::make_pair(L"fr", L"Skins\\Languages\\FR\\Strings.xml"),
          std::make_pair(L"kr", L"Skins\\Languages\\KR\\Strings.xml"),
          std::make_pair(L"cs", L"Skins\\Languages\\CS\\Strings.xml"),
          std::make_pair(L"ct", L"Skins\\Languages\\CT\\Strings.xml")}) {
        ASSERT_NO_FATAL_FAILURE(UseLanguage(language.second));
        for (const Message& message : EveryMessage()) {
            if (std::none_of(std::begin(longest), std::end(longest),
                             [&](const char* name) { return strcmp(name, message.name) == 0; }))
                continue;
            const std::wstring picture =
                std::wstring(language.first) + L"-" + std::wstring(message.name, message.name + strlen(message.name));
            const Seen seen = Shown(message.question, picture, [&] { message.show(m_frame); });
            SCOPED_TRACE(testing::PrintToString(picture + L": " + seen.text));
            ExpectReadsWhole(seen);
        }
    }
}

}  // namespace
