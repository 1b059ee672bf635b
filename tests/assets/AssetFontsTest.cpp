// The caption fonts the language documents name draw their own language's text.
#include <gtest/gtest.h>

#include "StagedAssets.h"
#include "TestSupport.h"

using assets::Document;
using assets::Place;

namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const std::wstring& face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(query.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// Under Wine the Windows CJK faces are not installed; the CJK font the test
// machine carries stands in for a missing one, as Wine's font replacements do.
// Faces that exist are left alone.
void ReplaceFaceUnderWine(const std::wstring& face) {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") || FaceInstalled(face)) return;
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const wchar_t stand_in[] = L"WenQuanYi Micro Hei";
    RegSetValueExW(key, face.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(stand_in), sizeof(stand_in));
    RegCloseKey(key);
}

TEST(AssetFonts, EveryLanguagesCaptionFontDrawsItsCaptions) {
    const wchar_t* files[] = {L"Strings.xml",
                              L"Skins\\Languages\\GE\\Strings.xml",
                              L"Skins\\Languages\\FR\\Strings.xml",
                              L"Skins\\Languages\\JP\\Strings.xml",
                              L"Skins\\Languages\\KR\\Strings.xml",
                              L"Skins\\Languages\\CS\\Strings.xml",
                              L"Skins\\Languages\\CT\\Strings.xml"};
    for (const wchar_t* file : files) {
        CXmlDoc& doc = Document(Place::Device, file);
        std::wstring face = GetXmlValue(doc, L"GLOBAL", L"FONT");
        ASSERT_FALSE(face.empty());
        std::wstring lang = GetXmlValue(doc, L"GLOBAL", L"LANG");
        if (lang == L"JP" || lang == L"KR" || lang == L"CS" || lang == L"CT") ReplaceFaceUnderWine(face);
        for (auto [section, key] :
             {std::pair{L"MAIN", L"APPLY"}, {L"WARN_STRING", L"SAVE_CHANGE"}, {L"LIGHT_STRING", L"BRIGHTNESS"}}) {
            std::wstring text = GetXmlValue(doc, section, key);
            testsupport::ChildProcess probe;
            ASSERT_TRUE(probe.Start(testsupport::OwnFolder() + L"assets_cjk_probe.exe",
                                    L"\"" + face + L"\" \"" + text + L"\""));
            EXPECT_EQ(probe.Wait(testsupport::kProgramStartMs), 0)
                << testing::PrintToString(std::wstring(file) + L" " + face + L": " + text);
        }
    }
}

}  // namespace
