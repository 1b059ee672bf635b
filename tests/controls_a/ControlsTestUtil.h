// Windows, pictures and pixel reading shared by the control tests.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "GdiObjects.h"
#include "TestSupport.h"
#include "Wnd.h"
#include "XmlDoc.h"

namespace ctltest {

using PixelFunction = std::function<COLORREF(int x, int y)>;

// A 32-bit bitmap drawn pixel by pixel.
void MakeBitmap(CBitmap& bitmap, int width, int height, const PixelFunction& pixel);
void MakeSolid(CBitmap& bitmap, int width, int height, COLORREF colour);
using testsupport::WriteBmpFile;

// The colour of a whole-window source at (x, y): position in red and green, the look in blue.
inline COLORREF SourcePixel(int x, int y, int tag) { return RGB(x & 255, y & 255, tag); }

// What a window's client area shows when asked to print itself.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;
    COLORREF At(int x, int y) const { return colours[(size_t)y * width + x]; }
    bool Has(COLORREF colour) const;
    // Columns and rows holding the colour; -1 when absent.
    int Leftmost(COLORREF colour) const;
    int Rightmost(COLORREF colour) const;
    int Topmost(COLORREF colour) const;
    int Bottommost(COLORREF colour) const;
};
// The smallest rectangle holding every pixel that differs between two pictures
// of one size (the ink of a caption, say); empty when they are equal.
RECT DifferenceBounds(const Pixels& a, const Pixels& b);
// Through WM_PRINTCLIENT into a 32-bit bitmap that starts as `background`.
Pixels PrintClient(HWND hwnd, COLORREF background = RGB(1, 2, 3));
// What the window's own context shows (after painting it).
Pixels ReadWindow(HWND hwnd);
Pixels ReadBitmap(const CBitmap& bitmap);

// A top-level window that records the messages its children send or post.
class HostWindow : public CWnd {
public:
    struct Record {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    ~HostWindow() override { DestroyWindow(); }
    // Shown at (x, y).
    bool Open(int x = 40, int y = 40, int width = 400, int height = 300);
    // Made the active window (tests that need it run alone).
    bool Activate();
    std::vector<Record> Of(UINT message) const;
    void Clear() { m_records.clear(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<Record> m_records;
};
bool IsRecorded(UINT message);

// Runs every queued message of this thread.
void Pump();
// Pumps until the condition holds; false on time-out.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);

void LoadDoc(CXmlDoc& doc, const std::wstring& text);

}  // namespace ctltest
