// Small steps every skinned dialog of the page repeats: skin pictures named
// in Skins.xml, captions from the language document, the text style set on a
// button after the factory made it, and edit boxes placed by Buttons.xml.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "GdiObjects.h"

class CBitmapBtn;
class CSkinPicture;
class CWnd;
class CEdit;
struct tagSKIN_LAYOUT;

// A skinned button from the layout entry section / key, with the factory's
// font-height argument -1 and margin 0.
void MakeSkinButton(const tagSKIN_LAYOUT& layout, CBitmapBtn& button, const wchar_t* section, const wchar_t* key,
                    CWnd* parent, BOOL withCaption, int align);

// The text colour of most captions.
constexpr COLORREF kWhite = 0xFFFFFF;

// The library folder + "Skins\" + the file name.
std::wstring SkinFilePath(const std::wstring& fileName);
// The same for the file named by section / key in Skins.xml.
std::wstring SkinPicturePath(const wchar_t* section, const wchar_t* key);
// Loads the picture file into the bitmap. A missing or unreadable file leaves
// the bitmap empty (and the size unchanged), so the looks cut from it stay
// undrawn instead of showing the picture the bitmap held before. A picture of
// the file kept ahead is taken instead of decoding the file again.
void LoadPicture(CBitmap& bitmap, const std::wstring& path, SIZE* size = nullptr);
// Pictures a set-up will load, one for each path, for decoding on a thread
// ahead (CSkinPicture::DecodeInBackground); each is taken by one LoadPicture.
std::vector<CSkinPicture*> KeepPicturesAhead(const std::vector<std::wstring>& paths);
// One of them is still being decoded: LoadPicture would wait for it.
bool ArePicturesAheadDecoding();
// Those not taken go, decoded or not.
void DropPicturesAhead();
// Loads the skin picture of section / key that way.
void LoadSkinPicture(CBitmap& bitmap, const wchar_t* section, const wchar_t* key, SIZE* size = nullptr);

// The language document's text of section / key.
std::wstring CaptionText(const wchar_t* section, const wchar_t* key);
// Sets that text as the button's caption, margin 0 from the left.
void SetButtonCaption(CBitmapBtn& button, const wchar_t* section, const wchar_t* key);
// Text colours (normal, hover), set directly.
void SetTextColours(CBitmapBtn& button, COLORREF normal, COLORREF hover);
// Those and the font height, then a repaint.
void StyleButton(CBitmapBtn& button, COLORREF normal, COLORREF hover, int fontHeight);

// The rectangle of a Buttons.xml layout entry.
RECT LayoutRect(const wchar_t* section, const wchar_t* key);
// Creates an edit window at the rectangle of that layout entry.
BOOL CreateLayoutEdit(CEdit& edit, const wchar_t* section, const wchar_t* key, DWORD style, CWnd* parent, UINT id);

// The skinned dialogs are no real dialogs: a press of a key the dialog
// manager ends a dialog with (Esc, Enter, and Break, which is Ctrl+Pause)
// must not end them, so their pre-translation swallows it.
bool IsDialogEndingKeyPress(const MSG* msg);

// The bitmap's size, 0 x 0 without one.
SIZE BitmapSize(CBitmap& bitmap);
// Copies the bitmap to the window's client area from its top-left corner.
void PaintBackground(CWnd& window, CBitmap& background);
