// Skinned button drawing: looks per state, captions, swatch, tinting, tooltip,
// window region and the font taken from the language document.
#include <gtest/gtest.h>

#include <thread>

#include "BitmapBtn.h"
#include "ButtonFixture.h"
#include "ControlsTestUtil.h"
#include "TestSupport.h"

using namespace ctltest;

namespace {

using ButtonTest = ButtonInHost;

// Runs nine state combinations, first without a caption and then with one. For each it checks the
// chosen look, and the caption colour, both through WM_PRINTCLIENT and through the window's own
// paint. For example, a disabled toggle shows the disabled look even while checked, while a
// hovered disabled push button shows the over look with hover text.
TEST_F(ButtonTest, LookAndTextColourFollowTheState) {
    struct StateCase {
        const char* name;
        BOOL toggle, checked;
        int hovered;
        BOOL pressed, disabled;
        int look;
        COLORREF text;
    };
    // Short names keep each row on one line; they also index kTags, which gives the blue tag of
    // the expected source.
    const int N = CBitmapBtn::LOOK_NORMAL, O = CBitmapBtn::LOOK_OVER, D = CBitmapBtn::LOOK_DOWN,
              X = CBitmapBtn::LOOK_DISABLED;
    const StateCase cases[] = {
        {"push plain", FALSE, FALSE, 0, FALSE, FALSE, N, kTextNormal},
        {"push hovered", FALSE, FALSE, 1, FALSE, FALSE, O, kTextHover},
        {"push pressed", FALSE, FALSE, 1, TRUE, FALSE, D, kTextHover},
        {"push disabled", FALSE, FALSE, 0, FALSE, TRUE, X, kTextDisabled},
        {"push hovered beats disabled", FALSE, FALSE, 1, FALSE, TRUE, O, kTextHover},
        {"push checked keeps normal text", FALSE, TRUE, 1, TRUE, FALSE, D, kTextNormal},
        {"toggle checked under the mouse", TRUE, TRUE, 1, TRUE, FALSE, D, kTextHover},
        {"toggle unchecked ignores hover and press", TRUE, FALSE, 1, TRUE, FALSE, N, kTextNormal},
        {"toggle disabled beats checked", TRUE, TRUE, 0, FALSE, TRUE, X, kTextDisabled},
    };
    for (bool withCaption : {false, true}) {
        // An empty caption runs the look checks with no text over the image.
        button.SetCaption(withCaption ? L"HHHH" : L"", 0, TRUE);
        for (const StateCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withCaption ? " with caption" : ""));
            button.m_bToggle = c.toggle;
            SetButtonState(button, c.hovered, c.checked, c.pressed, c.disabled);
            Pixels shown = PrintClient(button);
            EXPECT_EQ(LookOf(shown, kPlace), c.look);
            // The image is cut at the button's place: the far corner shows the source there.
            EXPECT_EQ(shown.At(119, 39), SourcePixel(kPlace.left + 119, kPlace.top + 39, kTags[c.look]));
            if (withCaption) {
                EXPECT_TRUE(shown.Has(c.text));
                // Every caption colour other than the expected one must be absent, so a state
                // cannot draw its text in two colours.
                for (COLORREF other : {kTextNormal, kTextHover, kTextDisabled}) {
                    if (other == c.text) continue;
                    EXPECT_FALSE(shown.Has(other));
                }
            }
            // The window's own paint draws the same.
            ::RedrawWindow(button.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pixels painted = ReadWindow(button);
            EXPECT_EQ(LookOf(painted, kPlace), c.look);
            if (withCaption) EXPECT_TRUE(painted.Has(c.text));
        }
    }
}

// Without a border, window pixel (0, 0) is client pixel (0, 0), which shows the normal look's
// source at kPlace's top-left corner. After WS_BORDER is added, that pixel belongs to the frame
// and must be the system frame colour.
TEST_F(ButtonTest, OnlyAFramedButtonPaintsOutsideItsClientArea) {
    host.UpdateWindow();
    auto corner = [this] {
        HDC dc = ::GetWindowDC(button.m_hWnd);
        COLORREF colour = ::GetPixel(dc, 0, 0);
        ::ReleaseDC(button.m_hWnd, dc);
        return colour;
    };
    EXPECT_EQ(corner(), SourcePixel(kPlace.left, kPlace.top, kTags[CBitmapBtn::LOOK_NORMAL]));
    ::SetWindowLongW(button.m_hWnd, GWL_STYLE, ::GetWindowLongW(button.m_hWnd, GWL_STYLE) | WS_BORDER);
    ::SetWindowPos(button.m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::RedrawWindow(button.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(corner(), ::GetSysColor(COLOR_WINDOWFRAME));
}

// Columns are checked as ranges because the ink of "HHHH" may start a few pixels inside its cell.
// The explicit-rectangle rows expect the same columns as the plain left row, so a rectangle
// starting at x 40 does not move left-aligned text. In the right row, a margin of 10 on the
// 120-wide client puts the last column at 105 to 109.
TEST_F(ButtonTest, CaptionPlacement) {
    struct CaptionCase {
        const char* name;
        int align, margin;
        BOOL fromLeft, textRect;
        RECT rect;
        int leftFrom, leftTo;    // where the leftmost text column may be (-1: not checked)
        int rightFrom, rightTo;  // where the rightmost may be
    };
    const CaptionCase cases[] = {
        {"left, margin 10", 0, 10, TRUE, FALSE, {}, 10, 13, -1, -1},
        {"left, margin 10 over an explicit rectangle", 0, 10, TRUE, TRUE, {40, 0, 120, 40}, 10, 13, -1, -1},
        {"left, no margin, explicit rectangle", 0, 0, TRUE, TRUE, {40, 0, 120, 40}, 0, 3, -1, -1},
        {"right, margin 10 from the right", 2, 10, FALSE, FALSE, {}, -1, -1, 105, 109},
        {"centre", 1, 0, TRUE, FALSE, {}, 30, 60, 60, 90},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The caption is cleared first so the next call counts as new text; SetCaption ignores
        // repeated text with an unchanged margin, as the test at 215 shows.
        button.SetCaption(L"", 0, TRUE);
        button.SetCaption(L"HHHH", c.margin, c.fromLeft);
        button.m_nAlign = c.align;
        button.m_bTextRect = c.textRect;
        button.m_rcText = c.rect;
        Pixels shown = PrintClient(button);
        ASSERT_TRUE(shown.Has(kTextNormal));
        if (c.leftFrom >= 0) {
            EXPECT_GE(shown.Leftmost(kTextNormal), c.leftFrom);
            EXPECT_LE(shown.Leftmost(kTextNormal), c.leftTo);
        }
        if (c.rightFrom >= 0) {
            EXPECT_GE(shown.Rightmost(kTextNormal), c.rightFrom);
            EXPECT_LE(shown.Rightmost(kTextNormal), c.rightTo);
        }
    }
}

TEST_F(ButtonTest, WordBreakAlignmentWrapsLines) {
    // The captionless picture is the reference, so the difference holds only the caption's ink.
    Pixels bare = PrintClient(button);
    button.SetCaption(L"HH HH HH HH HH HH", 0, TRUE);
    button.m_nAlign = BTN_ALIGN_WORDBREAK;
    RECT ink = DifferenceBounds(PrintClient(button), bare);
    // Two lines of 14-pixel text from the left edge.
    EXPECT_GT(ink.bottom - ink.top, 16);
    EXPECT_LE(ink.left, 3);
}

// ValidateRect clears any pending update, so GetUpdateRect sees only what the later calls
// invalidate. Repeating text and margin with fromLeft FALSE changes neither the flag nor the
// update region. A new margin takes the new flag as well and invalidates.
TEST_F(ButtonTest, SetCaptionChangesOnlyForNewTextOrMargin) {
    button.SetCaption(L"Play", 4, TRUE);
    button.ValidateRect(nullptr);
    button.SetCaption(L"Play", 4, FALSE);
    EXPECT_EQ(button.m_bMarginFromLeft, 1);
    EXPECT_FALSE(GetUpdateRect(button, nullptr, FALSE));
    button.SetCaption(L"Play", 6, FALSE);
    EXPECT_EQ(button.m_bMarginFromLeft, 0);
    EXPECT_EQ(button.m_nTextMargin, 6);
    EXPECT_TRUE(GetUpdateRect(button, nullptr, FALSE));
}

// The swatch covers (10, 10) to (30, 30): its inside at (20, 20) has the swatch colour, its edge
// at x 10 is the black outline, and x 40 still shows the normal look's source. A second, captioned
// button must show no swatch at all.
TEST_F(ButtonTest, SwatchIsPaintedIntoTheImageOnlyWithoutCaption) {
    const COLORREF swatch = RGB(250, 250, 250);
    button.SetSwatch(swatch, 10, 10, 30, 30);
    Pixels shown = PrintClient(button);
    EXPECT_EQ(shown.At(20, 20), swatch);
    EXPECT_EQ(shown.At(10, 20), RGB(0, 0, 0));  // the default pen's outline
    EXPECT_EQ(shown.At(40, 20), SourcePixel(kPlace.left + 40, kPlace.top + 20, kTags[0]));

    CBitmapBtn captioned;
    ASSERT_TRUE(MakeButton(captioned, host, sources, RECT{50, 110, 170, 150}));
    // A margin of 100 keeps the text far from the swatch, so the swatch's absence comes from the
    // caption being there, not from text drawn over it.
    captioned.SetCaption(L"x", 100, TRUE);  // the text sits far right of the swatch
    captioned.SetSwatch(swatch, 10, 10, 30, 30);
    shown = PrintClient(captioned);
    EXPECT_FALSE(shown.Has(swatch));
}

// Each row gives a source pixel, a tint, and the expected bytes in memory order blue, green, red,
// alpha. Row 0: blue 128 tinted pure red gives red 255*128/255 = 128, green and blue 0, and alpha
// 128. Row 2: blue 100 with tint (255, 128, 0) gives red 100, green 128*100/255 = 50, blue 0. Row
// 3: blue 1 under a white tint gives 1 in every byte.
TEST_F(ButtonTest, TintingScalesEveryChannelByTheBlueByte) {
    struct TintCase {
        BYTE b, g, r;           // source pixel
        BYTE red, green, blue;  // tint
        BYTE eb, eg, er, ea;    // expected bytes
    };
    const TintCase cases[] = {
        {128, 50, 60, 255, 0, 0, 0, 0, 128, 128},
        {255, 1, 2, 10, 20, 30, 30, 20, 10, 255},
        {100, 128, 255, 255, 128, 0, 0, 50, 100, 100},
        {1, 9, 9, 255, 255, 255, 1, 1, 1, 1},
    };
    const int count = (int)(sizeof(cases) / sizeof(cases[0]));
    // The first pixels of the normal and over sources carry the cases; one more keeps blue 0.
    for (int look : {CBitmapBtn::LOOK_NORMAL, CBitmapBtn::LOOK_OVER}) {
        MakeBitmap(sources.looks[look], 240, 240, [&](int x, int y) {
            // The cases sit on row kPlace.top starting at kPlace.left, so once cut at kPlace they
            // become the first `count` pixels of the image's top row. Every other pixel has blue
            // 0.
            if (y == kPlace.top && x >= kPlace.left && x < kPlace.left + count) {
                const TintCase& c = cases[x - kPlace.left];
                return RGB(c.r, c.g, c.b);
            }
            return RGB(77, 66, 0);
        });
    }
    // The images are cut again from the redrawn sources, so both sets start from the test pixels.
    button.SetStateImages(&sources.looks[0], &sources.looks[1], &sources.looks[2], &sources.looks[3], kPlace.left,
                          kPlace.top, kPlace.right, kPlace.bottom);
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        const TintCase& c = cases[k];
        button.ColorizeButtonBitmaps(c.red, c.green, c.blue);
        for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look) {
            // 120 by 40 pixels at 4 bytes each; pixel k of the top row starts at byte k * 4.
            std::vector<BYTE> bits(120 * 40 * 4);
            button.m_bmpSecond[look].GetBitmapBits((DWORD)bits.size(), bits.data());
            EXPECT_EQ(bits[k * 4 + 0], c.eb) << look;
            EXPECT_EQ(bits[k * 4 + 1], c.eg) << look;
            EXPECT_EQ(bits[k * 4 + 2], c.er) << look;
            EXPECT_EQ(bits[k * 4 + 3], c.ea) << look;
            // A pixel whose blue byte is 0 keeps its colour.
            size_t plain = (size_t)(20 * 120 + 5) * 4;
            EXPECT_EQ(bits[plain + 1], 66);
            EXPECT_EQ(bits[plain + 2], 77);
        }
    }
    // The first set stays as cut, and the tinted set is drawn only when chosen.
    EXPECT_EQ(PrintClient(button).At(0, 0), RGB(cases[0].r, cases[0].g, cases[0].b));
    button.m_bUseSecondSet = TRUE;
    // Case `count - 1` was the last tint applied, so its expected bytes, read as a colour, are
    // what the second set shows at that column.
    COLORREF last = RGB(cases[count - 1].er, cases[count - 1].eg, cases[count - 1].eb);
    EXPECT_EQ(PrintClient(button).At(count - 1, 0), last);
}

// Setting null and then two texts in turn must leave exactly one tool, covering the whole 120 by
// 40 client and holding the latest text.
TEST_F(ButtonTest, TooltipHasOneToolOverTheClient) {
    button.SetTooltipText(nullptr);
    button.SetTooltipText(L"Play");
    // Its window waits for the pointer's first mouse message (ToolText relays one).
    EXPECT_EQ(button.m_toolTip.m_hWnd, nullptr);
    for (const wchar_t* text : {L"Play", L"Stop"}) {
        button.SetTooltipText(text);
        RECT tool{};
        EXPECT_EQ(ToolText(button, &tool), text);
        EXPECT_EQ(button.m_toolTip.GetToolCount(), 1);
        EXPECT_EQ(CRect(tool), CRect(0, 0, 120, 40));
    }
}

// The mask is 120 by 40 and dark only at x 20 to 99 and y 5 to 34. The window region's bounding
// box must be exactly that block, and the white point (5, 5) must be outside it.
TEST_F(ButtonTest, RegionComesFromTheMaskImage) {
    std::wstring folder = testsupport::ScratchFolder(L"mask");
    std::wstring path = folder + L"mask.bmp";
    // White is transparent: only the dark block in the middle remains.
    ASSERT_TRUE(WriteBmpFile(path, 120, 40, [](int x, int y) {
        return x >= 20 && x < 100 && y >= 5 && y < 35 ? RGB(10, 10, 10) : RGB(255, 255, 255);
    }));
    button.SetRegionFromImage(path.c_str());
    // GetWindowRgn copies into an existing region, so an empty one is made to receive it; ERROR
    // means the window has no region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(button, region), ERROR);
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 35);
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    DeleteObject(region);
}

// Closes the message box the thread shows and tells the texts it held.
std::wstring DismissMessageBox(DWORD thread, DWORD timeoutMs) {
    std::wstring said;
    // Polls until the box is found, holds the expected text and has been closed, or until the
    // time-out passes.
    testsupport::WaitFor(
        [&] {
            HWND box = nullptr;
            EnumThreadWindows(
                thread,
                [](HWND hwnd, LPARAM found) -> BOOL {
                    wchar_t name[16] = L"";
                    GetClassNameW(hwnd, name, 16);
                    // "#32770" is the dialog class a message box uses; the first such window of
                    // the thread is taken and the enumeration stops.
                    if (wcscmp(name, L"#32770") != 0) return TRUE;
                    *(HWND*)found = hwnd;
                    return FALSE;
                },
                (LPARAM)&box);
            if (!box) return false;
            said.clear();
            EnumChildWindows(
                box,
                [](HWND child, LPARAM texts) -> BOOL {
                    wchar_t text[64] = L"";
                    GetWindowTextW(child, text, 64);
                    *(std::wstring*)texts += std::wstring(text) + L"|";
                    return TRUE;
                },
                (LPARAM)&said);
            // The box's controls may still be in creation; until one holds "error" the texts are
            // read again on the next poll.
            if (said.find(L"error") == std::wstring::npos) return false;  // still being built
            // Posting does not wait for the test thread, which is inside the message box's own
            // loop; IDOK closes the box.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return true;
        },
        timeoutMs);
    return said;
}

TEST_F(ButtonTest, MaskThatGivesNoRegionReportsError) {
    std::wstring said;
    DWORD thread = GetCurrentThreadId();
    // The box belongs to the test thread, whose id is taken here. The closer starts before the
    // call because that call does not return until the box is closed.
    std::thread closer([&] { said = DismissMessageBox(thread, 10000); });
    button.SetRegionFromImage(L"C:\\no such folder\\mask.bmp");
    closer.join();
    EXPECT_NE(said.find(L"|error|"), std::wstring::npos) << said;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(button, region), ERROR);  // still rectangular
    DeleteObject(region);
}

// The caption as a font made for this one drawing would show it over the normal look.
Pixels CaptionWithOwnFont(const CBitmap& look, const wchar_t* caption, const wchar_t* face, int height, int weight) {
    SIZE size = look.GetSize();
    CBitmap composed;
    MakeSolid(composed, size.cx, size.cy, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, composed.GetSafeHandle());
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, look.GetSafeHandle());
    BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    // The font is built from exactly the parameters under test; the button's caption must match
    // this drawing pixel for pixel.
    HFONT font = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextNormal);
    RECT text = {0, 0, size.cx, size.cy};
    DrawTextW(dc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(source, oldSource);
    DeleteDC(source);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return ReadBitmap(composed);
}

// At each step the caption must equal a fresh reference drawing and differ from the previous step,
// so a font kept from an earlier step would fail. The last row returns to the defaults, so
// switching back is checked too.
TEST_F(ButtonTest, CaptionFollowsEveryFontChange) {
    struct FontCase {
        const char* name;
        const wchar_t* face;
        int height, weight;
    };
    // One button goes through them in turn, each step changing one parameter.
    const FontCase cases[] = {
        {"defaults", L"Arial", 14, 500},
        {"taller", L"Arial", 24, 500},
        {"heavier", L"Arial", 24, 900},
        {"other face", L"Meiryo UI", 24, 900},
        {"back to the defaults", L"Arial", 14, 500},
    };
    button.SetCaption(L"Wide Mm", 0, TRUE);
    Pixels previous;
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        button.m_strFontFace = c.face;
        button.m_nFontHeight = c.height;
        button.m_nFontWeight = c.weight;
        Pixels shown = PrintClient(button);
        ASSERT_TRUE(shown.Has(kTextNormal));
        EXPECT_TRUE(shown.colours == CaptionWithOwnFont(button.m_bmpFirst[CBitmapBtn::LOOK_NORMAL], L"Wide Mm", c.face,
                                                        c.height, c.weight)
                                         .colours);
        // Every step shows another caption than the one before.
        if (!previous.colours.empty()) {
            EXPECT_FALSE(shown.colours == previous.colours);
        }
        previous = shown;
        // A second paint with the same parameters shows the same pixels.
        EXPECT_TRUE(PrintClient(button).colours == shown.colours);
    }
}

// Each case writes a strings.xml, or none, into its own folder and sets up a host before creating
// a button. Face and height must come from GLOBAL/FONT and GLOBAL/SIZE; when either is missing or
// empty, Arial or 14 is used instead.
TEST(SkinnedButtonFont, ComesFromTheLanguageDocument) {
    struct FontCase {
        const char* name;
        const char* strings;  // null: no strings.xml
        const wchar_t* face;
        int height;
    };
    const FontCase cases[] = {
        {"no document", nullptr, L"Arial", 14},
        {"face and size", "<S><GLOBAL><FONT>Tahoma</FONT><SIZE>22</SIZE></GLOBAL></S>", L"Tahoma", 22},
        {"empty entries", "<S><GLOBAL><FONT></FONT><SIZE></SIZE></GLOBAL></S>", L"Arial", 14},
        {"size only", "<S><GLOBAL><SIZE>17</SIZE></GLOBAL></S>", L"Arial", 17},
    };
    HostWindow host;
    ASSERT_TRUE(host.Open());
    int round = 0;
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate folder for each round keeps one case's strings.xml from being read in a later
        // case.
        std::wstring folder = testsupport::ScratchFolder(L"lang" + std::to_wstring(round++));
        if (c.strings) {
            std::string text = c.strings;
            ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"strings.xml", {text.begin(), text.end()}));
        }
        // An empty language document is read from strings.xml of the host's folder.
        CXmlDoc strings;
        // The host object lives only for this iteration, so each button is created while its own
        // case's host is in place.
        ScopedSkinButtonHost hostForThisCase({FALSE, &strings, folder.c_str(), nullptr});
        CBitmapBtn button;
        ASSERT_TRUE(
            button.CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 20, 20}, &host, 0));
        EXPECT_EQ(button.m_strFontFace.Str(), c.face);
        EXPECT_EQ(button.m_nFontHeight, c.height);
        // The subclassing made it owner-drawn and took it out of the tab order.
        EXPECT_EQ(button.GetStyle() & (BS_TYPEMASK | WS_TABSTOP), (DWORD)BS_OWNERDRAW);
    }
}

TEST(SkinnedButtonReduced, FrameButtonHasOneSetAndNoWordBreak) {
    HostWindow host;
    ASSERT_TRUE(host.Open());
    SkinSources sources;
    CXmlDoc frameStrings, frameButtons;
    LoadDoc(frameStrings, L"<S><GLOBAL><SIZE>16</SIZE></GLOBAL></S>");
    ScopedSkinButtonHost frameHost({TRUE, &frameStrings, L"", &frameButtons});
    CBitmapBtn button;
    ASSERT_TRUE(MakeButton(button, host, sources, kPlace));
    // With this host the face stays empty, the height comes from frameStrings, and no second image
    // set is made.
    EXPECT_TRUE(button.m_strFontFace.IsEmpty());
    EXPECT_EQ(button.m_nFontHeight, 16);  // from the frame's own document
    EXPECT_EQ(button.m_bmpSecond[0].GetSafeHandle(), nullptr);

    // Neither the tinted set nor the swatch is drawn.
    button.ColorizeButtonBitmaps(255, 0, 0);
    button.m_bUseSecondSet = TRUE;
    button.SetSwatch(RGB(250, 250, 250), 0, 0, 30, 30);
    Pixels shown = PrintClient(button);
    EXPECT_EQ(LookOf(shown, kPlace), CBitmapBtn::LOOK_NORMAL);
    EXPECT_FALSE(shown.Has(RGB(250, 250, 250)));

    // Alignment 16 is drawn right-aligned on one line.
    button.m_nAlign = BTN_ALIGN_WORDBREAK;
    ExpectRightOnOneLine(button);
}

// A button created without images leaves the background RGB(9, 8, 7) untouched in both corners but
// still draws its caption.
TEST_F(ButtonTest, LookWithoutImageLeavesWhatWasThere) {
    CBitmapBtn bare;
    ASSERT_TRUE(bare.CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 40, 20}, &host, 0));
    Pixels shown = PrintClient(bare, RGB(9, 8, 7));
    EXPECT_EQ(shown.At(0, 0), RGB(9, 8, 7));
    EXPECT_EQ(shown.At(39, 19), RGB(9, 8, 7));
    bare.m_crTextNormal = kTextNormal;
    bare.SetCaption(L"HH", 0, TRUE);
    shown = PrintClient(bare, RGB(9, 8, 7));
    EXPECT_EQ(shown.At(0, 0), RGB(9, 8, 7));
    EXPECT_TRUE(shown.Has(kTextNormal));
}

}  // namespace
