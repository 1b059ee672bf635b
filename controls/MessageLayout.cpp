#include "MessageLayout.h"

#include <cwchar>

namespace {

const wchar_t kEllipsis[] = L"\u2026";

// Chinese and Japanese text, whose lines break between characters. Korean
// breaks at its spaces, as Latin text does.
bool IsBrokenAnywhere(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that never begin a line, and those that never end one.
bool StartsNoLine(wchar_t c) {
    return std::wcschr(
               L"、。，．・：；？！）］｝」』】〕〉》ー～…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ,.;:!?)]}’”",
               c) != nullptr;
}
bool EndsNoLine(wchar_t c) { return std::wcschr(L"（［｛「『【〔〈《([{‘“„", c) != nullptr; }

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool MayBreakBefore(const std::wstring& text, size_t at) {
    const wchar_t before = text[at - 1], next = text[at];
    if (next == L' ' || IsLowSurrogate(next)) return false;
    if (before == L' ' || before == L'\\' || before == L'/') return true;
    if (StartsNoLine(next) || EndsNoLine(before)) return false;
    return IsBrokenAnywhere(before) || IsBrokenAnywhere(next);
}

std::wstring WithoutTrailingSpaces(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

// The end of the next line that starts at start: the furthest break whose
// piece fits, else as many characters as fit (one at least).
size_t LineEnd(const std::wstring& text, size_t start, int width, const TextWidth& widthOf) {
    const size_t length = text.size();
    size_t fitting = 0;
    for (size_t end = start + 1; end <= length; ++end) {
        if (end < length && !MayBreakBefore(text, end)) continue;
        if (widthOf(WithoutTrailingSpaces(text.substr(start, end - start))) > width) break;
        fitting = end;
    }
    if (fitting) return fitting;
    size_t end = start + 1;
    if (end < length && IsLowSurrogate(text[end])) ++end;
    while (end < length) {
        size_t next = end + 1;
        if (next < length && IsLowSurrogate(text[next])) ++next;
        if (widthOf(text.substr(start, next - start)) > width) break;
        end = next;
    }
    return end;
}

std::wstring ShortenedInTheMiddle(const std::wstring& text, size_t kept) {
    const size_t head = (kept + 1) / 2, tail = kept / 2;
    return text.substr(0, head) + kEllipsis + text.substr(text.size() - tail);
}

}  // namespace

std::vector<std::wstring> BreakParagraph(const std::wstring& paragraph, int width, const TextWidth& widthOf) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (true) {
        while (start < paragraph.size() && paragraph[start] == L' ') ++start;
        if (start >= paragraph.size()) break;
        const size_t end = LineEnd(paragraph, start, width, widthOf);
        lines.push_back(WithoutTrailingSpaces(paragraph.substr(start, end - start)));
        start = end;
    }
    return lines;
}

MessageLayout LayOutMessage(const std::wstring& text, int width, int lineHeight, const TextWidth& widthOf,
                            int maxParagraphLines) {
    MessageLayout layout;
    const size_t most = size_t(maxParagraphLines > 0 ? maxParagraphLines : 1);
    int top = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring paragraph = text.substr(start, end - start);
        start = end + 1;
        if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
        std::vector<std::wstring> lines = BreakParagraph(paragraph, width, widthOf);
        if (lines.empty()) continue;
        if (lines.size() > most) {
            // The most of its beginning and its end that still fits.
            size_t fits = 0, fails = paragraph.size();
            while (fails - fits > 1) {
                const size_t kept = (fits + fails) / 2;
                if (BreakParagraph(ShortenedInTheMiddle(paragraph, kept), width, widthOf).size() <= most) fits = kept;
                else fails = kept;
            }
            lines = BreakParagraph(ShortenedInTheMiddle(paragraph, fits), width, widthOf);
            layout.shortened = true;
        }
        if (!layout.lines.empty()) top += lineHeight / 2;
        for (const std::wstring& line : lines) {
            layout.lines.push_back({line, top});
            top += lineHeight;
        }
    }
    layout.height = top;
    return layout;
}
