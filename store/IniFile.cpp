/*
 * Holds one path and routes calls to the platform private-profile functions. Reads go straight to
 * the file. Each write first runs CreateIfMissing so a new file starts with the UTF-16LE mark,
 * then writes and flushes the platform cache.
 */
#include "IniFile.h"

#include <vector>

#include "StringFormat.h"

namespace {
// 4096 units: 4095 characters plus the terminator.
const DWORD kValueBufferSize = 4096;
}

CIniFile::CIniFile(const std::wstring& path) : m_strPath(path) {}

BOOL CIniFile::CreateIfMissing() {
    if (m_strPath.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (GetFileAttributesW(m_strPath.c_str()) != INVALID_FILE_ATTRIBUTES) return TRUE;
    // CREATE_NEW fails instead of truncating when the file appeared since the attribute check.
    HANDLE file = CreateFileW(m_strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The other program may have made it a moment ago.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    BOOL ok =
        WriteFile(file, kByteOrderMark, sizeof(kByteOrderMark), &written, nullptr) && written == sizeof(kByteOrderMark);
    // The error is saved before CloseHandle and DeleteFileW can overwrite it.
    DWORD error = GetLastError();
    CloseHandle(file);
    // Without its mark the file would take 8-bit entries.
    if (!ok) DeleteFileW(m_strPath.c_str());
    SetLastError(error);
    return ok;
}

std::wstring CIniFile::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) {
    if (m_strPath.empty()) return defaultText ? defaultText : L"";
    std::vector<wchar_t> buffer(kValueBufferSize, L'\0');
    DWORD length =
        GetPrivateProfileStringW(section, key, defaultText, buffer.data(), kValueBufferSize, m_strPath.c_str());
    // The length is clamped so the string never reaches past the buffer's 4095 characters.
    if (length >= kValueBufferSize) length = kValueBufferSize - 1;
    return std::wstring(buffer.data(), length);
}

int CIniFile::GetInt(const wchar_t* section, const wchar_t* key, int defaultValue) {
    if (m_strPath.empty()) return defaultValue;
    return (int)GetPrivateProfileIntW(section, key, defaultValue, m_strPath.c_str());
}

bool CIniFile::HasSection(const wchar_t* section) {
    if (m_strPath.empty()) return false;
    wchar_t keys[4] = {};
    // A null key makes the call list the section's key names; four units are enough to see whether
    // any exist.
    return GetPrivateProfileStringW(section, nullptr, L"", keys, 4, m_strPath.c_str()) > 0;
}

BOOL CIniFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text) {
    // A file the platform made itself would store 8-bit entries.
    if (!CreateIfMissing()) return FALSE;
    BOOL written = WritePrivateProfileStringW(section, key, text, m_strPath.c_str());
    DWORD error = GetLastError();
    // The flush always reports FALSE: the write's own result is the one that counts.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_strPath.c_str());
    SetLastError(error);
    return written;
}

BOOL CIniFile::WriteInt(const wchar_t* section, const wchar_t* key, int value) {
    return WriteString(section, key, FormatText(L"%d", value).c_str());
}
