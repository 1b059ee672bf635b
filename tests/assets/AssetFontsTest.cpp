// The caption fonts the language documents name draw their own language's text.
#include <gtest/gtest.h>

#include "GlyphShapes.h"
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

// A text drawn white on black in a font of its own, as the programs draw captions.
testsupport::ScreenArea DrawnText(const wchar_t* face, int height, int weight, BYTE charset, const std::wstring& text) {
    testsupport::AreaCanvas canvas(2000, 2 * height);
    HFONT font = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS, face);
    HGDIOBJ old = SelectObject(canvas.Dc(), font);
    SetBkMode(canvas.Dc(), TRANSPARENT);
    SetTextColor(canvas.Dc(), RGB(255, 255, 255));
    RECT r{0, 0, 2000, 2 * height};
    DrawTextW(canvas.Dc(), text.c_str(), (int)text.size(), &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(canvas.Dc(), old);
    DeleteObject(font);
    return canvas.Take();
}

TEST(AssetFonts, EveryFaceTheProgramsDrawWithShowsCjkGlyphs) {
    // Whatever the language's own face, these faces are named by the programs
    // themselves and draw what a language document gives them: the CJK
    // languages' questions, labels and menus, and a language's own name.
    const struct {
        const char* who;
        const wchar_t* face;
        int height, weight;
        BYTE charset;
    } faces[] = {
        {"skinned buttons and labels, menu rows", L"Arial", 14, 500, DEFAULT_CHARSET},
        {"loading bar caption", L"Arial", 38, FW_BOLD, DEFAULT_CHARSET},
        {"warning dialog title", L"Tahoma", 40, 700, DEFAULT_CHARSET},
        {"warning dialog message", L"Tahoma", 18, 500, DEFAULT_CHARSET},
        {"macro editor labels", L"", 15, 900, DEFAULT_CHARSET},
        {"Shellward's buttons", L"", 14, 500, DEFAULT_CHARSET},
        {"macro event list", L"MyriadPro-Regular", 14, FW_NORMAL, ANSI_CHARSET},
    };
    const std::wstring text = L"是否将此配置文件恢复为默认设置 이 프로필을 되돌릴까요 変更を保存しますか";
    for (const auto& f : faces) {
        const testsupport::ScreenArea drawn = DrawnText(f.face, f.height, f.weight, f.charset, text);
        EXPECT_TRUE(testsupport::ShowsItsGlyphs(drawn, text))
            << f.who << ": " << testsupport::DistinctGlyphShapes(drawn) << " shapes for "
            << testsupport::DistinctCharacters(text) << " characters";
    }
}

TEST(AssetFonts, EditBoxesShowCjkGlyphs) {
    // The dialogs' boxes (a macro's name, a repeat count, a colour value)
    // draw in the dialogs' Tahoma through the edit control, which finds a
    // face for the glyphs the font lacks on its own.
    const std::wstring text = L"宏名称设置 매크로 이름 マクロの名前";
    HFONT font = CreateFontW(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, 6, 14, L"Tahoma");
    HWND box =
        CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 30, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    SendMessageW(box, WM_SETFONT, (WPARAM)font, TRUE);
    SetWindowTextW(box, text.c_str());
    UpdateWindow(box);
    const testsupport::ScreenArea shown = testsupport::GrabClientArea(box, {0, 0, 600, 30});
    DestroyWindow(box);
    DeleteObject(font);
    EXPECT_TRUE(testsupport::ShowsItsGlyphs(shown, text)) << testsupport::DistinctGlyphShapes(shown) << " shapes for "
                                                          << testsupport::DistinctCharacters(text) << " characters";
}

}  // namespace
