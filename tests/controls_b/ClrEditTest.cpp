// The coloured edit box: refused characters, key-release notices, colours.
// Keys are typed for real into the focused box (so these run one at a time).
#include <gtest/gtest.h>

#include "ClrEdit.h"
#include "ControlTestSupport.h"
#include "Messages.h"
#include "RealInput.h"

using namespace controltest;

namespace {

struct TypingCase {
    const char* name;
    const wchar_t* initial;
    const wchar_t* typed;
    const wchar_t* expected;
};

class ClrEditTyping : public ::testing::TestWithParam<TypingCase> {};

// The caret is put at the end of the initial text, so typed characters are appended.
TEST_P(ClrEditTyping, FilterRefusesSomeCharacters) {
    CRecordingParent parent({});
    CClrEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &parent, 5));
    edit.SetWindowText(GetParam().initial);
    int end = edit.GetWindowText().GetLength();
    edit.SetSel(end, end);
    edit.SetFocus();
    ASSERT_EQ(GetFocus(), edit.m_hWnd);
    // A last letter shows when every typed key has been handled.
    testsupport::TypeText(std::wstring(GetParam().typed) + L"z");
    const CString expected = CString(GetParam().expected) + L"z";
    // No ASSERT here, so a timeout still reaches the EXPECT below, which shows the text actually
    // present.
    PumpUntil([&] { return edit.GetWindowText() == expected; });
    EXPECT_EQ(edit.GetWindowText(), expected);
}

// A minus is refused only when the text already holds one, whatever the caret's place; a dot and a
// slash are always refused; other characters pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ClrEditTyping,
                         ::testing::Values(TypingCase{"MinusIntoTextWithout", L"12", L"-", L"12-"},
                                           TypingCase{"SecondMinusRefused", L"", L"-5-", L"-5"},
                                           TypingCase{"MinusRefusedWhenTextHasOne", L"-3", L"-", L"-3"},
                                           TypingCase{"DotAndSlashNeverEnter", L"", L"./1.2/3", L"123"},
                                           TypingCase{"OtherCharactersPass", L"", L"ab+,", L"ab+,"}),
                         [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(ClrEdit, EveryKeyReleaseIsPostedToTheParent) {
    CRecordingParent parent({WM_CLREDIT_KEYUP});
    CClrEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &parent, 5));
    edit.SetFocus();
    ASSERT_EQ(GetFocus(), edit.m_hWnd);
    const UINT keys[] = {VK_LEFT, VK_RETURN, 'A', VK_SHIFT};
    // Arrow, Return, a letter and Shift are each pressed and released for real in the focused box.
    for (UINT key : keys) testsupport::TypeKey((WORD)key);
    PumpUntil([&] { return parent.Of(WM_CLREDIT_KEYUP).size() >= 4; });
    auto notices = parent.Of(WM_CLREDIT_KEYUP);
    ASSERT_EQ(notices.size(), 4u);
    // One posted notice for every release, in typing order, with the virtual key in wParam and 0
    // in lParam.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(notices[i].wParam, keys[i]);
        EXPECT_EQ(notices[i].lParam, 0);
        EXPECT_TRUE(notices[i].posted);
    }
}

TEST(ClrEdit, PaintsItsOwnColoursAndFollowsAChange) {
    CRecordingParent parent({});
    CClrEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_CENTER, CRect(10, 10, 200, 34), &parent, 5));
    edit.m_textColour = RGB(0, 0, 0);
    edit.m_backgroundColour = RGB(255, 255, 255);
    edit.SetWindowText(L"88");
    // The first paint goes through the parent, which also paints the edit child inside it.
    PaintNow(parent);
    // (3, 12) is near the left edge of centred text, so it shows background.
    EXPECT_EQ(PixelAt(edit, 3, 12), RGB(255, 255, 255));
    edit.m_backgroundColour = 0x1D1B1A;
    edit.m_textColour = 0xFFFFFF;
    // Changing the fields and repainting only the edit shows the new colours, with no call to
    // apply them.
    PaintNow(edit);
    EXPECT_EQ(PixelAt(edit, 3, 12), (COLORREF)0x1D1B1A);
    // The text is drawn in the text colour somewhere in the middle.
    bool textSeen = false;
    // ES_CENTER puts the short "88" near the middle of the 190-pixel box, so only columns 80..109
    // are searched.
    for (int x = 80; x < 110 && !textSeen; ++x)
        for (int y = 2; y < 22 && !textSeen; ++y) textSeen = PixelAt(edit, x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(textSeen);
}

}  // namespace
