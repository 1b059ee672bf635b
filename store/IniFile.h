// INI access through the platform's private-profile functions. Every write
// makes sure the file exists as UTF-16LE (byte-order mark FF FE first), so that
// every entry is stored as UTF-16, and flushes the platform's INI cache so that
// the other program sees it at once. Every read goes to the file. An empty
// path names no file: reads give their defaults and writes fail.
#pragma once
#include <windows.h>

#include <string>

class CIniFile {
public:
    explicit CIniFile(const std::wstring& path);

    // Creates a missing file holding only FF FE; an existing file is left alone.
    // FALSE when there is no such file afterwards.
    BOOL CreateIfMissing();

    // Values longer than 4095 characters are cut.
    std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText);
    // A value that is not a number reads as 0; a missing key as the default.
    int GetInt(const wchar_t* section, const wchar_t* key, int defaultValue);

    // TRUE when the section holds at least one key.
    bool HasSection(const wchar_t* section);

    // TRUE when the value was stored in the file; FALSE, with the calling
    // thread's last error, when the file could not be made or written.
    BOOL WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text);
    BOOL WriteInt(const wchar_t* section, const wchar_t* key, int value);

private:
    std::wstring m_strPath;
};
