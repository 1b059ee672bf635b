// CString: a wide text on std::wstring. Format goes through FormatText, so %s
// is a wide string as every format text of the system assumes.
#pragma once
#include <windows.h>
#include <string>

// Holds its text by value in m_text. The constructors, assignments and comparisons treat a null
// pointer as empty text.
class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text ? text : L"") {}
    // With a non-null text, exactly length characters are copied, including any nulls among them.
    CString(const wchar_t* text, int length) : m_text(text ? std::wstring(text, length) : std::wstring()) {}
    CString(const std::wstring& text) : m_text(text) {}
    // A repeat of zero or below gives empty text; e.g. CString(L'-', 3) is "---".
    CString(wchar_t ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}

    // The pointer comes from m_text.c_str(), so any later change to this CString may move it.
    operator const wchar_t*() const { return m_text.c_str(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }
    int GetLength() const { return (int)m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // GetAt, SetAt and operator[] index m_text directly, with none of the clamping that Left, Mid
    // and the other editing members apply.
    wchar_t GetAt(int index) const { return m_text[index]; }
    void SetAt(int index, wchar_t ch) { m_text[index] = ch; }
    wchar_t operator[](int index) const { return m_text[index]; }

    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);

    CString& operator=(const wchar_t* text) {
        m_text = text ? text : L"";
        return *this;
    }
    CString& operator=(const std::wstring& text) {
        m_text = text;
        return *this;
    }
    CString& operator+=(const CString& text) {
        m_text += text.m_text;
        return *this;
    }
    CString& operator+=(const wchar_t* text) {
        if (text) m_text += text;
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        m_text += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    // r += b skips a null b, so a + nullptr gives a copy of a.
    friend CString operator+(const CString& a, const wchar_t* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const wchar_t* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, wchar_t b) {
        CString r(a);
        r += b;
        return r;
    }

    // Case-sensitive comparisons, like the element and key names they compare.
    int Compare(const wchar_t* other) const { return wcscmp(m_text.c_str(), other ? other : L""); }
    // _wcsicmp ignores case, so "ABC" and "abc" compare equal here while Compare and operator==
    // see them as different.
    int CompareNoCase(const wchar_t* other) const { return _wcsicmp(m_text.c_str(), other ? other : L""); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
    // Orders by wide-character value, which lets CString serve as a key in ordered containers.
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    // Out-of-range arguments are clamped, never read past the text.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first, int count = -1) const;
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& MakeUpper();
    CString& MakeLower();

    // Direct writing: GetBuffer gives room for at least minLength characters
    // plus the terminator; ReleaseBuffer(-1) takes the length up to the first 0.
    wchar_t* GetBuffer(int minLength = 0);
    void ReleaseBuffer(int newLength = -1);

private:
    // The only state; copies of a CString each hold their own std::wstring.
    std::wstring m_text;
};
