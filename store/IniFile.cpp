#include "IniFile.h"

#include <vector>

#include "StringFormat.h"

namespace {
const DWORD kValueBufferSize = 4096;
}

CIniFile::CIniFile(const std::wstring& path) : m_strPath(path) {}

void CIniFile::CreateIfMissing() {
    if (GetFileAttributesW(m_strPath.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    HANDLE file = CreateFileW(m_strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // missing folder: the write then fails quietly
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file, kByteOrderMark, sizeof(kByteOrderMark), &written, nullptr);
    CloseHandle(file);
}

std::wstring CIniFile::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) {
    std::vector<wchar_t> buffer(kValueBufferSize, L'\0');
    DWORD length =
        GetPrivateProfileStringW(section, key, defaultText, buffer.data(), kValueBufferSize, m_strPath.c_str());
    if (length >= kValueBufferSize) length = kValueBufferSize - 1;
    return std::wstring(buffer.data(), length);
}

int CIniFile::GetInt(const wchar_t* section, const wchar_t* key, int defaultValue) {
    return (int)GetPrivateProfileIntW(section, key, defaultValue, m_strPath.c_str());
}

bool CIniFile::HasSection(const wchar_t* section) {
    wchar_t keys[4] = {};
    return GetPrivateProfileStringW(section, nullptr, L"", keys, 4, m_strPath.c_str()) > 0;
}

BOOL CIniFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text) {
    CreateIfMissing();
    BOOL written = WritePrivateProfileStringW(section, key, text, m_strPath.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, m_strPath.c_str());  // a flush always returns FALSE
    return written;
}

BOOL CIniFile::WriteInt(const wchar_t* section, const wchar_t* key, int value) {
    return WriteString(section, key, FormatText(L"%d", value).c_str());
}
