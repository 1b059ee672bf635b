// Skinned scroll bars beside an existing window, without changing its code.
// AttachSkinScroll wraps the window in a frame ("SkinScrollBarFrame") with a
// clip child ("LIMIT") that hides the window's own scroll bars; the frame's
// skinned bars follow the window's scroll state and forward their scrolling
// to it. The clip child re-posts every message above WM_USER that the window
// sends to its parent on to the dialog.
#pragma once
#include <windows.h>

#include "SkinScrollBar.h"
#include "Wnd.h"

class CSkinScrollWnd;

// The clip child; its object is how a wrapped window finds its own frame.
class CSkinScrollLimit : public CWnd {
public:
    explicit CSkinScrollLimit(CSkinScrollWnd* frame) : m_frame(frame) {}
    CSkinScrollWnd* GetFrame() const { return m_frame; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CSkinScrollWnd* m_frame;
};

class CSkinScrollWnd : public CWnd {
public:
    CSkinScrollWnd() = default;
    ~CSkinScrollWnd() override { DestroyWindow(); }

    static const UINT HORZ_BAR_ID = 100;
    static const UINT VERT_BAR_ID = 101;
    static const UINT LIMIT_ID = 200;

    CSkinScrollBar& GetVertBar() { return m_vertBar; }
    CSkinScrollBar& GetHorzBar() { return m_horzBar; }
    CWnd& GetLimit() { return m_limit; }
    HWND GetWrapped() const { return m_wrapped; }
    int GetCorner() const { return m_corner; }
    int GetBarWidth() const { return m_barWidth; }

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnSkinScrollRelayout(WPARAM hasVertBar, LPARAM leftBar);
    LRESULT OnSize(WPARAM, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnDestroy(WPARAM, LPARAM);
    void PostNcDestroy() override;

private:
    friend BOOL AttachSkinScroll(HWND window, HBITMAP skin, CSkinScrollWnd* frame);
    friend BOOL DetachSkinScroll(HWND window);
    friend LRESULT CALLBACK ScrolledWndProc(HWND, UINT, WPARAM, LPARAM);

    // The window's scroll state of one direction onto the matching bar when it differs.
    void SyncBar(int bar, BOOL onlyWhenChanged);
    void ForwardScroll(UINT message, WPARAM wParam, int bar);
    void LayOutBars(const RECT& client, const RECT& windowRect);
    void MoveWrapped(int x, int y, int width, int height, UINT flags);

    int m_barWidth = 16;
    CSkinScrollBar m_horzBar;
    CSkinScrollBar m_vertBar;
    CSkinScrollLimit m_limit{this};
    HBITMAP m_skin = nullptr;
    BOOL m_busy = FALSE;
    int m_corner = 0;
    WNDPROC m_wrappedPreviousProc = nullptr;
    HWND m_wrapped = nullptr;
    bool m_destroying = false;
    bool m_deleteWhenGone = false;
};

// Wraps the window; the frame object, allocated by the caller with new,
// belongs to the wrapped window from then on.
BOOL AttachSkinScroll(HWND window, HBITMAP skin, CSkinScrollWnd* frame);
// Gives the window back to the frame's parent and deletes the frame; a window
// that is not wrapped is left alone.
BOOL DetachSkinScroll(HWND window);

LRESULT CALLBACK ScrolledWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
