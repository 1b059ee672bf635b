// CWnd: a window as a C++ object.
//
// Message dispatch (the one style used throughout): each class that handles
// messages declares a message map; every handler has the same signature
// LRESULT OnSomething(WPARAM, LPARAM) and calls Default() for the standard
// processing. The map chains to the base class's map. WM_COMMAND goes to the
// virtual OnCommand first; a handler in the map runs only when OnCommand
// returns FALSE.
//
//     class CHelloWnd : public CWnd {
//         DECLARE_MESSAGE_MAP()
//         LRESULT OnCreate(WPARAM, LPARAM);
//         LRESULT OnTimer(WPARAM, LPARAM);
//     };
//
//     BEGIN_MESSAGE_MAP(CHelloWnd, CWnd)
//         ON_MESSAGE(WM_CREATE, &CHelloWnd::OnCreate)
//         ON_MESSAGE(WM_TIMER,  &CHelloWnd::OnTimer)
//     END_MESSAGE_MAP()
//
//     LRESULT CHelloWnd::OnCreate(WPARAM, LPARAM) {
//         if (Default() == -1) return -1;
//         SetTimer(1, 500);
//         return 0;
//     }
//
// Notifications that a parent receives about a child (WM_DRAWITEM,
// WM_MEASUREITEM, WM_CTLCOLOR..., WM_HSCROLL, WM_VSCROLL) are first offered
// to the child's own object as WM_REFLECT + message; the child handles them
// with an ON_MESSAGE(WM_REFLECT + WM_CTLCOLOREDIT, ...) entry. Unhandled,
// they go on to the parent's map.
//
// Every window created through Create/CreateEx (and every dialog) is mapped to
// its object before its first message, also for system control classes; the
// map is this module's own, so GWLP_USERDATA stays free.
#pragma once
#include <windows.h>

#include "Geometry.h"
#include "CString.h"

class CWnd;
class CDC;
class CFont;
class CRgn;

// Reflected notifications arrive at the child as WM_REFLECT + the message.
constexpr UINT WM_REFLECT = 0xBC00;

using MessageHandler = LRESULT (CWnd::*)(WPARAM, LPARAM);
struct MessageEntry {
    UINT message;
    MessageHandler handler;
};
struct MessageMap {
    const MessageMap* base;
    const MessageEntry* entries;
    int count;
};

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const MessageMap* theClass::GetMessageMap() const {                                                                \
        using ThisClass = theClass;                                                                                    \
        using BaseClass = baseClass;                                                                                   \
        static const MessageEntry entries[] = {
#define ON_MESSAGE(message, memberFunction)                                                                            \
    {(UINT)(message), static_cast<MessageHandler>(static_cast<LRESULT (ThisClass::*)(WPARAM, LPARAM)>(memberFunction))},
#define END_MESSAGE_MAP()                                                                                              \
    { 0, nullptr }                                                                                                     \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const MessageMap map = {BaseClass::GetMessageMap(), entries,                                                \
                                   (int)(sizeof(entries) / sizeof(entries[0])) - 1};                                   \
    return &map;                                                                                                       \
    }

class CWnd {
public:
    CWnd();
    // Destroys the window when the object still owns one.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of one of this module's windows, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // That object, or else a borrowing wrapper kept for the module's lifetime.
    static CWnd* FromHandle(HWND hwnd);

    // Creation. A null class name means the module's default window class
    // (no background brush, arrow cursor). The object sees WM_NCCREATE onwards.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* param = nullptr);
    BOOL Create(const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    static const wchar_t* DefaultClassName();
    virtual BOOL DestroyWindow();

    // Attach only maps the handle (no messages reach the object);
    // SubclassWindow also routes the window's messages through the object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Overridables.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Called when the object takes over a window, at creation or SubclassWindow.
    virtual void PreSubclassWindow();
    // Called after WM_NCDESTROY, when the window is gone; may delete this.
    virtual void PostNcDestroy();
    // A notification reflected from the parent; TRUE when this object handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual const MessageMap* GetMessageMap() const;

    // The current message through the virtual DefWindowProc.
    LRESULT Default();
    const MSG* GetCurrentMessage() const;

    // Offers the message to each of this module's window objects from its target
    // up through the parents, stopping after `last` (null: up to the top).
    static BOOL WalkPreTranslateTree(HWND last, MSG* msg);

    // Window helpers (thin Win32 calls).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE) const;
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) const;
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(RECT* rect) const;
    // Centres a child in its parent's client area, and a popup over its
    // owner's top-level window (the screen's work area when that is hidden
    // or minimised), kept on that work area; alternate: over that window.
    void CenterWindow(HWND alternate = nullptr) const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetDlgCtrlID(int id) const { ::SetWindowLongPtrW(m_hWnd, GWLP_ID, id); }
    void SetWindowText(const wchar_t* text) const { ::SetWindowTextW(m_hWnd, text); }
    CString GetWindowText() const;
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) const;
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) const;
    CWnd* SetFocus() const { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    static CWnd* FindWindow(const wchar_t* className, const wchar_t* title);
    BOOL SetForegroundWindow() const { return ::SetForegroundWindow(m_hWnd); }
    BOOL BringWindowToTop() const { return ::BringWindowToTop(m_hWnd); }
    void SetFont(CFont* font, BOOL redraw = TRUE) const;
    void SetFont(HFONT font, BOOL redraw = TRUE) const;
    HFONT GetFont() const { return (HFONT)SendMessage(WM_GETFONT); }
    HICON SetIcon(HICON icon, BOOL big) const {
        return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
    }
    // The window takes ownership of the region when it accepts it.
    int SetWindowRgn(HRGN region, BOOL redraw) const { return ::SetWindowRgn(m_hWnd, region, redraw); }
    int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK) const;
    void SetRedraw(BOOL redraw = TRUE) const { SendMessage(WM_SETREDRAW, redraw); }

    // Timers, capture, painting.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) const {
        return ::SetTimer(m_hWnd, id, elapseMs, proc);
    }
    BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
    CWnd* SetCapture() const { return FromHandle(::SetCapture(m_hWnd)); }
    static BOOL ReleaseCapture() { return ::ReleaseCapture(); }
    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(const RECT* rect) const { ::ValidateRect(m_hWnd, rect); }
    void UpdateWindow() const { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) const;

    // Scroll bars of this window (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL).
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE) const;
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) const { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) const {
        ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
    }
    void ShowScrollBar(int bar, BOOL show = TRUE) const { ::ShowScrollBar(m_hWnd, bar, show); }

protected:
    // The class procedure that default processing calls.
    WNDPROC m_previousProc = nullptr;

private:
    friend struct WindowMapAccess;
    static LRESULT CALLBACK StandardWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    const MessageEntry* FindHandler(UINT message) const;
    void AfterNcDestroy();
    bool m_subclassed = false;
};
