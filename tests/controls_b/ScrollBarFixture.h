// A skinned scroll bar in a parent that moves it as an owner does and
// records what it is sent; shared by the bar's tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ControlTestSupport.h"
#include "SkinScrollBar.h"

namespace scrolltest {

using namespace controltest;

// A parent that moves the bar as an owner does and records what it is sent.
struct BarFixture : ::testing::Test {
    // One skin bitmap per test; TearDown deletes it only after the bar that was given it in Create
    // is destroyed.
    HBITMAP skin = MakeScrollSkin();
    // Only WM_VSCROLL and WM_HSCROLL are recorded, so `received` holds just the bar's
    // notifications.
    CRecordingParent parent{{WM_VSCROLL, WM_HSCROLL}};
    CSkinScrollBar bar;

    void SetUp() override {
        // The parent answers each notification the way an owner would. It reads the bar's info,
        // applies line, page or thumb-position steps, clamps the result to 0..nMax-nPage+1 and
        // writes it back. With the range 0..99 and a page of 10, the top is 90, so a page down
        // from 85 lands on 90. Any other code, SB_THUMBTRACK among them, returns without moving
        // the bar.
        parent.react = [this](UINT, WPARAM wParam, LPARAM) -> LRESULT {
            SCROLLINFO info{sizeof(info), SIF_ALL};
            bar.GetScrollInfo(&info);
            int position = info.nPos, range = info.nMax - (int)info.nPage + 1;
            switch (LOWORD(wParam)) {
            case SB_LINEUP: position -= 1; break;
            case SB_LINEDOWN: position += 1; break;
            case SB_PAGEUP: position -= (int)info.nPage; break;
            case SB_PAGEDOWN: position += (int)info.nPage; break;
            // HIWORD is cast to short so that a negative position keeps its sign.
            case SB_THUMBPOSITION: position = (short)HIWORD(wParam); break;
            default: return 0;
            }
            info.fMask = SIF_POS;
            info.nPos = std::max(0, std::min(position, range));
            bar.SetScrollInfo(&info, TRUE);
            return 0;
        };
    }
    void TearDown() override {
        bar.DestroyWindow();
        DeleteObject(skin);
    }
    void Create(DWORD orientation, int length = 100) {
        // `length` runs along the bar, 100 pixels by default.
        CRect rect = orientation == SBS_VERT ? CRect(10, 10, 30, 10 + length) : CRect(10, 10, 10 + length, 30);
        ASSERT_TRUE(bar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | orientation, rect, &parent, 101));
        bar.SetBitmap(skin);
        // Range 0..99 with a page of 10 and position 0, so positions run 0..90.
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0};
        bar.SetScrollInfo(&info, TRUE);
        PaintNow(bar);
    }
    // Six pixels across is the middle of the 13-pixel cross-bar, so a point built here always
    // falls inside the bar.
    LPARAM Along(int along) const { return bar.IsVertical() ? MAKELPARAM(6, along) : MAKELPARAM(along, 6); }
    int Position() const {
        SCROLLINFO info{sizeof(info), SIF_POS};
        bar.GetScrollInfo(&info, SIF_POS);
        return info.nPos;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        // Only the LOWORD, the scroll code, of each recorded notification is kept.
        for (const Received& r : parent.received) codes.push_back(LOWORD(r.wParam));
        return codes;
    }
    // Reads a pixel at the same across-offset of 6 used for mouse points, so looks and presses are
    // checked on one line.
    COLORREF At(int along) const { return bar.IsVertical() ? PixelAt(bar, 6, along) : PixelAt(bar, along, 6); }
};

}  // namespace scrolltest
