// Sets of key codes written as inclusive ranges, as the key tables list them.
#pragma once
#include <cstddef>

struct tagCODE_RANGE {
    int nFirst;
    int nLast;
};

template <size_t Count>
bool IsInRanges(int code, const tagCODE_RANGE (&ranges)[Count]) {
    for (const tagCODE_RANGE& range : ranges) {
        if (code >= range.nFirst && code <= range.nLast) return true;
    }
    return false;
}
