// The loading bar of an upload: shaped from its mask, the size of its
// background, centred and topmost, filled as the upload goes on although the
// upload keeps Linkward's thread busy, and gone when the upload ends.
#include <gtest/gtest.h>

#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"

using namespace linkward;

namespace {

const int kWidth = 600, kHeight = 150;
const COLORREF kEmpty = RGB(20, 30, 90), kFilled = RGB(40, 220, 60);

// A 24-bit BMP of the given size; colourAt gives each pixel.
std::vector<BYTE> MakeBmp(int width, int height, COLORREF (*colourAt)(int x, int y)) {
    int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> file(54 + stride * height);
    auto put32 = [&](size_t at, DWORD v) { memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, (DWORD)file.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = colourAt(x, height - 1 - y);  // rows are stored bottom-up
            BYTE* p = &file[54 + y * stride + x * 3];
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return file;
}

// The mask cuts a 20-pixel square out of the top-left corner.
COLORREF MaskAt(int x, int y) { return (x < 20 && y < 20) ? RGB(255, 255, 255) : RGB(0, 0, 0); }
COLORREF EmptyAt(int, int) { return kEmpty; }
COLORREF FilledAt(int, int) { return kFilled; }

bool Near(COLORREF a, COLORREF b) {
    return abs(GetRValue(a) - GetRValue(b)) < 12 && abs(GetGValue(a) - GetGValue(b)) < 12 &&
           abs(GetBValue(a) - GetBValue(b)) < 12;
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

// A copy of the staged Linkward with the bar's skin made by this test.
std::wstring InstallWithSkin() {
    std::wstring folder = testsupport::ScratchFolder(L"lw-bar-install");
    for (const wchar_t* file : {L"Linkward.exe", L"Wirebay.dll", L"nookbar.exe"})
        if (!CopyFileW((testsupport::StageLinkwardDir() + file).c_str(), (folder + file).c_str(), FALSE)) return L"";
    CreateDirectoryW((folder + L"skins").c_str(), nullptr);
    testsupport::WriteFileBytes(folder + L"skins\\updatebar_Mask.bmp", MakeBmp(kWidth, kHeight, MaskAt));
    testsupport::WriteFileBytes(folder + L"skins\\updatebar_n.jpg", MakeBmp(kWidth, kHeight, EmptyAt));
    testsupport::WriteFileBytes(folder + L"skins\\updatebar_o.jpg", MakeBmp(kWidth, kHeight, FilledAt));
    const char strings[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root><NOOKBAR><LOADING>Loading</LOADING>"
                           "</NOOKBAR></root>\r\n";
    testsupport::WriteFileBytes(folder + L"Strings.xml", std::vector<BYTE>(strings, strings + sizeof strings - 1));
    return folder;
}

// Whether a command report 0A <command> was sent (04 key map, 05 macro).
bool SentCommand(const LinkwardSession& session, BYTE command) {
    for (const WirebayLine& line : session.Reports(0))
        if (line.bytes.size() > 1 && line.bytes[0] == 0x0A && line.bytes[1] == command) return true;
    return false;
}

}  // namespace

// Linkward run from a copy with the bar's skin, with some collections attached.
class LinkwardLoadingBar : public ::testing::Test {
protected:
    void Start(const wchar_t* name, const std::vector<int>& usages) {
        std::wstring install = InstallWithSkin();
        ASSERT_FALSE(install.empty());
        session = std::make_unique<LinkwardSession>(name, SessionOptions{}, install);
        ASSERT_TRUE(session->Start());
        ASSERT_TRUE(session->Attach(usages));
    }

    FakeWindows windows;
    std::unique_ptr<LinkwardSession> session;
};

// Three macros take over eight seconds of reports and waits before the bar
// moves on, and the colours three more: all that time the bar answers as a
// live window and repaints what needs it, although the upload never returns
// to the message loop.
TEST_F(LinkwardLoadingBar, NeverLooksHungDuringALongUpload) {
    ASSERT_NO_FATAL_FAILURE(Start(L"lw-bar-alive", {2, 3, 4}));
    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO{});
    macro->Repeat = 1;
    ASSERT_TRUE(WriteMacroFile(*macro, L"Only"));
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *data, TRUE);
    data->Lighting.byLightEffect = 19;
    for (int key = 5; key < 8; ++key) {
        data->ButtonSet[key].bySelFunc = KEYCLASS_MACRO;
        data->ButtonSet[key].byBtnFun = KEYFUNC_MACRO;
        wcscpy(data->ButtonSet[key].MacroName, L"Only");
    }
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    SetCurrentSlot(1);

    ASSERT_TRUE(session->Post(0x670));
    ASSERT_TRUE(session->Post(0x650, 1, 0));
    HWND bar = nullptr;
    ASSERT_TRUE(
        session->WaitFor([&] { return (bar = FindWindowW(nullptr, L"TolmaWyvrelProgressbar")) != nullptr; }, 10000));
    // What uncovering the bar does, in the middle of the macros: it is painted
    // long before the bar moves on.
    ASSERT_TRUE(session->WaitFor([&] { return SentCommand(*session, 0x05); }, 10000)) << "the first macro";
    InvalidateRect(bar, nullptr, FALSE);
    EXPECT_TRUE(session->WaitFor([&] { return !GetUpdateRect(bar, nullptr, FALSE); }, 2000)) << "repainted";
    EXPECT_FALSE(SentCommand(*session, 0x04)) << "still sending the macros";

    // Sampled until the upload ends, over well beyond the system's five seconds.
    DWORD start = GetTickCount();
    bool everHung = false;
    ASSERT_TRUE(session->WaitFor(
        [&] {
            if (IsWindow(bar) && IsHungAppWindow(bar)) everHung = true;
            return !windows.Messages(L"DLGLoading", 0x650).empty();
        },
        40000));
    EXPECT_GT(GetTickCount() - start, 6000u) << "long enough to be taken for hung";
    EXPECT_FALSE(everHung);
    EXPECT_TRUE(session->Close());
}

TEST_F(LinkwardLoadingBar, ShowsTheUploadsProgressWhileTheThreadIsBusy) {
    ASSERT_NO_FATAL_FAILURE(Start(L"lw-bar", {2}));
    // PC mode, effect 19: the lighting report at progress 80, then 137 colour reports (about 3 s).
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(0, *data, TRUE);
    data->Lighting.byLightEffect = 19;
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 0", nullptr));

    ASSERT_TRUE(session->Post(0x670));
    ASSERT_TRUE(session->Post(0x650, 1, 0));
    HWND bar = nullptr;
    ASSERT_TRUE(
        session->WaitFor([&] { return (bar = FindWindowW(nullptr, L"TolmaWyvrelProgressbar")) != nullptr; }, 10000));
    RECT rect{};
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_EQ(rect.bottom - rect.top, kHeight);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);
    EXPECT_TRUE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(bar, region), ERROR) << "the mask shapes the window";
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    EXPECT_TRUE(PtInRegion(region, 30, 5));
    DeleteObject(region);

    // At progress 80 the left 480 pixels are filled, the rest still empty,
    // painted while Linkward is busy sending the colours.
    int y = rect.top + kHeight - 10;
    EXPECT_TRUE(session->WaitFor(
        [&] { return Near(ScreenPixel(rect.left + 470, y), kFilled) && Near(ScreenPixel(rect.left + 490, y), kEmpty); },
        10000))
        << std::hex << ScreenPixel(rect.left + 470, y) << " " << ScreenPixel(rect.left + 490, y);

    ASSERT_TRUE(session->WaitFor([&] { return !windows.Messages(L"DLGLoading", 0x650).empty(); }, 20000));
    EXPECT_TRUE(session->WaitFor([] { return FindWindowW(nullptr, L"TolmaWyvrelProgressbar") == nullptr; }, 5000))
        << "the bar closes with the upload";
    EXPECT_TRUE(session->Close());
}
