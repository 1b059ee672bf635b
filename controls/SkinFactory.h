// Creating skinned controls from a layout document. Each control has one
// comma-separated layout value ("kind,x,y,width,height,...,name,flag"); its
// looks are cut from the dialog's whole-window skin images at its rectangle.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BitmapBtn.h"
#include "GdiObjects.h"
#include "PngHSliderBar.h"
#include "XmlDoc.h"

// A whole-window skin picture shared by every control cut from it, decoded
// only when a control first needs one of its looks: most looks of a page are
// never shown, or only long after it appeared.
class CSkinPicture {
public:
    explicit CSkinPicture(std::wstring path) : m_strPath(std::move(path)) {}
    ~CSkinPicture();
    CSkinPicture(const CSkinPicture&) = delete;
    CSkinPicture& operator=(const CSkinPicture&) = delete;
    // Starts decoding the pictures, in this order, on one thread of their own
    // while the window is still being built: for pictures its first paint will
    // likely need. One not decoded yet when asked for is waited for; one that
    // goes unasked is not decoded any more (or its bitmap is dropped), and the
    // last of them to go waits for the thread to end.
    static void DecodeInBackground(const std::vector<CSkinPicture*>& pictures);
    // Called on the decoding thread after each decode, with the file and its
    // bitmap (null when it did not load), before a picture can take it; set
    // before the decodes it is to see are started. For the tests.
    using DecodeWatch = std::function<void(const std::wstring& path, HBITMAP decoded)>;
    static void WatchBackgroundDecodes(DecodeWatch watch);
    // Decodes on the first call only (or takes the background decode); a file
    // that does not load stays empty.
    CBitmap* Bitmap();
    bool IsDecoded() const { return m_bDecoded; }
    // The background decode of this picture has not ended yet: Bitmap() would wait.
    bool IsDecoding() const;
    const std::wstring& Path() const { return m_strPath; }

private:
    struct DecodeQueue;
    struct DecodeThread;
    std::wstring m_strPath;
    bool m_bDecoded = false;
    // The background decode this picture takes its bitmap from, and its place there.
    std::shared_ptr<DecodeQueue> m_queue;
    size_t m_nQueued = 0;
    // Joined when the last of its pictures goes.
    std::shared_ptr<DecodeThread> m_thread;
    CBitmap m_bitmap;
};

// Filled once by each skinned dialog for its skin; the factory only reads it.
struct tagSKIN_LAYOUT {
    CBitmap* pNormal;  // whole-window source of the normal looks
    CBitmap* pSpare;   // not read by the factory
    CBitmap* pOver;
    CBitmap* pDown;
    CBitmap* pDisabled;
    BYTE bCutAtOrigin;    // cut each control's looks at (0, 0) + offset instead of at its place
    CXmlDoc* pLayoutDoc;  // null: the process's layout document (Buttons.xml in Setting)
    int nOffsetX;         // added to every rectangle
    int nOffsetY;
    // A look with a picture here is cut from it when first drawn, in place of the bitmap above.
    SkinPictureRef pictures[CBitmapBtn::LOOK_COUNT];
};

// The value of a document the program may not have named; empty without one.
std::wstring OptionalXmlValue(CXmlDoc* doc, const wchar_t* section, const wchar_t* key);

// Looks the layout value up (section, key), creates and skins the button;
// with a caption it takes the language document's text of the same section
// and key. fontHeight -1 keeps the button's own height.
void CreateSkinButton(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* section, const wchar_t* key,
                      CWnd* parent, BYTE withCaption, int alignment, int margin, int fontHeight);

// Creates and skins the button from a layout value already looked up: a
// toggle when the value holds "TRUE", its name as the tooltip.
void CreateSkinButtonFromRect(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* value, CWnd* parent);

// A slider at the place the process's layout document gives (Buttons.xml in
// Setting; never the layout's own, and no offset), its bar cut from the
// layout's normal image and its fill from the down image, range 0..3.
void CreateSkinSlider(CPngHSliderBar* slider, UINT id, const tagSKIN_LAYOUT& layout, const wchar_t* section,
                      const wchar_t* key, CWnd* parent, CBitmap* normalThumb, CBitmap* disabledThumb,
                      CBitmap* hoverThumb);

// Treats count consecutive buttons as a radio group: checks the one whose
// window is clicked and clears the others. Its index, or -1 (nothing changed).
int SelectRadioButton(HWND clicked, CBitmapBtn* buttons, int count, int* index = nullptr);

// Moves the window to (0, 0) of its parent with the picture's size. A picture
// that did not load (0 x 0) leaves the window's own size: an empty look, not a
// window nobody can see.
void MoveToPictureSize(CWnd& window, SIZE picture);
