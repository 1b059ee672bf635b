/*
 * Puts skinned scroll bars beside an existing window by re-parenting it. AttachSkinScroll creates
 * a frame at the window's place, a clip child sized so the window's own scroll bars fall outside
 * it, and two CSkinScrollBar children. It then subclasses the window with ScrolledWndProc, which
 * places the skinned bars when the window sizes its non-client area and copies its scroll state
 * onto them when it erases. The frame forwards the bars' scroll messages to the window and polls
 * its state every 500 ms, while m_busy marks the moves and scrolls the frame makes itself so the
 * procedure ignores them. DetachSkinScroll puts the window back.
 */
#include "SkinScrollWnd.h"

#include "Dc.h"
#include "Messages.h"
#include "Module.h"

namespace {

const UINT_PTR TIMER_FOLLOW = 100;  // the bars follow the window every 500 ms
const wchar_t FRAME_CLASS[] = L"OrvekSkinScrollFrame";

// Registers the frame class on first use. A class that already exists counts as success, and a
// failed registration is tried again on the next call.
const wchar_t* FrameClassName() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = GetModuleInstance();
        windowClass.lpszClassName = FRAME_CLASS;  // no cursor, background or icon
        registered = RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return FRAME_CLASS;
}

// The frame whose clip child holds the wrapped window; the window's user data stays its own.
CSkinScrollWnd* FrameOf(HWND window) {
    // The wrapped window's parent is the clip child. Only a permanently mapped CSkinScrollLimit
    // object leads to a frame, so any other parent gives null.
    auto* limit = dynamic_cast<CSkinScrollLimit*>(CWnd::FromHandlePermanent(::GetParent(window)));
    return limit ? limit->GetFrame() : nullptr;
}

CRect RectInParent(HWND window) {
    CRect rect;
    ::GetWindowRect(window, &rect);
    // Screen coordinates are mapped into the parent's client area, the form SetWindowPos expects
    // for a child.
    MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

const UINT MOVE_FLAGS = SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

BEGIN_MESSAGE_MAP(CSkinScrollWnd, CWnd)
    ON_MESSAGE(WM_SKINSCROLL_RELAYOUT, &CSkinScrollWnd::OnSkinScrollRelayout)
    ON_MESSAGE(WM_SIZE, &CSkinScrollWnd::OnSize)
    ON_MESSAGE(WM_VSCROLL, &CSkinScrollWnd::OnVScroll)
    ON_MESSAGE(WM_HSCROLL, &CSkinScrollWnd::OnHScroll)
    ON_MESSAGE(WM_TIMER, &CSkinScrollWnd::OnTimer)
    ON_MESSAGE(WM_PAINT, &CSkinScrollWnd::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CSkinScrollWnd::OnEraseBkgnd)
    ON_MESSAGE(WM_DESTROY, &CSkinScrollWnd::OnDestroy)
END_MESSAGE_MAP()

BOOL AttachSkinScroll(HWND window, HBITMAP skin, CSkinScrollWnd* frame) {
    // Fails without a frame object, on an invalid window, or when the frame already has a window.
    if (!frame || !IsWindow(window) || frame->m_hWnd) return FALSE;
    BITMAP info{};
    // The bar width is one ninth of the skin's width; without a readable skin the default of 16
    // stays.
    if (skin && GetObjectW(skin, sizeof(info), &info)) frame->m_barWidth = info.bmWidth / 9;
    frame->m_skin = skin;

    HWND parent = ::GetParent(window);
    CRect rect = RectInParent(window);
    int innerWidth = rect.Width(), innerHeight = rect.Height();
    DWORD style = WS_CHILD | 0x100, exStyle = 0;
    DWORD windowStyle = (DWORD)GetWindowLongPtrW(window, GWL_STYLE);
    DWORD windowExStyle = (DWORD)GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (windowStyle & WS_VISIBLE) style |= WS_VISIBLE;
    if (windowExStyle & WS_EX_TOOLWINDOW) exStyle |= WS_EX_TOOLWINDOW;
    // The frame draws the window's border; the window keeps only its client part.
    if (windowStyle & WS_BORDER) {
        style |= WS_BORDER;
        SetWindowLongPtrW(window, GWL_STYLE, windowStyle & ~WS_BORDER);
        // Each border moved to the frame shrinks the inner size: a 200 x 100 window with a 2-pixel
        // client edge on each side becomes 196 x 96.
        innerWidth -= 2 * GetSystemMetrics(SM_CXBORDER);
        innerHeight -= 2 * GetSystemMetrics(SM_CYBORDER);
    }
    if (windowExStyle & WS_EX_CLIENTEDGE) {
        exStyle |= WS_EX_CLIENTEDGE;
        SetWindowLongPtrW(window, GWL_EXSTYLE, windowExStyle & ~WS_EX_CLIENTEDGE);
        innerWidth -= 2 * GetSystemMetrics(SM_CXEDGE);
        innerHeight -= 2 * GetSystemMetrics(SM_CYEDGE);
    }
    // The frame takes the window's rectangle and control ID in the same parent.
    if (!frame->CreateEx(exStyle, FrameClassName(), L"SkinScrollBarFrame", style, rect.left, rect.top, rect.Width(),
                         rect.Height(), parent, (HMENU)(INT_PTR)GetDlgCtrlID(window)))
        return FALSE;
    int bar = frame->m_barWidth;
    frame->m_limit.CreateEx(0, nullptr, L"LIMIT", WS_CHILD | WS_VISIBLE, CRect(0, 0, innerWidth, innerHeight), frame,
                            CSkinScrollWnd::LIMIT_ID);
    // Both bars start hidden as one-bar squares; SetBitmap then makes them one cell across, and
    // LayOutBars shows and places them.
    frame->m_horzBar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | SBS_HORZ, CRect(0, 0, bar, bar), frame,
                              CSkinScrollWnd::HORZ_BAR_ID);
    frame->m_vertBar.CreateEx(0, L"ScrollBar", L"", WS_CHILD | SBS_VERT, CRect(0, 0, bar, bar), frame,
                              CSkinScrollWnd::VERT_BAR_ID);
    frame->m_horzBar.SetBitmap(skin);
    frame->m_vertBar.SetBitmap(skin);

    frame->m_wrapped = window;
    ::SetParent(window, frame->m_limit);
    ::SetWindowPos(window, nullptr, 0, 0, innerWidth, innerHeight, MOVE_FLAGS | SWP_FRAMECHANGED);
    // The previous procedure is kept so ScrolledWndProc can call it and DetachSkinScroll can
    // restore it.
    frame->m_wrappedPreviousProc = (WNDPROC)SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)&ScrolledWndProc);
    frame->SetTimer(TIMER_FOLLOW, 500);
    return TRUE;
}

BOOL DetachSkinScroll(HWND window) {
    // Only a window running our procedure is wrapped by us.
    if (!IsWindow(window) || (WNDPROC)GetWindowLongPtrW(window, GWLP_WNDPROC) != &ScrolledWndProc) return TRUE;
    CSkinScrollWnd* frame = FrameOf(window);
    if (!frame) return TRUE;
    // The procedure is restored before any window moves, so later messages reach the window's own
    // procedure.
    SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)frame->m_wrappedPreviousProc);
    frame->m_wrapped = nullptr;  // the clip child stops relaying
    // From here on, PostNcDestroy deletes the frame object along with its window.
    frame->m_deleteWhenGone = true;
    // A frame without a window is deleted at once.
    if (!frame->m_hWnd) {
        delete frame;
        return TRUE;
    }
    if (frame->m_destroying) return TRUE;  // the frame goes with its dialog; deleted when its window is gone
    // The window goes back to the frame's parent at the frame's rectangle, because the frame had
    // taken the window's place.
    CRect rect = RectInParent(frame->m_hWnd);
    ::SetParent(window, ::GetParent(frame->m_hWnd));
    ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), MOVE_FLAGS);
    frame->DestroyWindow();  // deletes the frame object
    return TRUE;
}

LRESULT CALLBACK ScrolledWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Works around the window's previous procedure: some messages are handled before it runs and
    // some after.
    CSkinScrollWnd* frame = FrameOf(window);
    if (!frame)  // taken out of its clip child by someone else: no procedure left to call
        return ::DefWindowProcW(window, message, wParam, lParam);
    WNDPROC previous = frame->m_wrappedPreviousProc;
    switch (message) {
    case WM_SHOWWINDOW:
        frame->ShowWindow(wParam ? SW_SHOWNORMAL : SW_HIDE);
        frame->m_limit.UpdateWindow();
        break;
    // previous is read before DetachSkinScroll, which may delete the frame, so the window's own
    // WM_DESTROY handling still runs.
    case WM_DESTROY: DetachSkinScroll(window); return CallWindowProcW(previous, window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
        // The owner moved the window: the frame takes its place. The frame's
        // own moves (busy) are not echoed back.
        const WINDOWPOS* pos = (const WINDOWPOS*)lParam;
        if (frame->m_busy || (pos->flags & SWP_NOMOVE)) break;
        CRect frameRect = RectInParent(frame->m_hWnd);
        // A y of 0 keeps the frame's current top.
        int y = pos->y == 0 ? frameRect.top : pos->y;
        frame->m_busy = TRUE;
        frame->SetWindowPos(nullptr, pos->x, y, pos->cx, pos->cy, MOVE_FLAGS);
        frame->m_busy = FALSE;
        DWORD style = (DWORD)GetWindowLongPtrW(window, GWL_STYLE);
        DWORD exStyle = (DWORD)GetWindowLongPtrW(window, GWL_EXSTYLE);
        // The layout runs right away here instead of through a posted message.
        frame->OnSkinScrollRelayout((style & WS_VSCROLL) != 0, (exStyle & WS_EX_LEFTSCROLLBAR) != 0);
        frame->Invalidate();
        break;
    }
    default: break;
    }
    RECT windowRect{};
    // rgrc[0] holds the proposed window rectangle only until the previous procedure turns it into
    // the client rectangle, so it is saved first.
    if (message == WM_NCCALCSIZE && wParam) windowRect = ((NCCALCSIZE_PARAMS*)lParam)->rgrc[0];
    LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
    // Messages caused by the frame's own moves and forwarded scrolls get no syncing or layout.
    if (frame->m_busy) return result;
    DWORD style = (DWORD)GetWindowLongPtrW(window, GWL_STYLE);
    if (message == WM_ERASEBKGND) {
        if (style & WS_VSCROLL) frame->SyncBar(SB_VERT, TRUE);
        if (style & WS_HSCROLL) frame->SyncBar(SB_HORZ, TRUE);
    } else if (message == WM_NCCALCSIZE && wParam) {
        RECT& client = ((NCCALCSIZE_PARAMS*)lParam)->rgrc[0];
        BOOL leftBar = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
        // The window's own bars shrink to a strip as wide as the skinned bar.
        int widen = GetSystemMetrics(SM_CXHSCROLL) - frame->m_barWidth;
        if (style & WS_VSCROLL) {
            if (leftBar) client.left -= widen;
            else client.right += widen;
        }
        if (style & WS_HSCROLL) client.bottom += widen;
        // The bars are placed beside the final client rectangle now, while the clip child's resize
        // is posted so it runs after this sizing has finished.
        frame->LayOutBars(client, windowRect);
        frame->PostMessage(WM_SKINSCROLL_RELAYOUT, (style & WS_VSCROLL) != 0, leftBar);
    }
    return result;
}

LRESULT CSkinScrollLimit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // What the wrapped window tells its parent reaches the dialog.
    if (message > WM_USER && m_frame->GetWrapped()) {
        if (CWnd* dialog = m_frame->GetParent()) dialog->PostMessage(message, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSkinScrollWnd::LayOutBars(const RECT& client, const RECT& windowRect) {
    // At home the window's top-left corner is the frame's client origin.
    CRect inFrame = client;
    // The rgrc rectangles are in the parent's coordinates, so subtracting the window's top-left
    // corner gives the client relative to the window.
    inFrame.OffsetRect(-windowRect.left, -windowRect.top);
    DWORD style = (DWORD)GetWindowLongPtrW(m_wrapped, GWL_STYLE);
    BOOL leftBar = (GetWindowLongPtrW(m_wrapped, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    BOOL vertical = (style & WS_VSCROLL) != 0, horizontal = (style & WS_HSCROLL) != 0;
    if (vertical) {
        // The vertical bar sits just outside the client, on the same side as the window's own bar.
        int x = leftBar ? inFrame.left - m_barWidth : inFrame.right;
        m_vertBar.SetWindowPos(nullptr, x, inFrame.top, m_barWidth, inFrame.Height(), MOVE_FLAGS | SWP_SHOWWINDOW);
    } else {
        m_vertBar.ShowWindow(SW_HIDE);
    }
    if (horizontal)
        m_horzBar.SetWindowPos(nullptr, inFrame.left, inFrame.bottom, inFrame.Width(), m_barWidth,
                               MOVE_FLAGS | SWP_SHOWWINDOW);
    else m_horzBar.ShowWindow(SW_HIDE);
    // m_corner is 1 for a bottom-left box, 2 for a bottom-right box and 0 for none; OnPaint draws
    // it.
    m_corner = vertical && horizontal ? (leftBar ? 1 : 2) : 0;
}

void CSkinScrollWnd::MoveWrapped(int x, int y, int width, int height, UINT flags) {
    // m_busy keeps ScrolledWndProc from answering this move with a frame move of its own.
    m_busy = TRUE;
    ::SetWindowPos(m_wrapped, nullptr, x, y, width, height, MOVE_FLAGS | flags);
    m_busy = FALSE;
}

// Sizes the clip child to the frame's client minus the skinned bars, so the strips holding the
// window's own bars are cut off.
LRESULT CSkinScrollWnd::OnSkinScrollRelayout(WPARAM hasVertBar, LPARAM leftBar) {
    if (!m_wrapped) return 0;
    CRect client;
    GetClientRect(&client);
    if (hasVertBar) {
        if (leftBar) client.left += m_barWidth;
        else client.right -= m_barWidth;
    }
    if (m_horzBar.IsWindowVisible()) client.bottom -= m_barWidth;
    m_busy = TRUE;
    m_limit.SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(), MOVE_FLAGS);
    m_busy = FALSE;
    // With a left bar, the window shifts left by one bar width so its own left bar falls outside
    // the clip child.
    MoveWrapped(hasVertBar && leftBar ? -m_barWidth : 0, 0, 0, 0, SWP_NOSIZE);
    return 0;
}

// Fills the frame with the window, then forces a frame change so the window's WM_NCCALCSIZE places
// the bars and posts the relayout; zero sizes are skipped.
LRESULT CSkinScrollWnd::OnSize(WPARAM, LPARAM lParam) {
    LRESULT result = Default();
    int width = LOWORD(lParam), height = HIWORD(lParam);
    if (m_wrapped && width && height) {
        MoveWrapped(0, 0, width, height, 0);
        // Lay the bars out again for the new size.
        ::SetWindowPos(m_wrapped, nullptr, 0, 0, 0, 0, MOVE_FLAGS | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    }
    return result;
}

// Reads the window's scroll state for one direction and copies its range, page and position onto
// the bar, skipping an unchanged state when asked.
void CSkinScrollWnd::SyncBar(int bar, BOOL onlyWhenChanged) {
    CSkinScrollBar& skinned = bar == SB_VERT ? m_vertBar : m_horzBar;
    SCROLLINFO own{sizeof(own), SIF_ALL};
    if (!m_wrapped || !::GetScrollInfo(m_wrapped, bar, &own)) return;
    SCROLLINFO shown{};
    skinned.GetScrollInfo(&shown, SIF_ALL);
    if (!onlyWhenChanged || own.nMin != shown.nMin || own.nMax != shown.nMax || own.nPos != shown.nPos ||
        own.nPage != shown.nPage) {
        own.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        skinned.SetScrollInfo(&own, TRUE);
    }
    // A bar whose page covers the whole range is disabled: range 0..9 with page 10 gives 9 >= 10,
    // which is false.
    skinned.EnableWindow(own.nMax >= (int)own.nPage);
}

// The message is sent with lParam 0, so the window takes it as coming from its own scroll bar;
// m_busy stops the redraws it causes from triggering a sync.
void CSkinScrollWnd::ForwardScroll(UINT message, WPARAM wParam, int bar) {
    m_busy = TRUE;
    ::SendMessageW(m_wrapped, message, wParam, 0);
    m_busy = FALSE;
    // During a drag the bar keeps its own track position; every other code reads the window's
    // resulting state back.
    if (LOWORD(wParam) != SB_THUMBTRACK) SyncBar(bar, FALSE);
}

LRESULT CSkinScrollWnd::OnVScroll(WPARAM wParam, LPARAM lParam) {
    // Only scroll messages from the frame's own bars are forwarded.
    if (m_wrapped && (HWND)lParam == m_vertBar.m_hWnd) ForwardScroll(WM_VSCROLL, wParam, SB_VERT);
    return 0;
}

LRESULT CSkinScrollWnd::OnHScroll(WPARAM wParam, LPARAM lParam) {
    if (m_wrapped && (HWND)lParam == m_horzBar.m_hWnd) ForwardScroll(WM_HSCROLL, wParam, SB_HORZ);
    return 0;
}

LRESULT CSkinScrollWnd::OnTimer(WPARAM id, LPARAM) {
    if (id != TIMER_FOLLOW) return Default();
    // A bar being dragged is not polled, so its thumb is not redrawn in the middle of the drag.
    if (m_vertBar.IsWindowVisible() && !m_vertBar.IsDragging()) SyncBar(SB_VERT, TRUE);
    if (m_horzBar.IsWindowVisible() && !m_horzBar.IsDragging()) SyncBar(SB_HORZ, TRUE);
    return 0;
}

// Paints the corner box from skin column 8 at the frame's bottom corner, using row 0 for the right
// corner and row 1 for the left.
LRESULT CSkinScrollWnd::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    if (!m_skin || m_corner == 0) return 0;
    BITMAP info{};
    GetObjectW(m_skin, sizeof(info), &info);
    int cellWidth = info.bmWidth / 9, cellHeight = info.bmHeight / 3;
    CRect client;
    GetClientRect(&client);
    CDC skin;
    skin.CreateCompatibleDC(&dc);
    skin.SelectObject(m_skin);
    int row = m_corner == 2 ? 0 : 1;
    int x = m_corner == 2 ? client.right - cellWidth : 0;
    dc.BitBlt(x, client.bottom - cellHeight, cellWidth, cellHeight, skin, 8 * cellWidth, row * cellHeight);
    return 0;
}

LRESULT CSkinScrollWnd::OnDestroy(WPARAM, LPARAM) {
    // Marks the destruction so that a DetachSkinScroll from the window's WM_DESTROY leaves the
    // frame to be deleted with its window; the polling timer stops first.
    m_destroying = true;
    KillTimer(TIMER_FOLLOW);
    return Default();
}

// Deletes only frames that DetachSkinScroll has handed over.
void CSkinScrollWnd::PostNcDestroy() {
    if (m_deleteWhenGone) delete this;
}
