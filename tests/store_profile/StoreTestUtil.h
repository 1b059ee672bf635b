// Small helpers for the profile-store tests.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "StringFormat.h"
#include "TestSupport.h"

namespace storetest {

// Records are large: tests keep them on the heap, value-initialised (zeroed).
template <class T>
std::unique_ptr<T> Zeroed() {
    return std::unique_ptr<T>(new T());
}

inline bool AllZero(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (p[i]) return false;
    return true;
}

inline std::vector<unsigned char> Utf16LeBytes(const std::wstring& text, bool mark = true) {
    std::vector<unsigned char> bytes;
    if (mark) bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back((unsigned char)(c & 0xFF));
        bytes.push_back((unsigned char)(c >> 8));
    }
    return bytes;
}

inline std::vector<unsigned char> AsciiBytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The text of a UTF-16LE file after its byte-order mark; empty without the mark.
inline std::wstring ReadUtf16File(const std::wstring& path) {
    std::vector<unsigned char> bytes = testsupport::ReadFileBytes(path);
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return std::wstring();
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += (wchar_t)(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

// What a reader that opened a file before it was saved reads through its
// handle now, at most `size` bytes; the handle is closed.
inline std::vector<unsigned char> ReadThroughAndClose(HANDLE reader, size_t size) {
    std::vector<unsigned char> seen(size);
    DWORD done = 0;
    ReadFile(reader, seen.data(), DWORD(seen.size()), &done, nullptr);
    CloseHandle(reader);
    seen.resize(done);
    return seen;
}

// An old time stamp shows whether a file was written again.
const FILETIME kOldWriteTime{0x10000000, 0x01D00000};
inline bool SetOldWriteTime(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool set = SetFileTime(h, nullptr, nullptr, &kOldWriteTime) != FALSE;
    CloseHandle(h);
    return set;
}
inline bool KeepsOldWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) &&
           CompareFileTime(&info.ftLastWriteTime, &kOldWriteTime) == 0;
}

// The first line of every new profile or macro file, and one line of such a file.
const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n";
inline std::wstring Line(const std::wstring& text) { return text + L"\r\n"; }

// One key element as a hand-written profile file would hold it, its fields,
// and the lighting element.
inline std::wstring KeyElement(int slot, const std::wstring& inner) {
    return FormatText(L"<Button_%d>", slot) + inner + FormatText(L"</Button_%d>", slot);
}
inline std::wstring KeyFields(int selFunc, int btnFun, const std::wstring& launch, const std::wstring& macro,
                              int repeat, int keyNumber, int color) {
    return FormatText(L"<bySelFunc>%d</bySelFunc><byBtnFun>%d</byBtnFun><launch>%s</launch>"
                      L"<MacroName>%s</MacroName><repeatTime>%d</repeatTime>"
                      L"<byKeyNumber>%d</byKeyNumber><coLightRGB>%d</coLightRGB>",
                      selFunc, btnFun, launch.c_str(), macro.c_str(), repeat, keyNumber, color);
}
inline std::wstring LightingElement(const std::wstring& inner) { return L"<Lighting>" + inner + L"</Lighting>"; }

// Each test starts from the harness's empty data folder, created here the way
// the programs create it at start-up.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = EnsureDataFolder(DATA_FOLDER_RELATIVE);
        SetDataFolder(m_folder);
        ASSERT_EQ(m_folder, testsupport::DataFolder());
    }
    std::wstring Path(const std::wstring& relative) const { return m_folder + relative; }
    void MakeFolder(const std::wstring& relative) const { CreateDirectoryW(Path(relative).c_str(), nullptr); }
    std::wstring m_folder;
};

}  // namespace storetest
