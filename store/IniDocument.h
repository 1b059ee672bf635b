// An INI file held whole: its bytes read in one piece, looked up and changed
// in memory, and turned back into bytes in the encoding it was read in. Lines
// that no change touches stay as they were, comments, blank lines and unknown
// keys included, and a value reads here as the platform's private-profile
// functions read it from the same text: the first section of a name, the first
// key of a name in it, names compared without regard to case, values trimmed
// and freed of one pair of enclosing quotes. Each line is sorted out once, as
// it is loaded or changed: a lookup compares names alone, so a file's huge
// lines cost it nothing.
#pragma once
#include <string>
#include <vector>

class CIniDocument {
public:
    // An empty document, saved as UTF-16LE with its byte-order mark: the
    // encoding the store gives its INI files.
    CIniDocument() = default;

    // The document of a file's bytes: UTF-16 (either order) or UTF-8 with a
    // byte-order mark, otherwise the ANSI code page, as the platform reads it.
    void Load(const std::string& bytes);
    // The bytes of the document in the encoding it was read in. A file in the
    // ANSI code page that could not hold its text exactly is saved as UTF-16LE
    // with the mark instead, which every reader of INI files takes.
    std::string Save() const;

    // Values longer than 4095 characters are cut, as the platform cuts them.
    std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const;
    // Decimal, or hexadecimal, octal or binary after 0x, 0o or 0b, with an
    // optional sign, keeping the low 32 bits; a value that is no number reads
    // as 0, an empty or missing one as the default.
    int GetInt(const wchar_t* section, const wchar_t* key, int defaultValue) const;
    // TRUE when the section holds at least one key.
    bool HasSection(const wchar_t* section) const;

    // Sets the key's value, adding the key at the end of its section, or the
    // section at the end of the document, when it is missing.
    void SetString(const wchar_t* section, const wchar_t* key, const std::wstring& value);
    void SetInt(const wchar_t* section, const wchar_t* key, int value);
    // Removes the key; a section left with no line of its own goes too.
    void RemoveKey(const wchar_t* section, const wchar_t* key);

    // TRUE once a change made the text differ from what was loaded.
    bool Changed() const { return m_changed; }

private:
    enum Encoding { UTF16LE, UTF16BE, UTF8, ANSI };
    // What one line is: where its section's or key's name and its value
    // stand in it.
    struct LineKind {
        enum Kind { HEADER, KEY, OTHER } kind = OTHER;
        size_t nameAt = 0, nameLength = 0;
        size_t valueAt = 0, valueLength = 0;
    };
    static LineKind Classify(const std::wstring& line);
    bool NameIs(size_t line, const wchar_t* name) const;
    std::wstring Value(size_t line) const;
    void SetLine(size_t line, const std::wstring& text);
    void InsertLine(size_t at, const std::wstring& text);
    void AddLine(std::wstring&& line);

    // The lines [begin, end) of the first section of that name, header
    // included; false when there is none.
    bool FindSection(const wchar_t* section, size_t& begin, size_t& end) const;
    // The line of the first key of that name in the section; false when none.
    bool FindKey(const wchar_t* section, const wchar_t* key, size_t& line) const;
    bool FindValue(const wchar_t* section, const wchar_t* key, std::wstring& value) const;

    std::vector<std::wstring> m_lines;
    std::vector<LineKind> m_kinds;  // one for each line
    Encoding m_encoding = UTF16LE;
    bool m_lineFeedsOnly = false;  // lines end in LF alone, not CR LF
    bool m_changed = false;
};
