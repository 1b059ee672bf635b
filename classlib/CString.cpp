/*
 * Implements the CString operations that clamp, search or edit the wrapped std::wstring m_text.
 * Formatting hands the caller's va_list to FormatTextV. Each position result is converted to int,
 * with npos mapped to -1.
 */
#include "CString.h"

#include <algorithm>
#include <cwctype>

#include "StringFormat.h"

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_text = FormatTextV(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_text += FormatTextV(format, args);
    va_end(args);
}

CString CString::Left(int count) const {
    count = std::max(0, std::min(count, GetLength()));
    return CString(m_text.substr(0, count));
}

CString CString::Right(int count) const {
    count = std::max(0, std::min(count, GetLength()));
    // count is already clamped to 0..length, so size() - count cannot underflow; e.g.
    // "abcde".Right(9) clamps count to 5 and takes substr(0).
    return CString(m_text.substr(m_text.size() - count));
}

CString CString::Mid(int first, int count) const {
    first = std::max(0, std::min(first, GetLength()));
    int rest = GetLength() - first;
    // A negative count means up to the end; e.g. Mid(2) on "abcde" gives first 2, rest 3 and the
    // result "cde".
    if (count < 0 || count > rest) count = rest;
    return CString(m_text.substr(first, count));
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t at = m_text.find(ch, start);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::Find(const wchar_t* sub, int start) const {
    // Unlike the character Find, start may equal the length, so an empty sub is found at the end.
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t at = m_text.find(sub, start);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::ReverseFind(wchar_t ch) const {
    size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : (int)at;
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) return 0;
    std::wstring with = to ? to : L"";
    size_t fromLength = wcslen(from);
    int count = 0;
    // The next search starts after the inserted text, so text that contains from is not scanned
    // again; e.g. from "a", to "ab" on "aa" gives "aba", then "abab", with count 2.
    for (size_t at = m_text.find(from); at != std::wstring::npos; at = m_text.find(from, at + with.size())) {
        m_text.replace(at, fromLength, with);
        ++count;
    }
    return count;
}

int CString::Remove(wchar_t ch) {
    size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return (int)(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* text) {
    index = std::max(0, std::min(index, GetLength()));
    if (text) m_text.insert(index, text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0) m_text.erase(index, count);
    return GetLength();
}

CString& CString::TrimLeft() {
    size_t first = 0;
    while (first < m_text.size() && iswspace(m_text[first])) ++first;
    m_text.erase(0, first);
    return *this;
}

CString& CString::TrimRight() {
    size_t end = m_text.size();
    while (end > 0 && iswspace(m_text[end - 1])) --end;
    m_text.erase(end);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::MakeUpper() {
    if (!m_text.empty()) CharUpperBuffW(&m_text[0], (DWORD)m_text.size());
    return *this;
}

CString& CString::MakeLower() {
    if (!m_text.empty()) CharLowerBuffW(&m_text[0], (DWORD)m_text.size());
    return *this;
}

wchar_t* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_text.resize(minLength);
    return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
    // -1 takes the length up to the first null written into the buffer, bounded by the current
    // size; e.g. a 10-character buffer holding "abc" and a null shrinks to 3.
    if (newLength < 0) newLength = (int)wcsnlen(m_text.c_str(), m_text.size());
    // The min keeps ReleaseBuffer from growing the text: a newLength past the size leaves the size
    // as it is.
    m_text.resize(std::min<size_t>(newLength, m_text.size()));
}
