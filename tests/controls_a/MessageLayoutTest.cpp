// A message laid out in lines without windows: where lines break in Latin,
// path and Chinese or Japanese text, and how a paragraph too long for its
// lines is shortened.
#include <gtest/gtest.h>

#include "MessageLayout.h"

namespace {

// Latin characters 10 pixels wide, Chinese and Japanese ones 20.
int FixedWidth(const std::wstring& text) {
    int width = 0;
    for (wchar_t c : text) width += c >= 0x2E80 ? 20 : 10;
    return width;
}

std::vector<std::wstring> Broken(const std::wstring& text, int width) {
    return BreakParagraph(text, width, FixedWidth);
}

TEST(MessageLayout, LinesBreakWhereTheirScriptAllows) {
    const struct {
        const char* what;
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"Latin words at their spaces",
         L"The file could not be saved here",
         120,
         {L"The file", L"could not be", L"saved here"}},
        {"a path after its folders",
         L"C:\\users\\me\\Orvek RT-P52 Keyboard\\Profiles\\Profile 1.profile",
         200,
         {L"C:\\users\\me\\Orvek", L"RT-P52 Keyboard\\", L"Profiles\\Profile", L"1.profile"}},
        {"Japanese between its characters",
         L"保存できませんでした。もう一度",
         100,
         {L"保存できま", L"せんでし", L"た。もう一", L"度"}},
        {"no closing mark begins a line", L"あいうえ、かき", 80, {L"あいう", L"え、かき"}},
        {"no opening mark ends a line", L"あいう（かき）", 80, {L"あいう", L"（かき）"}},
        {"a word longer than a line at the edge",
         L"ab Keyboard_RT-P52_Profiles",
         80,
         {L"ab", L"Keyboard", L"_RT-P52_", L"Profiles"}},
        {"Korean at its spaces", L"파일을 저장하지 못했습니다", 120, {L"파일을", L"저장하지", L"못했습니다"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::wstring> lines = Broken(c.text, c.width);
        EXPECT_EQ(lines, c.lines);
        for (const std::wstring& line : lines) EXPECT_LE(FixedWidth(line), c.width) << testing::PrintToString(line);
    }
}

// Every character is on a line, in its order; only the spaces where lines
// break are left out.
TEST(MessageLayout, NothingIsLeftOutOfTheLines) {
    const std::wstring text = L"Profil 1 ist gespeichert, wurde aber nicht gesendet: Die Tastatur ist auf einem "
                              L"anderen Profil. C:\\users\\root\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\config.ini";
    for (int width : {130, 250, 437}) {
        SCOPED_TRACE(width);
        const std::vector<std::wstring> lines = Broken(text, width);
        std::wstring rejoined;
        for (const std::wstring& line : lines) {
            EXPECT_LE(FixedWidth(line), width);
            if (!rejoined.empty() && rejoined.back() != L'\\') rejoined += L' ';
            rejoined += line;
        }
        EXPECT_EQ(rejoined, text);
    }
}

TEST(MessageLayout, ParagraphsLieHalfALineApart) {
    const MessageLayout layout = LayOutMessage(L"first line here\nsecond\n\nthird", 100, 20, FixedWidth, 5);
    ASSERT_EQ(layout.lines.size(), 4u);
    const int tops[] = {0, 20, 50, 80};
    for (size_t i = 0; i < layout.lines.size(); ++i) EXPECT_EQ(layout.lines[i].top, tops[i]) << i;
    EXPECT_EQ(layout.height, 100);
    EXPECT_FALSE(layout.shortened);
    EXPECT_EQ(LayOutMessage(L"", 100, 20, FixedWidth, 5).height, 0);
}

// A path longer than the lines a paragraph may take keeps its beginning and
// its end, as much of both as fits, with "…" between them.
TEST(MessageLayout, AParagraphTooLongIsShortenedInItsMiddle) {
    std::wstring deep = L"C:\\users\\";
    for (int folder = 0; folder < 30; ++folder) deep += L"folder" + std::to_wstring(folder) + L"\\";
    deep += L"Profile_1.profile";
    const MessageLayout layout = LayOutMessage(L"Head sentence.\n" + deep, 200, 20, FixedWidth, 3);
    EXPECT_TRUE(layout.shortened);
    ASSERT_EQ(layout.lines.size(), 4u) << "the head, and the path in three lines";
    std::wstring shown;  // the path's lines, joined
    for (size_t i = 1; i < layout.lines.size(); ++i) shown += layout.lines[i].text;
    const size_t ellipsis = shown.find(L"\u2026");
    ASSERT_NE(ellipsis, std::wstring::npos) << testing::PrintToString(shown);
    EXPECT_EQ(deep.compare(0, ellipsis, shown, 0, ellipsis), 0) << "its beginning";
    const std::wstring tail = shown.substr(ellipsis + 1);
    EXPECT_EQ(deep.compare(deep.size() - tail.size(), tail.size(), tail), 0) << "its end";
    EXPECT_NE(tail.find(L"Profile_1.profile"), std::wstring::npos);
    EXPECT_GT(shown.size(), 40u) << "as much of it as three lines hold";
    for (const MessageLine& line : layout.lines) EXPECT_LE(FixedWidth(line.text), 200);
}

}  // namespace
