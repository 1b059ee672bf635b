// A small installation for the dialog tests: fixture skin, layout and
// language documents with generated pictures in a scratch library folder,
// the library's empty dialog templates, and a page window that collects the
// notices the dialogs post.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Wnd.h"

namespace pagestest {

// Fixture colours of the generated pictures.
const COLORREF kBackgroundColour = 0x303030;
const COLORREF kPaletteColour = 0x1080F0;      // the palette strip of the lighting picture
const COLORREF kPaletteDarkColour = 0x000001;  // its darkest corner

// Writes every document and picture, loads the documents and registers the templates.
std::wstring InstallFixtureLibrary(const char* language = "EN");

// A language document beyond the fixture's English texts (UTF-8): its
// caption face (GLOBAL / FONT, none by default) and more MACRO_STRING entries.
struct tagFIXTURE_LANGUAGE {
    std::string code = "EN";
    std::string font;
    std::string macroStrings;  // elements, "<X>...</X>"
};
std::wstring InstallFixtureLibrary(const tagFIXTURE_LANGUAGE& language);

// After InstallFixtureLibrary: the skin pictures of section / keys name a
// file that does not exist (Skins.xml is written and loaded again).
void NameMissingPictures(const char* section, const std::vector<std::string>& keys);

// A 24-bit BMP of width x height in one colour, with an optional rectangle of another.
bool WriteBitmapFile(const std::wstring& path, int width, int height, COLORREF colour, const RECT* spot = nullptr,
                     COLORREF spotColour = 0);

// The settings page stand-in: a hidden top-level window on this thread that
// keeps the notices the dialogs send or post to it.
class CPageWindow : public CWnd {
public:
    CPageWindow();
    ~CPageWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Delivers what is queued, then removes the first notice of that number;
    // false when there is none.
    bool Take(UINT message, WPARAM* wParam = nullptr, LPARAM* lParam = nullptr);

private:
    std::vector<MSG> m_notices;
};
// Dispatches everything queued for this thread.
void PumpMessages();
// Pumps messages until the condition holds or the time runs out.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs);
// The same, each message going through the pre-translation as in the host's
// loop (where a dialog's keys are seen before they are dispatched).
bool PumpAsHostUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);

// A click on a skinned button as its parent sees it.
void ClickButton(CWnd& dialog, const CWnd& button, WPARAM notification = 0);

// A click with the real pointer in the middle of a control of this thread,
// left or right; true once the control's command has reached its parent and
// been handled. Tests using it run one at a time.
bool RealClick(const CWnd& control, bool rightButton = false);

// Ends the next modal dialog that this thread opens (posting WM_CLOSE to it)
// and tells whether one appeared.
class CModalCloser {
public:
    CModalCloser();
    ~CModalCloser();
    bool Closed() const;
    // The texts of the closed window's controls (a message box's message).
    std::wstring Text() const;
};

}  // namespace pagestest
