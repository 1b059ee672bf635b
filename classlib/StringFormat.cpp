#include "StringFormat.h"

#include <stdio.h>
#include <vector>

// _vsnwprintf is the runtime's own (msvcrt) implementation, which MinGW's
// standard-conforming printf replacement leaves alone: %s is wide here.

std::wstring FormatTextV(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int n = _vsnwprintf(buffer.data(), buffer.size() - 1, format, copy);
        va_end(copy);
        if (n >= 0 && (size_t)n < buffer.size() - 1) return std::wstring(buffer.data(), n);
        if (buffer.size() > (1u << 24)) return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring FormatText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    return text;
}
