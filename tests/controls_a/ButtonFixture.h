// A host window with whole-window skin sources and a skinned button cut from them.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BitmapBtn.h"
#include "ControlsTestUtil.h"

namespace ctltest {

// The blue value that marks each look's source.
const int kTags[CBitmapBtn::LOOK_COUNT] = {10, 20, 30, 40};
// Text colours no source pixel can have (sources keep red below 250 and green below 250).
const COLORREF kTextNormal = RGB(255, 255, 1);
const COLORREF kTextHover = RGB(255, 1, 255);
const COLORREF kTextDisabled = RGB(1, 255, 255);

struct SkinSources {
    CBitmap looks[CBitmapBtn::LOOK_COUNT];
    explicit SkinSources(int width = 240, int height = 240) {
        for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look)
            MakeBitmap(looks[look], width, height, [look](int x, int y) { return SourcePixel(x, y, kTags[look]); });
    }
};

// Creates `button` at rect in the host, cut from the sources at the same place.
template <class Button>
bool MakeButton(Button& button, HostWindow& host, SkinSources& sources, const RECT& rect) {
    if (!button.CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, &host, 0)) return false;
    button.SetStateImages(&sources.looks[0], &sources.looks[1], &sources.looks[2], &sources.looks[3], rect.left,
                          rect.top, rect.right, rect.bottom);
    button.m_crTextNormal = kTextNormal;
    button.m_crTextHover = kTextHover;
    button.m_crTextDisabled = kTextDisabled;
    return true;
}

// The look a picture shows, read from its top-left pixel; -1 when none matches.
inline int LookOf(const Pixels& pixels, const RECT& rect) {
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look)
        if (pixels.At(0, 0) == SourcePixel(rect.left, rect.top, kTags[look])) return look;
    return -1;
}

// The usual button of the tests, at kPlace in a fresh host.
const RECT kPlace = {50, 60, 170, 100};
const LPARAM kInside = MAKELPARAM(20, 20);

struct ButtonInHost : ::testing::Test {
    HostWindow host;
    SkinSources sources;
    CBitmapBtn button;
    void SetUp() override;
    // A left press and release inside the button.
    void Click();
    // The wParams of the WM_COMMANDs the host got, each checked to come from the button.
    std::vector<WPARAM> Commands() const { return Commands(button.m_hWnd); }
    // The same, each checked to come from `from`.
    std::vector<WPARAM> Commands(HWND from) const;
};

// Sets the process's skin button host for one scope and clears it at the end,
// so later tests do not read documents that are gone.
struct ScopedSkinButtonHost {
    explicit ScopedSkinButtonHost(const tagSKIN_BUTTON_HOST& host) { SetSkinButtonHost(host); }
    ~ScopedSkinButtonHost() { SetSkinButtonHost({}); }
    ScopedSkinButtonHost(const ScopedSkinButtonHost&) = delete;
    ScopedSkinButtonHost& operator=(const ScopedSkinButtonHost&) = delete;
};

// The states a draw request depends on.
void SetButtonState(CBitmapBtn& button, int hovered, BOOL checked, BOOL pressed, BOOL disabled);

// The text of the button's tool 1.
std::wstring ToolText(CBitmapBtn& button, RECT* toolRect = nullptr);

// A long caption stays on one line and a short one sits at the right edge.
void ExpectRightOnOneLine(CBitmapBtn& button);

}  // namespace ctltest
