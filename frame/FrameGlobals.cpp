#include "FrameGlobals.h"

#include <windows.h>

#include <vector>

#include "BitmapBtn.h"

const wchar_t* const FRAME_WINDOW_TITLE = L"Orvek RT-P52 Keyboard";

CXmlDoc g_docFrameSkins;
CXmlDoc g_docFrameButtons;
CXmlDoc g_docFrameStrings;

namespace {
std::wstring& BaseFolder() {
    static std::wstring folder;
    return folder;
}
}  // namespace

const std::wstring& GetBaseFolder() { return BaseFolder(); }

void SetBaseFolder(const std::wstring& folder) {
    BaseFolder() = folder;
    // The frame's buttons are the reduced ones, with the frame's documents;
    // their language document comes from strings.xml of the base folder.
    SetSkinButtonHost({TRUE, &g_docFrameStrings, BaseFolder().c_str(), &g_docFrameButtons});
}

std::wstring GetProgramFolder() {
    // Grown until the whole name fits: a long installation path is kept whole.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), (DWORD)name.size());
        if (length == 0) return L"";
        if (length < name.size()) break;
        name.resize(name.size() * 2);
    }
    std::wstring path(name.data());
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
