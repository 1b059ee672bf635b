// Drag images, the drop target's messages and the button's number drops.
#include <gtest/gtest.h>

#include <cstring>

#include "BitmapBtn.h"
#include "ButtonFixture.h"
#include "ControlsTestUtil.h"
#include "DragDrop.h"
#include "Messages.h"
#include "TestSupport.h"

using namespace ctltest;

namespace {

// Initialises OLE for its lifetime and calls OleUninitialize only when OleInitialize succeeded, so
// each test checks ok before touching drag and drop.
struct OleScope {
    OleScope() { ok = SUCCEEDED(OleInitialize(nullptr)); }
    ~OleScope() {
        if (ok) OleUninitialize();
    }
    bool ok;
};

// Gives 0 x 0 when the list has no handle, so a failed build shows up as an empty size instead of
// a call on a null list.
SIZE ImageSize(const CImageList& list) {
    int width = 0, height = 0;
    if (list.m_hImageList) ImageList_GetIconSize(list, &width, &height);
    return SIZE{width, height};
}

// Measures with the default font of a memory DC compatible with the screen, so the expected image
// widths below match only if BuildDragImage measures the text the same way.
int ScreenTextWidth(const wchar_t* text) {
    HDC screen = GetDC(nullptr);
    HDC measure = CreateCompatibleDC(screen);
    SIZE size{};
    GetTextExtentPoint32W(measure, text, (int)wcslen(text), &size);
    DeleteDC(measure);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

// A 200 x 100 picture with "12" is drawn at 60 x 60 and the image is 60 + 5 + width("12") wide; 40
// x 20 stays 40 x 20; 80 x 50 still becomes 60 x 60.
TEST(DragImage, PictureShrinksToTheMaximumAndTheTextFollows) {
    struct ImageCase {
        int width, height;
        const wchar_t* text;
        int expectedPicture;  // drawn picture width
        int expectedHeight;
    };
    const ImageCase cases[] = {
        {200, 100, L"12", 60, 60},
        {40, 20, L"", 40, 20},
        {40, 20, L"12", 40, 20},
        {80, 50, L"", 60, 60},  // only wider than the maximum: still 60 x 60
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " '" << c.text << "'");
        COleDropSourceEx source;
        source.m_strText = c.text;
        CBitmap picture;
        MakeSolid(picture, c.width, c.height, RGB(220, 30, 30));
        ASSERT_TRUE(source.BuildDragImage(&picture));
        // Text adds a 5-pixel gap plus its measured width, and empty text adds nothing, so the
        // image is exactly the picture.
        int textPart = *c.text ? 5 + ScreenTextWidth(c.text) : 0;
        SIZE size = ImageSize(source.m_dragImage);
        EXPECT_EQ(size.cx, c.expectedPicture + textPart);
        EXPECT_EQ(size.cy, c.expectedHeight);
        EXPECT_EQ(source.m_dragImage.GetImageCount(), 1);

        // The picture shows; the area right of it is transparent apart from the text.
        Pixels drawn;
        {
            // Draws the image onto white with ILD_TRANSPARENT, so pixels the mask leaves out stay
            // white and can be told from drawn ones.
            CBitmap canvas;
            MakeSolid(canvas, size.cx, size.cy, RGB(255, 255, 255));
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, canvas.GetSafeHandle());
            ImageList_Draw(source.m_dragImage, 0, dc, 0, 0, ILD_TRANSPARENT);
            SelectObject(dc, old);
            DeleteDC(dc);
            drawn = ReadBitmap(canvas);
        }
        // The picture's centre keeps its red, and the pixel two to the right of the picture on row
        // 1 stays white, so the gap before the text is transparent.
        EXPECT_EQ(drawn.At(c.expectedPicture / 2, c.expectedHeight / 2), RGB(220, 30, 30));
        if (*c.text) {
            EXPECT_EQ(drawn.At(c.expectedPicture + 2, 1), RGB(255, 255, 255));
        }
    }
    // A null bitmap gives no image and returns false.
    COleDropSourceEx source;
    EXPECT_FALSE(source.BuildDragImage(nullptr));
}

// A 30 x 16 file loads, then a missing file returns false and leaves the loaded image unchanged,
// still with exactly one image.
TEST(DragImage, FileThatDoesNotLoadKeepsThePreviousImage) {
    std::wstring folder = testsupport::ScratchFolder(L"drag");
    ASSERT_TRUE(WriteBmpFile(folder + L"pic.bmp", 30, 16, [](int, int) { return RGB(0, 90, 0); }));
    COleDropSourceEx source;
    ASSERT_TRUE(source.SetDragImage((folder + L"pic.bmp").c_str()));
    EXPECT_EQ(ImageSize(source.m_dragImage).cx, 30);
    EXPECT_FALSE(source.SetDragImage((folder + L"missing.bmp").c_str()));
    EXPECT_EQ(ImageSize(source.m_dragImage).cx, 30);
    EXPECT_EQ(ImageSize(source.m_dragImage).cy, 16);
    EXPECT_EQ(source.m_dragImage.GetImageCount(), 1);
}

// Global memory holding exactly these bytes (no terminator unless given).
HGLOBAL Block(const void* data, size_t bytes) {
    // The caller owns the moveable block; the tests hand it to CacheGlobalData, which keeps it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), data, bytes);
    GlobalUnlock(block);
    return block;
}

// Counts the terminator, so "20" becomes a 6-byte block.
HGLOBAL TextBlock(const wchar_t* text) { return Block(text, (wcslen(text) + 1) * sizeof(wchar_t)); }

// ole is declared first, so OLE is up before the button is made and is shut down only after the
// button is destroyed, because members are destroyed in reverse order.
struct DropTest : ::testing::Test {
    OleScope ole;
    HostWindow host;
    SkinSources sources;
    CBitmapBtn button;
    void SetUp() override {
        // SetUp accepts drops of 1 to 20 with drop id 9, then clears the host's records so that
        // only messages from the test body are counted.
        ASSERT_TRUE(ole.ok);
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(MakeButton(button, host, sources, RECT{50, 60, 170, 100}));
        button.m_nDropId = 9;
        button.RegisterDropRange(1, 20);
        host.Clear();
    }
};

TEST_F(DropTest, RegisteredButtonAcceptsNumbersInItsRange) {
    // OLE knows the window as a drop target now.
    COleDropTarget other;
    // A second registration fails as already registered, which shows the button's window is
    // already an OLE drop target.
    EXPECT_EQ(RegisterDragDrop(button, &other), DRAGDROP_E_ALREADYREGISTERED);

    struct DropCase {
        const char* name;
        HGLOBAL (*make)();
        bool accepted;
        int value;
    };
    // 20 is accepted while 21 and 0 are refused, so the range includes both ends; a 4-byte "12"
    // with no terminator is still read as 12.
    const DropCase cases[] = {
        {"in range", [] { return TextBlock(L"3"); }, true, 3},
        {"upper end", [] { return TextBlock(L"20"); }, true, 20},
        {"above the range", [] { return TextBlock(L"21"); }, false, 0},
        {"below the range", [] { return TextBlock(L"0"); }, false, 0},
        {"not a number", [] { return TextBlock(L"abc"); }, false, 0},
        {"no terminator", [] { return Block(L"12", 2 * sizeof(wchar_t)); }, true, 12},
    };
    POINTL at = {60, 70};
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.Clear();
        COleDataSource data;
        data.CacheGlobalData(CF_UNICODETEXT, c.make());
        IDropTarget* target = &button.m_dropTarget;
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(target->DragEnter(&data, MK_LBUTTON, at, &effect), S_OK);
        // Each call overwrites effect, so the full offer is set again before every call.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(target->DragOver(MK_LBUTTON, at, &effect), S_OK);
        // An accepted number answers copy only, even though move is also offered.
        EXPECT_EQ(effect, c.accepted ? (DWORD)DROPEFFECT_COPY : (DWORD)DROPEFFECT_NONE);
        std::vector<HostWindow::Record> over = host.Of(WM_BTN_DRAGOVER);
        if (c.accepted) {
            ASSERT_EQ(over.size(), 1u);
            // The value sits in the high word of wParam (3 becomes 0x30000), and lParam carries
            // the drop id 9.
            EXPECT_EQ(over[0].wParam, (WPARAM)c.value << 16);
            EXPECT_EQ(over[0].lParam, 9);
        } else {
            EXPECT_TRUE(over.empty());
        }
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(target->Drop(&data, 0, at, &effect), S_OK);
        EXPECT_EQ(effect, c.accepted ? (DWORD)DROPEFFECT_COPY : (DWORD)DROPEFFECT_NONE);
        // The drop notification is checked only after pumping the queue, while the drag-over one
        // is already recorded without pumping.
        Pump();
        std::vector<HostWindow::Record> dropped = host.Of(WM_BTN_DROP);
        if (c.accepted) {
            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_EQ(dropped[0].wParam, (WPARAM)c.value);
            EXPECT_EQ(dropped[0].lParam, 9);
        } else {
            EXPECT_TRUE(dropped.empty());
        }
    }

    host.Clear();
    // Leaving sends one drag-over with wParam 1; accepted values sit in the high word, so this
    // cannot be mistaken for any of them.
    ASSERT_EQ(button.m_dropTarget.DragLeave(), S_OK);
    ASSERT_EQ(host.Of(WM_BTN_DRAGOVER).size(), 1u);
    EXPECT_EQ(host.Of(WM_BTN_DRAGOVER)[0].wParam, 1u);
    EXPECT_EQ(host.Of(WM_BTN_DRAGOVER)[0].lParam, 9);
}

// All three effects offered at once, so the test can see which single one the window picks.
const DWORD kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// A window that answers the drop-target messages with chosen results.
class ProbeWindow : public CWnd {
public:
    ~ProbeWindow() override { DestroyWindow(); }
    // Holds each drop-target message in arrival order, with a copy of the COleDropInfo it pointed
    // to.
    std::vector<std::pair<UINT, COleDropInfo>> seen;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_OLE_DRAGENTER && message <= WM_OLE_DRAGLEAVE) {
            // A zero wParam is recorded as a default-constructed COleDropInfo instead of being
            // dereferenced.
            seen.push_back({message, wParam ? *(COleDropInfo*)wParam : COleDropInfo{}});
            if (message == WM_OLE_DRAGENTER) return DROPEFFECT_MOVE;
            if (message == WM_OLE_DRAGOVER) return DROPEFFECT_LINK;
            // Returning -1 marks drop-ex as unhandled, which is why WM_OLE_DROP follows it in the
            // expected order below.
            if (message == WM_OLE_DROPEX) return -1;  // not handled: the drop message follows
            if (message == WM_OLE_DROP) return TRUE;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DropTarget, MessagesCarryTheCallbackAndTheWindowAnswersOle) {
    OleScope ole;
    ASSERT_TRUE(ole.ok);
    ProbeWindow probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, L"probe", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr, nullptr));
    COleDropTargetEx target;
    ASSERT_TRUE(target.Register(&probe));
    COleDataSource data;
    data.CacheGlobalData(CF_UNICODETEXT, TextBlock(L"5"));
    POINTL at = {110, 120};
    DWORD effect = kAllEffects;
    target.DragEnter(&data, MK_LBUTTON | MK_SHIFT, at, &effect);
    // The enter's effect is whatever the window returned for WM_OLE_DRAGENTER.
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    effect = kAllEffects;
    target.DragOver(MK_LBUTTON, at, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_LINK);
    effect = kAllEffects;
    target.Drop(&data, 0, at, &effect);
    // Drop reports LINK, the drag-over's answer, not MOVE from the enter.
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_LINK);  // the last drag-over's answer, accepted
    target.DragLeave();

    ASSERT_EQ(probe.seen.size(), 5u);
    const UINT order[] = {WM_OLE_DRAGENTER, WM_OLE_DRAGOVER, WM_OLE_DROPEX, WM_OLE_DROP, WM_OLE_DRAGLEAVE};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(probe.seen[k].first, order[k]);
    const COleDropInfo& enter = probe.seen[0].second;
    EXPECT_EQ(enter.m_dwKeyState, (DWORD)(MK_LBUTTON | MK_SHIFT));
    // The borderless popup sits at 100,100 on screen, so the screen point 110,120 arrives as
    // 10,20.
    EXPECT_EQ(enter.m_point.x, 10);  // client coordinates
    EXPECT_EQ(enter.m_point.y, 20);
    EXPECT_NE(enter.m_pDataObject, nullptr);
    const COleDropInfo& dropEx = probe.seen[2].second;
    EXPECT_EQ(dropEx.m_dropEffect, (DWORD)DROPEFFECT_LINK);
    // Drop-ex gets the chosen effect together with the full set the source offered.
    EXPECT_EQ(dropEx.m_dropEffectList, (DWORD)kAllEffects);
    EXPECT_EQ(probe.seen[3].second.m_dropEffect, (DWORD)DROPEFFECT_LINK);
    // The key state is the 0 passed to Drop, not the state seen at enter.
    EXPECT_EQ(probe.seen[3].second.m_dwKeyState, 0u);
}

// GetGlobalData hands back a separate block, which the test unlocks and frees itself; a format
// that was never cached yields null.
TEST(DataSource, GivesCopiesOfItsBlocks) {
    COleDataSource data;
    data.CacheGlobalData(CF_UNICODETEXT, TextBlock(L"42"));
    COleDataObject object(&data);
    EXPECT_TRUE(object.IsDataAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(object.IsDataAvailable(CF_TEXT));
    EXPECT_EQ(object.GetGlobalData(CF_TEXT), nullptr);
    HGLOBAL copy = object.GetGlobalData(CF_UNICODETEXT);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ((const wchar_t*)GlobalLock(copy), L"42");
    GlobalUnlock(copy);
    GlobalFree(copy);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC first{};
    ULONG fetched = 0;
    // The one cached format, CF_UNICODETEXT, comes first in the enumeration.
    EXPECT_EQ(formats->Next(1, &first, &fetched), S_OK);
    EXPECT_EQ(first.cfFormat, CF_UNICODETEXT);
    formats->Release();
}

TEST_F(DropTest, PressOnADragButtonWithoutDraggingIsACancelledDrag) {
    button.m_bDragEnabled = 1;
    // The real left button is up, so the drag never starts.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    Pump();
    // With drag enabled, a press that never turns into a drag still reports pressed, with lParam
    // 0.
    ASSERT_EQ(host.Of(WM_BTN_PRESSED).size(), 1u);
    EXPECT_EQ(host.Of(WM_BTN_PRESSED)[0].lParam, 0);
    // Follows the press with a release before the fixture tears down.
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

}  // namespace
