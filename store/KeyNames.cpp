#include "KeyNames.h"

#include <windows.h>

#include "CodeRanges.h"
#include "KeyCodes.h"
#include "KeyTextDocuments.h"
#include "LibraryFolder.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace {

const wchar_t kKeySection[] = L"KEYTABLE";

// Keys the layout would name badly or not at all (control keys, the keypad,
// function keys, punctuation shared by many layouts) and the mouse buttons.
bool IsNamedFromTableOnly(int virtualKey) {
    static const tagCODE_RANGE ranges[] = {
        {0x08, 0x09}, {0x0C, 0x0D}, {0x10, 0x14},   {0x1B, 0x1B},   {0x1D, 0x1D},   {0x20, 0x2F}, {0x5B, 0x5D},
        {0x60, 0x7B}, {0x90, 0x91}, {0xA0, 0xB7},   {0xBA, 0xBB},   {0xBD, 0xBD},   {0xBF, 0xC0}, {0xDB, 0xDB},
        {0xDD, 0xDE}, {0xFF, 0xFF}, {0x201, 0x201}, {0x204, 0x204}, {0x207, 0x207},
    };
    return IsInRanges(virtualKey, ranges);
}

std::wstring TableName(int virtualKey) {
    CXmlDoc* table = GetKeyTextDocuments().pKeyTable;
    if (!table) return L"";
    return GetXmlValue(*table, kKeySection, FormatText(L"CODE_%02x", virtualKey).c_str());
}

// A missing file leaves the document empty, so the next call tries again.
void EnsureKeyTableLoaded() {
    CXmlDoc* table = GetKeyTextDocuments().pKeyTable;
    if (!table || !table->Text().empty()) return;
    std::wstring path = std::wstring(g_szLibraryFolder) + L"table.xml";
    LoadXmlFile(path.c_str(), *table);
}

// The characters the layout types for the key, empty when none. ToUnicodeEx
// keeps a dead key pending for the next key the user types; flag 4 asks it
// not to, and where that flag is not known translating the key once more
// consumes the pending accent.
std::wstring TranslateWithLayout(int virtualKey, HKL layout) {
    const UINT kKeepKeyboardState = 4;
    BYTE state[256] = {};
    state[VK_CAPITAL] = 1;
    UINT scan = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout);
    wchar_t buffer[260] = {};
    int count = ToUnicodeEx(virtualKey, scan, state, buffer, 259, kKeepKeyboardState, layout);
    if (count < 0) {
        wchar_t flush[260] = {};
        ToUnicodeEx(virtualKey, scan, state, flush, 259, kKeepKeyboardState, layout);
        count = buffer[0] ? 1 : 0;  // the accent itself names a dead key
    }
    if (count <= 0) return L"";
    return std::wstring(buffer, buffer + (count < 259 ? count : 259));
}

}  // namespace

std::wstring DoubleAmpersands(const std::wstring& text) {
    std::wstring doubled;
    for (wchar_t c : text) {
        doubled += c;
        if (c == L'&') doubled += L'&';
    }
    return doubled;
}

std::wstring GetKeyName(int virtualKey) {
    EnsureKeyTableLoaded();
    if (!IsNamedFromTableOnly(virtualKey)) return KeyNameFromLayout(virtualKey);
    std::wstring name = TableName(virtualKey);
    if (name.empty()) name = FormatText(L"VK:%x", virtualKey);
    return name;
}

std::wstring KeyNameFromLayout(int virtualKey) {
    std::wstring name = TableName(virtualKey);
    if (name.empty()) name = FormatText(L"%x", virtualKey);
    if (name.find(L"VK:") != std::wstring::npos) return name;
    std::wstring typed = TranslateWithLayout(virtualKey, ForegroundKeyboardLayout());
    return typed.empty() ? name : DoubleAmpersands(typed);
}

std::wstring MatrixKeyName(int code) {
    switch (code & 0xFF) {
    case 0xF0: return L"LB";
    case 0xF1: return L"RB";
    case 0xF2: return L"MB";
    default: return L"";
    }
}
