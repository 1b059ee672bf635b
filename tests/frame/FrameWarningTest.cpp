// The frame's warning dialog in this process: which buttons each type gets,
// where the layout document puts them, and what each answer returns.
#include <gtest/gtest.h>

#include "FrameGlobals.h"
#include "FrameTestSupport.h"
#include "FrameWarningDlg.h"
#include "ShellwardDlg.h"
#include "SkinLookup.h"

using namespace frametest;

namespace {

// Every pixel is dark; only the picture's size matters to these tests.
bool Dark(int, int) { return false; }

// What the test does to the dialog once it shows; run from a timer inside the modal loop.
enum class Answer { FirstButton, SecondButton, TitleThenEsc, Enter, Esc };

// Kept global because the timer callback has no context argument; Run resets it and the test reads
// it after DoModal returns.
struct Scenario {
    Answer answer;
    std::vector<std::wstring> keysSeen;  // the layout keys of the dialog's buttons
    SIZE size = {};
    RECT placed = {};  // where it showed on the screen
    bool acted = false;
} g_scenario;

// The thread timer fires from inside DoModal's message loop every 20 ms, so it runs until the
// dialog is visible; acted makes it act once.
void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(nullptr, L"R55XWaning");
    if (!dialog || g_scenario.acted || !IsWindowVisible(dialog)) return;
    g_scenario.acted = true;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        g_scenario.keysSeen.push_back(WarningKeyOf(child));
    RECT window;
    GetWindowRect(dialog, &window);
    g_scenario.size = {window.right - window.left, window.bottom - window.top};
    g_scenario.placed = window;
    // Posts the click as WM_COMMAND with the button's handle in lParam and 0 in wParam.
    auto click = [&](HWND button) { PostMessageW(dialog, WM_COMMAND, 0, (LPARAM)button); };
    const std::vector<std::wstring>& keys = g_scenario.keysSeen;
    switch (g_scenario.answer) {
    case Answer::FirstButton: click(WarningButton(dialog, keys[0].c_str())); break;
    // Relies on the dialog having at least two children, as every case that uses SecondButton
    // does.
    case Answer::SecondButton: click(WarningButton(dialog, keys[1].c_str())); break;
    // The Esc that follows ends the dialog even when a click on the title strip does nothing.
    case Answer::TitleThenEsc:
        click(WarningButton(dialog, L"TEXT_TITLE"));
        PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case Answer::Enter: PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0); break;
    case Answer::Esc: PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0); break;
    }
}

class FrameWarning : public ::testing::Test {
protected:
    // Only WARN_0, with its three 300x120 pictures, and the extra WARN_9, with one 310x130
    // picture, have pictures of their own; other types use none. The files are written before the
    // base folder is set and both documents are loaded into the globals.
    static void SetUpTestSuite() {
        std::wstring base = testsupport::ScratchFolder(L"warning");
        CreateDirectoryW((base + L"FrameSkins").c_str(), nullptr);
        CreateDirectoryW((base + L"FrameSkins\\Warn").c_str(), nullptr);
        for (const wchar_t* name : {L"warn_n.bmp", L"warn_o.bmp", L"warn_d.bmp"})
            WriteBmp(base + L"FrameSkins\\Warn\\" + name, 300, 120, Dark);
        WriteBmp(base + L"FrameSkins\\Warn\\nine.bmp", 310, 130, Dark);
        std::string skins = FrameSkins(false);
        // Puts the WARN_9 section just before the closing tag so it lands inside the root.
        skins.insert(skins.find("</FrameSkins>"), "<WARN_9><MAIN_NORMAL>nine.bmp</MAIN_NORMAL></WARN_9>\n");
        WriteUtf8(base + L"FrameSkins.xml", skins);
        WriteUtf8(base + L"FrameButtons.xml", FRAME_BUTTONS);
        RegisterFrameTemplates();
        SetBaseFolder(base);
        LoadXmlFile((base + L"FrameSkins.xml").c_str(), g_docFrameSkins);
        LoadXmlFile((base + L"FrameButtons.xml").c_str(), g_docFrameButtons);
    }
    // Scenario{answer} sets every other field back to its default. The timer must exist before
    // DoModal, which blocks until Act's posted input ends the dialog.
    INT_PTR Run(int type, Answer answer, CWnd* owner = nullptr) {
        g_scenario = Scenario{answer};
        UINT_PTR timer = SetTimer(nullptr, 0, 20, Act);
        frame::CWarningDlg dialog(owner, L"text A", L"text B", type);
        INT_PTR result = dialog.DoModal();
        KillTimer(nullptr, timer);
        return result;
    }
};

struct WarningCase {
    int type;
    Answer answer;
    std::vector<std::wstring> buttons;  // first, [second,] title strip
    INT_PTR result;
    SIZE picture;  // the size of the type's own picture; {0, 0}: it has none
};

// Type 9 gets the same buttons as type 1 but is sized to its own picture; types 0 and 6 show only
// BUTTON_OK_3; Enter on type 0 gives IDOK and Esc gives IDCANCEL.
const WarningCase kCases[] = {
    {0, Answer::FirstButton, {L"BUTTON_OK_3", L"TEXT_TITLE"}, IDOK, {300, 120}},
    {0, Answer::Enter, {L"BUTTON_OK_3", L"TEXT_TITLE"}, IDOK, {300, 120}},
    {0, Answer::Esc, {L"BUTTON_OK_3", L"TEXT_TITLE"}, IDCANCEL, {300, 120}},
    {1, Answer::SecondButton, {L"BUTTON_OK", L"BUTTON_CANCEL", L"TEXT_TITLE"}, IDCANCEL, {0, 0}},
    {9, Answer::FirstButton, {L"BUTTON_OK", L"BUTTON_CANCEL", L"TEXT_TITLE"}, IDOK, {310, 130}},
    {5, Answer::SecondButton, {L"BUTTON_OK_2", L"BUTTON_CANCEL_2", L"TEXT_TITLE"}, IDCANCEL, {0, 0}},
    {6, Answer::TitleThenEsc, {L"BUTTON_OK_3", L"TEXT_TITLE"}, IDCANCEL, {0, 0}},
};

}  // namespace

TEST_F(FrameWarning, ButtonsAndAnswersByType) {
    for (const WarningCase& c : kCases) {
        // The answer is printed as its enum value; Enter, for example, shows as 3.
        SCOPED_TRACE("type " + std::to_string(c.type) + " answer " + std::to_string((int)c.answer));
        EXPECT_EQ(Run(c.type, c.answer), c.result);
        // The ASSERT leaves the whole test, so later cases are skipped when the dialog never
        // appeared.
        ASSERT_TRUE(g_scenario.acted);
        EXPECT_EQ(g_scenario.keysSeen, c.buttons);
        // Sizes are checked only for types with a picture (cx non-zero).
        if (c.picture.cx) {  // sized to the picture of its own section
            EXPECT_EQ(g_scenario.size.cx, c.picture.cx);
            EXPECT_EQ(g_scenario.size.cy, c.picture.cy);
        }
    }
}

TEST_F(FrameWarning, CaptionsComeFromStringsXmlOfTheBaseFolderAtTheFirstButton) {
    // Shellward's folder and a device's: the base folder when the first button is made counts.
    std::wstring own = GetBaseFolder();
    std::wstring device = testsupport::ScratchFolder(L"device");
    auto strings = [](const char* caption) {
        return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Strings><WARN_DLG><BUTTON_OK_3>") + caption +
               "</BUTTON_OK_3></WARN_DLG></Strings>\n";
    };
    ASSERT_TRUE(WriteUtf8(own + L"strings.xml", strings("Close")));
    ASSERT_TRUE(WriteUtf8(device + L"strings.xml", strings("Shut")));
    // Type 0 is used because its only button, BUTTON_OK_3, is the one these strings name.
    SetBaseFolder(device);
    EXPECT_EQ(Run(0, Answer::Esc), IDCANCEL);
    SetBaseFolder(own);
    // The base folder is already back at Shellward's own folder, yet the document still holds the
    // device's "Shut", so it was read while the dialog ran under the device folder.
    EXPECT_EQ(GetXmlValue(g_docFrameStrings, L"WARN_DLG", L"BUTTON_OK_3"), L"Shut");
}

// The warning opens in the middle of the frame that shows it, or of the
// screen while no frame is shown yet, not at the screen's corner.
TEST_F(FrameWarning, OpensCentredOverItsFrame) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    // The frame's middle sits at work.left + 330 + 400 = work.left + 730 and at work.top + 190 +
    // 250 = work.top + 440, away from the work area's own middle.
    HWND frame = CreateWindowExW(0, L"Static", L"frame", WS_POPUP | WS_VISIBLE, work.left + 330, work.top + 190, 800,
                                 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    RECT over{};
    GetWindowRect(frame, &over);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "over the frame" : "no frame shown");
        EXPECT_EQ(Run(0, Answer::Esc, shown ? CWnd::FromHandle(frame) : nullptr), IDCANCEL);
        ASSERT_TRUE(g_scenario.acted);
        const RECT& placed = g_scenario.placed;
        const RECT& middleOf = shown ? over : work;
        // A tolerance of 1 allows for halving odd widths and heights in integer arithmetic.
        EXPECT_NEAR((placed.left + placed.right) / 2, (middleOf.left + middleOf.right) / 2, 1);
        EXPECT_NEAR((placed.top + placed.bottom) / 2, (middleOf.top + middleOf.bottom) / 2, 1);
    }
    // The frame is destroyed only when every ASSERT above has passed.
    DestroyWindow(frame);
}
