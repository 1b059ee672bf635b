// The warning dialog: image set, buttons and message by type, and the
// answers of its buttons and keys from a real modal run.
#include <gtest/gtest.h>

#include <functional>

#include "ControlTestSupport.h"
#include "GlyphShapes.h"
#include "LibraryFolder.h"
#include "MessageBoxAnswer.h"
#include "RealInput.h"
#include "SkinLookup.h"
#include "TestSupport.h"
#include "WarningDlg.h"

using namespace controltest;

namespace {

// The two backgrounds differ so that one pixel read at (20, 20) tells which image set the dialog
// drew: WARN_0 or WARN_1. The over and down images of both sets share red and blue.
const COLORREF SET0_BACKGROUND = RGB(40, 20, 80);
const COLORREF SET1_BACKGROUND = RGB(20, 80, 40);

// A skin, layout and language in a fresh library folder.
struct WarningFixture : ::testing::Test {
    CRecordingParent owner{{}};
    // The host set in SetUp keeps pointers to these three documents. They must stay alive, and
    // must be reloaded in place rather than replaced, for as long as a dialog reads them.
    CXmlDoc skins, buttons, strings;

    void SetUp() override {
        // The process id in the folder name keeps two test processes from writing the same skin
        // files.
        std::wstring folder = testsupport::ScratchFolder(L"warning-" + std::to_wstring(GetCurrentProcessId()));
        // The paths below are built by appending names straight onto this folder, so the code
        // relies on it ending in a backslash.
        wcscpy(g_szLibraryFolder, folder.c_str());
        CreateDirectoryW((folder + L"Skins").c_str(), nullptr);
        CreateDirectoryW((folder + L"Skins\\Warn").c_str(), nullptr);
        struct {
            const wchar_t* file;
            COLORREF colour;
        } images[] = {{L"w0_n.bmp", SET0_BACKGROUND}, {L"w0_o.bmp", RGB(200, 0, 0)}, {L"w0_d.bmp", RGB(0, 0, 200)},
                      {L"w1_n.bmp", SET1_BACKGROUND}, {L"w1_o.bmp", RGB(200, 0, 0)}, {L"w1_d.bmp", RGB(0, 0, 200)}};
        for (auto& image : images) {
            // Every image is 620 x 230. That is the window size the skinned dialog is expected to
            // take, so a size check also proves the image was used.
            HBITMAP bitmap = MakeSolidBitmap(620, 230, image.colour);
            ASSERT_TRUE(SaveBitmapFile(folder + L"Skins\\Warn\\" + image.file, bitmap));
            DeleteObject(bitmap);
        }
        WriteTextFile(folder + L"Skins.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKINS>"
                      "<WARN_0><MAIN_NORMAL>w0_n.bmp</MAIN_NORMAL><MAIN_OVER>w0_o.bmp</MAIN_OVER>"
                      "<MAIN_DOWN>w0_d.bmp</MAIN_DOWN></WARN_0>"
                      "<WARN_1><MAIN_NORMAL>w1_n.bmp</MAIN_NORMAL><MAIN_OVER>w1_o.bmp</MAIN_OVER>"
                      "<MAIN_DOWN>w1_d.bmp</MAIN_DOWN></WARN_1></SKINS>");
        // Each layout value reads as x, y, width, height, caption. BUTTON_OK_3 at 250,185 with 90
        // x 30 gives the client rectangle (250, 185, 340, 215) that the type-six test expects.
        WriteTextFile(folder + L"Buttons.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><BUTTONS><WARN_DLG>"
                      "<BUTTON_OK>BTN,150,185,90,30,Yes,FALSE</BUTTON_OK>"
                      "<BUTTON_CANCEL>BTN,300,185,90,30,No,FALSE</BUTTON_CANCEL>"
                      "<BUTTON_OK_3>BTN,250,185,90,30,Ok,FALSE</BUTTON_OK_3>"
                      "<BUTTON_EXIT>BTN,580,10,30,30,Close,FALSE</BUTTON_EXIT></WARN_DLG></BUTTONS>");
        // The OK string is "Okay" while the layout caption is "Ok". A button reading "Okay"
        // therefore shows that captions come from the language strings, not the layout.
        WriteTextFile(folder + L"Strings.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><STRINGS>"
                      "<WARN_STRING><WARNING>Warning</WARNING><YES>Yes</YES><NO>No</NO><OK>Okay</OK>"
                      "<SAVE_CHANGE>Save the changes?</SAVE_CHANGE><LAYER_RESET>Reset the profile?</LAYER_RESET>"
                      "<MAXWARN>At most 80 events.</MAXWARN></WARN_STRING>"
                      "<WARN_DLG><BUTTON_EXIT>X</BUTTON_EXIT></WARN_DLG></STRINGS>");
        ASSERT_TRUE(LoadXmlFile((folder + L"Skins.xml").c_str(), skins));
        ASSERT_TRUE(LoadXmlFile((folder + L"Buttons.xml").c_str(), buttons));
        ASSERT_TRUE(LoadXmlFile((folder + L"Strings.xml").c_str(), strings));
        // This installs the three documents and the library folder for the skinned buttons.
        // TearDown resets the host to empty before the fixture's documents are destroyed.
        SetSkinButtonHost({FALSE, &strings, g_szLibraryFolder, &buttons, &skins});
    }
    void TearDown() override { SetSkinButtonHost({}); }
};

// Runs the dialog modally; `act` runs once the dialog is up and painted.
INT_PTR RunModal(CWarningDlg& dialog, std::function<void(HWND)> act) {
    // These are statics because the timer callback must be a captureless lambda to convert to a
    // TIMERPROC, so it cannot capture `act`.
    static std::function<void(HWND)> s_act;
    static bool s_done;
    s_act = std::move(act);
    s_done = false;
    // A thread timer with no window fires every 20 ms inside DoModal's message loop. It waits
    // until the dialog, found by its title, is visible. After that, s_done stops later ticks from
    // running `act` a second time.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND found = FindWindowW(nullptr, L"W7TQX_Warning");
        if (s_done || !found || !IsWindowVisible(found)) return;
        s_done = true;
        // This forces the pending paint to finish, so pixel reads in `act` see the drawn dialog
        // and not a blank one.
        UpdateWindow(found);
        s_act(found);
    });
    // DoModal blocks until `act`, or whatever it triggers, ends the dialog. Its result is the
    // value the button or key chose.
    INT_PTR result = dialog.DoModal();
    KillTimer(nullptr, timer);
    // If the dialog never became visible, `act` never ran and the run ended some other way, so the
    // test fails here.
    EXPECT_TRUE(s_done) << "the dialog never showed";
    return result;
}

// A real click on the button, and a real key pressed in the dialog.
void Click(const CBitmapBtn& button) { EXPECT_TRUE(testsupport::ClickWindow(button.m_hWnd)); }

// The synthesized key goes to the foreground window, so the dialog is brought forward first.
void Key(HWND dialog, UINT key) {
    SetForegroundWindow(dialog);
    testsupport::TypeKey((WORD)key);
}

// The button text colour is white (0xFFFFFF) and both backgrounds are dark colours, so any white
// pixel in the rectangle is taken as drawn text. The scan stops at the first one, and an empty
// rectangle yields false.
bool WhiteIn(HWND window, RECT rect) {
    for (int y = rect.top; y < rect.bottom; y += 1)
        for (int x = rect.left; x < rect.right; x += 1)
            if (PixelAt(window, x, y) == RGB(255, 255, 255)) return true;
    return false;
}

struct AnswerCase {
    const char* name;
    int type;
    int action;  // 0 first button, 1 second, 2 close, 3 Enter, 4 Esc
    INT_PTR expected;
};

// The fixture supplies the skins, and the parameter picks the dialog type and the action that ends
// it.
class WarningAnswers : public WarningFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WarningAnswers, ButtonsAndKeysEndTheRun) {
    // The title and message are empty; only the type and the answer matter here.
    CWarningDlg dialog(&owner, L"", L"", GetParam().type);
    INT_PTR result = RunModal(dialog, [&](HWND window) {
        switch (GetParam().action) {
        case 0: Click(dialog.m_firstButton); break;
        case 1: Click(dialog.m_secondButton); break;
        case 2: Click(dialog.m_closeButton); break;
        case 3: Key(window, VK_RETURN); break;
        default: Key(window, VK_ESCAPE); break;
        }
    });
    EXPECT_EQ(result, GetParam().expected);
}

// Type 5 has two answer buttons, while types 6 and 7 have one. For every type, Escape and the
// close button give IDCANCEL and the first button or Enter gives IDOK. The last argument turns
// each case's name into the test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, WarningAnswers,
                         ::testing::Values(AnswerCase{"YesIsOk", 5, 0, IDOK}, AnswerCase{"NoIsCancel", 5, 1, IDCANCEL},
                                           AnswerCase{"CloseIsCancel", 5, 2, IDCANCEL},
                                           AnswerCase{"EscapeIsCancel", 5, 4, IDCANCEL},
                                           AnswerCase{"EnterIsOk", 6, 3, IDOK}, AnswerCase{"OkIsOk", 6, 0, IDOK},
                                           AnswerCase{"CloseOfOneButtonType", 7, 2, IDCANCEL}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(WarningFixture, TypeSixShowsOneOkButtonOnImageSetOne) {
    CWarningDlg dialog(&owner, L"never shown A", L"never shown B", 6);
    RunModal(dialog, [&](HWND window) {
        CRect rect;
        GetWindowRect(window, &rect);
        // The window takes exactly the 620 x 230 size of the skin image.
        EXPECT_EQ(rect.Width(), 620);
        EXPECT_EQ(rect.Height(), 230);
        EXPECT_TRUE(dialog.m_firstButton.IsWindow());
        // Type six creates only the first answer button; the second window is never made.
        EXPECT_FALSE(dialog.m_secondButton.IsWindow());
        EXPECT_TRUE(dialog.m_closeButton.IsWindow());
        EXPECT_EQ(dialog.m_firstButton.m_strCaption, CString(L"Okay"));
        EXPECT_EQ(dialog.m_firstButton.m_crTextNormal, (COLORREF)0xFFFFFF);
        EXPECT_EQ(dialog.m_closeButton.m_strCaption, CString(L"X"));
        CRect place;
        dialog.m_firstButton.GetWindowRect(&place);
        dialog.ScreenToClient(&place);
        // The button comes from BUTTON_OK_3, not BUTTON_OK, so a one-button type sits in the
        // middle at x 250.
        EXPECT_EQ(place, CRect(250, 185, 340, 215));
        // The set-one background at (20, 20) shows that type six draws the WARN_1 images.
        EXPECT_EQ(PixelAt(window, 20, 20), SET1_BACKGROUND);
        EXPECT_TRUE(WhiteIn(window, CRect(130, 50, 200, 95))) << "the title";
        EXPECT_TRUE(WhiteIn(window, CRect(150, 140, 300, 172))) << "the message";
        // This area left of the text holds no white, so the title and message are not drawn across
        // it.
        EXPECT_FALSE(WhiteIn(window, CRect(20, 100, 120, 180)));
        Key(window, VK_RETURN);
    });
    // Type six reads its message from MAXWARN.
    EXPECT_EQ(CWarningDlg::MessageKey(6), std::wstring(L"MAXWARN"));
}

TEST_F(WarningFixture, TypeFourUsesSetZeroWithYesAndNo) {
    CWarningDlg dialog(&owner, L"", L"", 4);
    RunModal(dialog, [&](HWND window) {
        EXPECT_EQ(dialog.m_firstButton.m_strCaption, CString(L"Yes"));
        EXPECT_EQ(dialog.m_secondButton.m_strCaption, CString(L"No"));
        // Type four draws WARN_0, with its Yes and No captions taken from the strings.
        EXPECT_EQ(PixelAt(window, 20, 20), SET0_BACKGROUND);
        EXPECT_TRUE(WhiteIn(window, CRect(150, 140, 300, 172)));
        Key(window, VK_ESCAPE);
    });
}

// Without its skin entries the dialog keeps its template size: a real click
// on an answer button reaches it.
TEST_F(WarningFixture, MissingSkinKeepsTheTemplateSize) {
    const std::wstring path = std::wstring(g_szLibraryFolder) + L"Skins.xml";
    // An empty SKINS root is written and reloaded into the same document the host points at. The
    // dialog then finds no WARN_ entry.
    ASSERT_TRUE(WriteTextFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?><SKINS></SKINS>"));
    ASSERT_TRUE(LoadXmlFile(path.c_str(), skins));
    // A plain dialog from the same template is created only to measure the template's own window
    // size. It is destroyed before the warning dialog opens.
    RegisterEmptyPopupTemplate();
    CDialog plain(IDD_WARNING);
    ASSERT_TRUE(plain.Create(IDD_WARNING, &owner));
    CRect expected;
    plain.GetWindowRect(&expected);
    plain.DestroyWindow();
    ASSERT_GT(expected.Width(), 0);
    ASSERT_GT(expected.Height(), 0);

    // This is static so that the captureless give-up timer callback can reach the dialog.
    static CWarningDlg* s_open;
    CWarningDlg dialog(&owner, L"", L"", 5);
    s_open = &dialog;
    // Ends a run that the click did not end.
    UINT_PTR giveUp = 0;
    INT_PTR result = RunModal(dialog, [&](HWND window) {
        CRect rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.Width(), expected.Width());
        EXPECT_EQ(rect.Height(), expected.Height());
        // If the click does not end the run within 5 seconds, the timer ends it with 99. That
        // fails the IDCANCEL check instead of hanging the test.
        giveUp = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { s_open->EndDialog(99); });
        Click(dialog.m_secondButton);
    });
    // The give-up timer is removed after the run, so it cannot fire into a later test.
    KillTimer(nullptr, giveUp);
    testsupport::ParkPointer();
    EXPECT_EQ(result, IDCANCEL) << "the NO button was clicked";
}

// A message longer than the skin's message rectangle: the dialog grows
// taller by what the message needs, as wide as its image, the answer button
// moved down with it and the close button left where it was; every line lies
// inside the message's rectangle, and the whole text can be read by others.
TEST_F(WarningFixture, ALongMessageMakesTheDialogTaller) {
    std::wstring message = L"The file could not be saved.";
    for (int paragraph = 0; paragraph < 4; ++paragraph)
        message += L"\nC:\\users\\somebody\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\Profiles\\Profile " +
                   std::to_wstring(paragraph) + L".profile, and some words after the path.";
    // Type 8 has no key of its own, so MessageKey falls back to SAVE_CHANGE. The test checks that
    // it draws the set-one image.
    CWarningDlg dialog(&owner, L"", L"", 8);
    // The text is set before DoModal, so the dialog measures it while sizing itself.
    dialog.SetMessageText(message);
    RunModal(dialog, [&](HWND window) {
        CRect rect;
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.Width(), 620);
        // `extra` is the growth over the image height. For example, a 330-pixel-tall window gives
        // 100.
        const int extra = rect.Height() - 230;
        // 72 pixels is the least growth expected for four added paragraphs.
        EXPECT_GT(extra, 4 * 18) << "four more paragraphs of two lines or more";
        const RECT text = dialog.MessageRect();
        // The message rectangle (150, 140, 586, 172) of the skin keeps its top and width; only its
        // bottom moves down by `extra`.
        EXPECT_EQ(CRect(text), CRect(150, 140, 586, 172 + extra));
        CRect ok, close;
        dialog.m_firstButton.GetWindowRect(&ok);
        dialog.ScreenToClient(&ok);
        // The answer button shifts down by the same `extra`, while the close button at (580, 10,
        // 610, 40) stays put.
        EXPECT_EQ(ok, CRect(250, 185 + extra, 340, 215 + extra));
        dialog.m_closeButton.GetWindowRect(&close);
        dialog.ScreenToClient(&close);
        EXPECT_EQ(close, CRect(580, 10, 610, 40));
        EXPECT_EQ(testsupport::WarningText(window), message);
        EXPECT_FALSE(dialog.MessageShortened());
        const testsupport::ScreenArea drawn = testsupport::GrabClientArea(window, text);
        EXPECT_FALSE(testsupport::InkOnFarEdges(drawn)) << "a line runs out of the message's rectangle";
        // The last 22 pixels of the grown rectangle still hold white, so the final line is drawn
        // at its bottom and not cut off.
        EXPECT_TRUE(WhiteIn(window, CRect(150, 172 + extra - 22, 586, 172 + extra))) << "the last line";
        // Halfway into the added height the background is still the set-one colour, so the image
        // is stretched over the new height.
        EXPECT_EQ(PixelAt(window, 20, 172 + extra / 2), SET1_BACKGROUND) << "the image drawn taller";
        Key(window, VK_RETURN);
    });
}

// Questions open centred over the frame that holds the page asking, kept on
// the screen's work area; with no frame shown, in the middle of the screen.
TEST_F(WarningFixture, OpensCentredOverTheFrameOfItsOwner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // The work area of the primary monitor is the limit the dialog's placement must keep to.
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    const struct {
        const char* name;
        int left, top;  // of the frame, from the work area's top-left corner
        bool shown;
    } cases[] = {{"over the frame", 310, 170, true},
                 {"frame at the screen's corner", work.right - work.left - 300, work.bottom - work.top - 200, true},
                 {"frame hidden", 310, 170, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is a top-level popup and the page is its child. The dialog gets the page as
        // owner, so placement has to climb to the frame.
        HWND frame = CreateWindowExW(0, L"Static", L"frame", WS_POPUP | (c.shown ? WS_VISIBLE : 0), work.left + c.left,
                                     work.top + c.top, 900, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        HWND page = CreateWindowExW(0, L"Static", L"page", WS_CHILD | WS_VISIBLE, 150, 100, 700, 400, frame, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(frame && page);
        CWarningDlg dialog(CWnd::FromHandle(page), L"", L"", 1);
        RunModal(dialog, [&](HWND window) {
            RECT placed{}, over{};
            GetWindowRect(window, &placed);
            if (c.shown) GetWindowRect(frame, &over);
            else over = work;
            EXPECT_TRUE(placed.left >= work.left && placed.top >= work.top && placed.right <= work.right &&
                        placed.bottom <= work.bottom)
                << "off the work area at " << placed.left << ", " << placed.top;
            // When the frame lies inside the work area, the centres must match within one pixel,
            // allowing for integer halving. Otherwise the dialog must be pinned to the work area's
            // right and bottom edges.
            if (over.right <= work.right && over.bottom <= work.bottom) {
                EXPECT_NEAR((placed.left + placed.right) / 2, (over.left + over.right) / 2, 1);
                EXPECT_NEAR((placed.top + placed.bottom) / 2, (over.top + over.bottom) / 2, 1);
            } else {
                EXPECT_EQ(placed.right, work.right);
                EXPECT_EQ(placed.bottom, work.bottom);
            }
            Key(window, VK_ESCAPE);
        });
        // Destroying the frame also destroys its child page before the next case.
        DestroyWindow(frame);
    }
}

// The installed skin with one of the installed languages, as the page asks.
struct StagedWarningFixture : ::testing::Test {
    CRecordingParent owner{{}};
    CXmlDoc skins, buttons, strings;

    void SetUp() override {
        const std::wstring device = testsupport::StageDeviceDir();
        wcscpy(g_szLibraryFolder, device.c_str());
        ASSERT_TRUE(LoadXmlFile((device + L"Skins.xml").c_str(), skins));
        // The installed skin and layout are read once here; the language strings are loaded per
        // language by UseLanguage.
        ASSERT_TRUE(LoadXmlFile((device + L"Buttons.xml").c_str(), buttons));
    }
    void TearDown() override { SetSkinButtonHost({}); }
    void UseLanguage(const wchar_t* code) {
        const std::wstring file = std::wstring(g_szLibraryFolder) + L"Skins\\Languages\\" + code + L"\\Strings.xml";
        ASSERT_TRUE(LoadXmlFile(file.c_str(), strings)) << testing::PrintToString(file);
        // The host is set only after the chosen language's strings have loaded, so each dialog
        // reads that language.
        SetSkinButtonHost({FALSE, &strings, g_szLibraryFolder, &buttons, &skins});
    }
};

// Every question and warning of the pages, in the languages whose glyphs no
// Latin face holds: the title and the message show a shape for (nearly)
// every character, not one box for all.
TEST_F(StagedWarningFixture, QuestionsReadInTheCjkLanguages) {
    const struct {
        int type;
        const wchar_t* key;
    } questions[] = {{1, L"SAVE_CHANGE"}, {5, L"LAYER_RESET"}, {1, L"NOT_SENT"}, {6, L"MAXWARN"}};
    for (const wchar_t* language : {L"JP", L"KR", L"CS", L"CT"}) {
        ASSERT_NO_FATAL_FAILURE(UseLanguage(language));
        const std::wstring title = GetXmlValue(strings, L"WARN_STRING", L"WARNING");
        for (const auto& question : questions) {
            const std::wstring message = GetXmlValue(strings, L"WARN_STRING", question.key);
            SCOPED_TRACE(testing::PrintToString(std::wstring(language) + L" " + question.key + L": " + message));
            // An empty string would make the glyph checks pass with nothing drawn.
            ASSERT_FALSE(message.empty());
            CWarningDlg dialog(&owner, L"", L"", question.type);
            dialog.SetMessageText(message);
            RunModal(dialog, [&](HWND window) {
                // This is the title's area in the installed skin; the message area comes from the
                // dialog itself.
                const testsupport::ScreenArea titleArea = testsupport::GrabClientArea(window, {130, 50, 380, 95});
                const testsupport::ScreenArea messageArea = testsupport::GrabClientArea(window, dialog.MessageRect());
                // ShowsItsGlyphs compares the distinct drawn shapes with the distinct characters.
                // On failure both counts are printed.
                EXPECT_TRUE(testsupport::ShowsItsGlyphs(titleArea, title))
                    << testsupport::DistinctGlyphShapes(titleArea) << " shapes for the title";
                EXPECT_TRUE(testsupport::ShowsItsGlyphs(messageArea, message))
                    << testsupport::DistinctGlyphShapes(messageArea) << " shapes for "
                    << testsupport::DistinctCharacters(message) << " characters";
                Key(window, VK_ESCAPE);
            });
        }
    }
}

TEST(WarningMessages, KeyOfEachType) {
    struct {
        int type;
        const wchar_t* key;
    } cases[] = {{1, L"SAVE_CHANGE"},  {2, L"DEL_MACRO"},         {3, L"DEL_SPECTRUM"}, {5, L"LAYER_RESET"},
                 {6, L"MAXWARN"},      {7, L"RECORD_OUTOFRANGE"}, {0, L"SAVE_CHANGE"},  {4, L"SAVE_CHANGE"},
                 {-3, L"SAVE_CHANGE"}, {8, L"SAVE_CHANGE"}};
    // Keys are compared as C wide strings. Types 0, 4, 8 and -3 have no key of their own and fall
    // back to SAVE_CHANGE, even though type 4 is a valid dialog type.
    for (auto& c : cases) EXPECT_STREQ(CWarningDlg::MessageKey(c.type), c.key) << c.type;
}

}  // namespace
