// Lays a message out in lines that fit a width, without windows: the caller
// says how wide a piece of text is drawn. Paragraphs are separated by '\n'.
// A line breaks after a space, after a path's separator ('\\', '/'), and
// between the characters of Chinese and Japanese text (never before their
// closing marks nor after their opening ones); a piece that fits no line is
// broken where it reaches the edge. A paragraph that would take more than
// maxParagraphLines lines is shortened in its middle ("…"), as a long path is.
#pragma once
#include <functional>
#include <string>
#include <vector>

using TextWidth = std::function<int(const std::wstring& text)>;

struct MessageLine {
    std::wstring text;
    int top = 0;  // from the top of the message
};

struct MessageLayout {
    std::vector<MessageLine> lines;
    int height = 0;          // from the first line's top to the last line's bottom
    bool shortened = false;  // a paragraph was shortened to fit
};

// Paragraphs are half a line apart.
MessageLayout LayOutMessage(const std::wstring& text, int width, int lineHeight, const TextWidth& widthOf,
                            int maxParagraphLines);

// The lines of one paragraph, broken as above (never shortened).
std::vector<std::wstring> BreakParagraph(const std::wstring& paragraph, int width, const TextWidth& widthOf);
