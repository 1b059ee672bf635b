/*
 * Gathers the steps every skinned dialog repeats: paths into the library's Skins folder, picture
 * loading, captions and text style on bitmap buttons, edit boxes placed from the buttons document,
 * background painting and key-press filtering. Pictures can be decoded ahead: KeepPicturesAhead
 * queues them in one function-local store, LoadPicture takes and erases the first entry whose path
 * matches, and DropPicturesAhead clears whatever is left. A kept picture serves a single load; a
 * later load of the same path decodes the file itself unless another entry for that path was kept.
 */
#include "DialogSkin.h"

#include <memory>

#include "BitmapBtn.h"
#include "Controls.h"
#include "Dc.h"
#include "ImageHelpers.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "SkinFactory.h"
#include "SkinLookup.h"

void MakeSkinButton(const tagSKIN_LAYOUT& layout, CBitmapBtn& button, const wchar_t* section, const wchar_t* key,
                    CWnd* parent, BOOL withCaption, int align) {
    // withCaption is narrowed to BYTE for the factory; TRUE and FALSE survive the cast unchanged.
    CreateSkinButton(layout, &button, section, key, parent, (BYTE)withCaption, align, 0, -1);
}

std::wstring SkinFilePath(const std::wstring& fileName) {
    // The library folder is built from the drive and directory of the module path, so it already
    // ends in a backslash.
    return std::wstring(g_szLibraryFolder) + L"Skins\\" + fileName;
}

std::wstring SkinPicturePath(const wchar_t* section, const wchar_t* key) {
    return SkinFilePath(GetXmlValue(g_docSkins, section, key));
}

namespace {

// A function-local static, built on first use; each entry is owned through unique_ptr, so erasing
// or clearing destroys the picture and leaves dangling any pointer KeepPicturesAhead returned for
// it.
std::vector<std::unique_ptr<CSkinPicture>>& PicturesAhead() {
    static std::vector<std::unique_ptr<CSkinPicture>> pictures;
    return pictures;
}

// The bitmap of a picture kept ahead for the file, as LoadImageFile would
// have given it; false when none is kept.
bool TakePictureAhead(CBitmap& bitmap, const std::wstring& path, SIZE* size) {
    auto& pictures = PicturesAhead();
    for (auto kept = pictures.begin(); kept != pictures.end(); ++kept) {
        if ((*kept)->Path() != path) continue;
        // The handle is detached before the erase so that destroying the kept picture does not
        // delete the GDI object the caller's bitmap now owns.
        HGDIOBJ decoded = (*kept)->Bitmap()->Detach();
        pictures.erase(kept);
        // A decode that gave no bitmap still counts as taken: the caller's bitmap stays empty and
        // the file is not read a second time.
        if (!decoded) return true;
        bitmap.Attach(decoded);
        if (size) {
            const SIZE got = bitmap.GetSize();
            *size = SIZE{got.cx, got.cy < 0 ? -got.cy : got.cy};
        }
        return true;
    }
    return false;
}

}  // namespace

void LoadPicture(CBitmap& bitmap, const std::wstring& path, SIZE* size) {
    // Emptying first also keeps Attach from being called on a bitmap that still holds a handle.
    bitmap.DeleteObject();
    if (!TakePictureAhead(bitmap, path, size)) LoadImageFile(path.c_str(), &bitmap, size);
}

std::vector<CSkinPicture*> KeepPicturesAhead(const std::vector<std::wstring>& paths) {
    std::vector<CSkinPicture*> kept;
    for (const std::wstring& path : paths) {
        // A path already kept gets a second entry, and successive loads of it take the entries in
        // order. The pointer to back() stays valid across later push_backs because only the
        // unique_ptrs move.
        PicturesAhead().push_back(std::make_unique<CSkinPicture>(path));
        kept.push_back(PicturesAhead().back().get());
    }
    return kept;
}

bool ArePicturesAheadDecoding() {
    for (const auto& picture : PicturesAhead())
        if (picture->IsDecoding()) return true;
    return false;
}

void DropPicturesAhead() { PicturesAhead().clear(); }

void LoadSkinPicture(CBitmap& bitmap, const wchar_t* section, const wchar_t* key, SIZE* size) {
    LoadPicture(bitmap, SkinPicturePath(section, key), size);
}

std::wstring CaptionText(const wchar_t* section, const wchar_t* key) { return GetXmlValue(g_docStrings, section, key); }

void SetButtonCaption(CBitmapBtn& button, const wchar_t* section, const wchar_t* key) {
    button.SetCaption(CaptionText(section, key).c_str(), 0, TRUE);
}

void SetTextColours(CBitmapBtn& button, COLORREF normal, COLORREF hover) {
    button.m_crTextNormal = normal;
    button.m_crTextHover = hover;
}

void StyleButton(CBitmapBtn& button, COLORREF normal, COLORREF hover, int fontHeight) {
    SetTextColours(button, normal, hover);
    button.m_nFontHeight = fontHeight;
    button.Invalidate();
}

RECT LayoutRect(const wchar_t* section, const wchar_t* key) {
    tagSKIN_RECT place{};
    ParseSkinRect(GetXmlValue(g_docButtons, section, key).c_str(), place);
    return place.rcPos;
}

BOOL CreateLayoutEdit(CEdit& edit, const wchar_t* section, const wchar_t* key, DWORD style, CWnd* parent, UINT id) {
    return edit.Create(style, LayoutRect(section, key), parent, id);
}

SIZE BitmapSize(CBitmap& bitmap) {
    if (!bitmap.GetSafeHandle()) return SIZE{0, 0};
    return bitmap.GetSize();
}

void PaintBackground(CWnd& window, CBitmap& background) {
    CPaintDC paint(&window);
    RECT client;
    window.GetClientRect(&client);
    // The paint DC is created before this check so that the update area is validated even without
    // a background; otherwise WM_PAINT would keep coming.
    if (!background.GetSafeHandle()) return;
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    memory.SelectObject(&background);
    paint.BitBlt(client.left, client.top, client.right - client.left, client.bottom - client.top, memory, 0, 0,
                 SRCCOPY);
}

bool IsDialogEndingKeyPress(const MSG* msg) {
    return msg->message == WM_KEYDOWN &&
           (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN || msg->wParam == VK_CANCEL);
}
