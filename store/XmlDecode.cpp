// UTF-8 to UTF-16 without the platform's conversion, which is several times
// slower than reading the file; and the zero units a loaded file loses.
// Ill-formed input becomes U+FFFD by Unicode's rule of maximal subparts, as
// Windows' own conversion does for code page 65001 (Wine's differs).
#include <algorithm>
#include <cstddef>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "XmlInternal.h"

namespace {

const wchar_t kReplacement = 0xFFFD;

inline bool InRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The allowed range of the second byte after a lead byte (the third and
// fourth are always 80..BF); false when the byte cannot lead a sequence.
inline bool SecondByteRange(unsigned char lead, unsigned char& low, unsigned char& high, int& length) {
    low = 0x80;
    high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) length = 2;
    else if (InRange(lead, 0xE0, 0xEF)) length = 3;
    else if (InRange(lead, 0xF0, 0xF4)) length = 4;
    else return false;
    if (lead == 0xE0) low = 0xA0;        // shorter forms are overlong
    else if (lead == 0xED) high = 0x9F;  // surrogates are not characters
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    return true;
}

// Offset of the first zero unit, or count.
template <typename Unit>
size_t FindZero(const Unit* data, size_t count) {
    size_t i = 0;
#ifdef __SSE2__
    const size_t perBlock = 16 / sizeof(Unit);
    const __m128i zero = _mm_setzero_si128();
    for (; i + perBlock <= count; i += perBlock) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i zeros = sizeof(Unit) == 1 ? _mm_cmpeq_epi8(block, zero) : _mm_cmpeq_epi16(block, zero);
        if (_mm_movemask_epi8(zeros)) break;
    }
#endif
    while (i < count && data[i]) ++i;
    return i;
}

template <typename Unit>
size_t RemoveZerosFrom(Unit* data, size_t count) {
    size_t first = FindZero(data, count);
    if (first == count) return count;
    return size_t(std::remove(data + first, data + count, Unit(0)) - data);
}

}  // namespace

size_t xmlinternal::AsciiRunLength(const unsigned char* data, size_t count) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, zero))) break;
    }
#endif
    while (i < count && data[i] && data[i] < 0x80) ++i;
    return i;
}

size_t xmlinternal::RemoveZeros(char* data, size_t count) { return RemoveZerosFrom(data, count); }

size_t xmlinternal::RemoveZeros(wchar_t* data, size_t count) { return RemoveZerosFrom(data, count); }

size_t xmlinternal::DecodeUtf8(const unsigned char* in, size_t count, wchar_t* out) {
    const unsigned char* const end = in + count;
    wchar_t* const start = out;
    while (in < end) {
        // Runs of ASCII, sixteen or eight bytes at a time.
#ifdef __SSE2__
        while (end - in >= 16) {
            __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            if (_mm_movemask_epi8(sixteen)) break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(sixteen, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(sixteen, zero));
            in += 16;
            out += 16;
        }
#endif
        while (end - in >= 8) {
            unsigned long long eight;
            memcpy(&eight, in, 8);
            if (eight & 0x8080808080808080ull) break;
            for (int k = 0; k < 8; ++k) out[k] = wchar_t(in[k]);
            in += 8;
            out += 8;
        }
        if (in == end) break;
        unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = wchar_t(lead);
            ++in;
            continue;
        }
        unsigned char low, high;
        int length;
        if (!SecondByteRange(lead, low, high, length)) {
            *out++ = kReplacement;
            ++in;
            continue;
        }
        // An ill-formed sequence is replaced as its maximal subpart, the longest
        // start of a well-formed one; decoding goes on right after it, so a
        // sequence cut off by the end of the data or by another byte takes
        // nothing that follows with it.
        const ptrdiff_t left = end - in;
        int taken = 1;
        if (left > 1 && InRange(in[1], low, high)) {
            taken = 2;
            while (taken < length && taken < left && IsContinuation(in[taken])) ++taken;
        }
        if (taken < length) {
            *out++ = kReplacement;
            in += taken;
            continue;
        }
        UINT codePoint = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) codePoint = (codePoint << 6) | (in[k] & 0x3F);
        in += length;
        if (codePoint < 0x10000) {
            *out++ = wchar_t(codePoint);
        } else {
            codePoint -= 0x10000;
            *out++ = wchar_t(0xD800 + (codePoint >> 10));
            *out++ = wchar_t(0xDC00 + (codePoint & 0x3FF));
        }
    }
    return size_t(out - start);
}
