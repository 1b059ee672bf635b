/*
 * Binds window handles to CWnd objects through the module-wide map in ModuleState. CreateEx
 * installs a thread CBT hook for the length of CreateWindowExW, so the object is mapped and
 * subclassed before the window's first message; Attach and SubclassWindow bind handles that
 * already exist. StandardWndProc looks each message's handle up in the map, records it as the
 * current message and calls the virtual WindowProc. WindowProc offers child notifications to the
 * child's object, then tries OnCommand or OnNotify, then the message-map chain, and finally the
 * previous procedure. After WM_NCDESTROY the object is unmapped and its previous procedure put
 * back.
 */
#include "Wnd.h"

#include <vector>

#include "App.h"
#include "GdiObjects.h"
#include "Module.h"
#include "WndInternal.h"

// The linker places this symbol at the start of this module's own image, so its address is the
// module's HINSTANCE, inside a DLL too.
extern "C" IMAGE_DOS_HEADER __ImageBase;

ModuleState& CurrentModule() {
    // Never destroyed: window objects may still unmap themselves during exit.
    static ModuleState* state = [] {
        auto* s = new ModuleState;
        s->instance = reinterpret_cast<HINSTANCE>(&__ImageBase);
        s->resources = s->instance;
        return s;
    }();
    return *state;
}

namespace {

// Windows of these classes created on the thread while a scope is open are skipped, so they are
// not bound to the pending object; a longer class name is cut to fit the buffer and then does not
// match.
bool IsImeWindow(HWND hwnd) {
    wchar_t name[32] = L"";
    GetClassNameW(hwnd, name, 32);
    return _wcsicmp(name, L"IME") == 0 || _wcsicmp(name, L"MSCTFIME UI") == 0;
}

// Binds the first non-IME window created while a CreationScope is open to the innermost pending
// object. Once that object has a handle, windows created during its creation pass unbound unless
// they open their own scope. The event is always passed on.
LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam) {
    ModuleState& module = CurrentModule();
    if (code == HCBT_CREATEWND && !module.creating.empty()) {
        CWnd* pending = module.creating.back();
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (pending && !pending->m_hWnd && !IsImeWindow(hwnd)) WindowMapAccess::AttachCreated(pending, hwnd);
    }
    return CallNextHookEx(module.creationHook, code, wParam, lParam);
}

}  // namespace

// Scopes nest: each pushes its object, and only the outermost one installs the hook, which the
// inner ones share.
CreationScope::CreationScope(CWnd* wnd) {
    ModuleState& module = CurrentModule();
    module.creating.push_back(wnd);
    if (!module.creationHook)
        module.creationHook = SetWindowsHookExW(WH_CBT, CreationHookProc, nullptr, GetCurrentThreadId());
}

// Assumes scopes end in reverse order, as stack objects do; the hook is removed when the outermost
// ends, so it exists only during creation.
CreationScope::~CreationScope() {
    ModuleState& module = CurrentModule();
    module.creating.pop_back();
    if (module.creating.empty() && module.creationHook) {
        UnhookWindowsHookEx(module.creationHook);
        module.creationHook = nullptr;
    }
}

// Runs from the hook before the window's first message. It deletes any borrowed wrapper for the
// handle, maps it, and swaps in StandardWndProc, keeping the class procedure for default
// processing. PreSubclassWindow runs after the swap here, but before it in SubclassWindow.
void WindowMapAccess::AttachCreated(CWnd* wnd, HWND hwnd) {
    ModuleState& module = CurrentModule();
    module.borrowed.erase(hwnd);
    module.windows[hwnd] = wnd;
    wnd->m_hWnd = hwnd;
    wnd->m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StandardWndProc)));
    wnd->m_subclassed = true;
    wnd->PreSubclassWindow();
}

CWnd::CWnd() = default;

// Only the object that is still mapped for its handle acts on it; an object whose entry was
// removed or taken over just forgets the handle.
CWnd::~CWnd() {
    if (!m_hWnd) return;
    ModuleState& module = CurrentModule();
    auto it = module.windows.find(m_hWnd);
    if (it == module.windows.end() || it->second != this) {
        m_hWnd = nullptr;
        return;
    }
    if (m_subclassed) {
        // A window we created or took over goes with its object.
        ::DestroyWindow(m_hWnd);
    }
    // Reached when the handle was only attached (not destroyed above), or when WM_NCDESTROY did
    // not reach AfterNcDestroy, which otherwise has already unmapped it and cleared m_hWnd.
    if (m_hWnd) {
        module.windows.erase(m_hWnd);
        m_hWnd = nullptr;
    }
}

// Consults only the map, so borrowed wrappers are never returned here.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    ModuleState& module = CurrentModule();
    auto it = module.windows.find(hwnd);
    return it == module.windows.end() ? nullptr : it->second;
}

// A wrapper for an unmapped handle is made once per handle and receives no messages. Attach,
// SubclassWindow or a hook binding of that handle deletes it, so callers must not keep it across
// those calls.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hwnd)) return permanent;
    auto& borrowed = CurrentModule().borrowed[hwnd];
    if (!borrowed) {
        borrowed.reset(new CWnd);
        borrowed->m_hWnd = hwnd;
    }
    return borrowed.get();
}

// Registered once, on first call, for this module's instance. The class procedure is
// DefWindowProcW because the object's procedure is installed on each window. No background brush
// is set.
const wchar_t* CWnd::DefaultClassName() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = GetModuleInstance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"OrvekWindow";
        RegisterClassW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, void* param) {
    // An object holds at most one window; a second create fails.
    if (m_hWnd) return FALSE;
    if (!className) className = DefaultClassName();
    HWND hwnd;
    {
        // The scope covers only CreateWindowExW, so the hook is gone before any later window is
        // made.
        CreationScope scope(this);
        hwnd = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                               GetModuleInstance(), param);
    }
    // Fallback when the hook did not bind the window: it is subclassed now, after its creation
    // messages went to the class procedure.
    if (hwnd && !m_hWnd) SubclassWindow(hwnd);
    return hwnd != nullptr;
}

// Converts the rectangle to position and size: {10, 20, 110, 70} gives x 10, y 20, width 100 and
// height 50. The control id travels as the HMENU argument.
BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
    return CreateEx(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    // WS_CHILD is always added, so the id becomes the child's control id.
    return CreateEx(0, className, title, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    // FALSE without a window; otherwise the system call's result.
    if (!m_hWnd) return FALSE;
    HWND hwnd = m_hWnd;
    bool subclassed = m_subclassed;
    BOOL done = ::DestroyWindow(hwnd);
    // A window only attached never tells us it went; `this` may be gone otherwise.
    if (done && !subclassed && m_hWnd == hwnd) Detach();
    return done;
}

// Refuses a null handle, an object that already has a window, and a handle another object owns,
// and deletes any borrowed wrapper. The window procedure is left alone.
BOOL CWnd::Attach(HWND hwnd) {
    if (m_hWnd || !hwnd || FromHandlePermanent(hwnd)) return FALSE;
    ModuleState& module = CurrentModule();
    module.borrowed.erase(hwnd);
    module.windows[hwnd] = this;
    m_hWnd = hwnd;
    m_subclassed = false;
    return TRUE;
}

// Returns the handle it unbinds, or null when there was none.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return nullptr;
    if (m_subclassed) {
        auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        // Our procedure is removed only while it is on top. Otherwise another subclass calls
        // StandardWndProc as its previous procedure, so the procedure below ours is kept in
        // orphanProcs, and StandardWndProc forwards there until WM_NCDESTROY.
        if (current == &CWnd::StandardWndProc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        else CurrentModule().orphanProcs[hwnd] = m_previousProc;  // someone subclassed on top of us
        m_subclassed = false;
        m_previousProc = nullptr;
    }
    ModuleState& module = CurrentModule();
    auto it = module.windows.find(hwnd);
    // Erased only while the entry still names this object, so a handle since bound to another
    // object keeps its entry.
    if (it != module.windows.end() && it->second == this) module.windows.erase(it);
    m_hWnd = nullptr;
    return hwnd;
}

// Maps first, failing in the same cases as Attach. PreSubclassWindow runs before StandardWndProc
// is installed, so messages it causes go to the old procedure.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StandardWndProc)));
    m_subclassed = true;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    // FALSE when parent is null or has no child with that id.
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, id) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

LRESULT CALLBACK CWnd::StandardWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ModuleState& module = CurrentModule();
    CWnd* wnd = FromHandlePermanent(hwnd);
    // A handle with no subclassing object was detached while another subclass stayed above ours.
    // Its messages go to the procedure saved in orphanProcs, or to DefWindowProcW when none was
    // saved.
    if (!wnd || !wnd->m_subclassed) {
        auto orphan = module.orphanProcs.find(hwnd);
        if (orphan == module.orphanProcs.end()) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        WNDPROC proc = orphan->second;
        // WM_NCDESTROY is the window's last message, so the entry is dropped before it is
        // forwarded.
        if (message == WM_NCDESTROY) module.orphanProcs.erase(orphan);
        return CallWindowProcW(proc, hwnd, message, wParam, lParam);
    }
    // Saving and restoring puts the current message back after a message sent during WindowProc,
    // so Default() in an outer handler still replays its own message.
    MSG saved = module.currentMessage;
    module.currentMessage = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    module.currentMessage = saved;
    // Runs after WindowProc returns, so handlers see WM_NCDESTROY with the object still bound.
    if (message == WM_NCDESTROY) wnd->AfterNcDestroy();
    return result;
}

// Puts back the previous procedure if ours is still on top, erases the map entry and clears the
// fields. PostNcDestroy is called last because it may delete this.
void CWnd::AfterNcDestroy() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) == &CWnd::StandardWndProc)
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    CurrentModule().windows.erase(hwnd);
    m_hWnd = nullptr;
    m_subclassed = false;
    m_previousProc = nullptr;
    CWinApp* app = GetApp();
    if (app && app->m_pMainWnd == this) {
        // The program ends with its main window.
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // When a child's object handles the reflected notification, it supplies the result and this
    // window's map never sees the message.
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) return 0;
    if (message == WM_NOTIFY && OnNotify(wParam, lParam, &result)) return result;
    // The search runs from the most derived map, so a derived class's entry overrides a base entry
    // for the same message.
    if (const MessageEntry* entry = FindHandler(message)) return (this->*(entry->handler))(wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // An attached-only or borrowed object has no saved procedure and falls to the system default.
    if (m_previousProc) return CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Replays the message that StandardWndProc or OnChildNotify last recorded.
    const MSG& current = CurrentModule().currentMessage;
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

// Points into storage shared by every window of the module, whose contents change while a nested
// message is dispatched.
const MSG* CWnd::GetCurrentMessage() const { return &CurrentModule().currentMessage; }

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

const MessageMap* CWnd::GetMessageMap() const {
    // The root of every chain: no entries and a null base end FindHandler's walk.
    static const MessageMap map = {nullptr, nullptr, 0};
    return &map;
}

const MessageEntry* CWnd::FindHandler(UINT message) const {
    // Scans each map's entries in turn from this class toward CWnd; count leaves out the
    // terminator that END_MESSAGE_MAP adds.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base)
        for (int i = 0; i < map->count; ++i)
            if (map->entries[i].message == message) return &map->entries[i];
    return nullptr;
}

// Runs this child's WM_REFLECT + message entry, with the current message set to the reflected one
// for Default() and restored afterwards. FALSE when there is no entry, so the parent handles the
// message.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const MessageEntry* entry = FindHandler(WM_REFLECT + message);
    if (!entry) return FALSE;
    ModuleState& module = CurrentModule();
    MSG saved = module.currentMessage;
    module.currentMessage = MSG{m_hWnd, WM_REFLECT + message, wParam, lParam, 0, {0, 0}};
    *result = (this->*(entry->handler))(wParam, lParam);
    module.currentMessage = saved;
    return TRUE;
}

namespace {

// The controls that WM_MEASUREITEM to `parent` with control id `id` may be
// about, most likely first. The first measure request comes while the
// control is still being created. A list moved into another window since (a
// scroll frame, which takes the list's id) still asks the window it was
// created in, so deeper descendants of that id follow the children.
std::vector<HWND> MeasuredChildCandidates(HWND parent, UINT id) {
    ModuleState& module = CurrentModule();
    std::vector<HWND> children, descendants;
    // Objects still inside CreationScope, innermost first, whose windows already exist directly
    // under parent; these are not filtered by id.
    for (auto it = module.creating.rbegin(); it != module.creating.rend(); ++it) {
        CWnd* wnd = *it;
        if (wnd && wnd->m_hWnd && ::GetParent(wnd->m_hWnd) == parent) children.push_back(wnd->m_hWnd);
    }
    // A pending window is also in the map, so it can appear twice in the list.
    for (const auto& entry : module.windows) {
        if ((UINT)::GetDlgCtrlID(entry.first) != id) continue;
        if (::GetParent(entry.first) == parent) children.push_back(entry.first);
        else if (::IsChild(parent, entry.first)) descendants.push_back(entry.first);
    }
    children.insert(children.end(), descendants.begin(), descendants.end());
    return children;
}

}  // namespace

// Finds the child a notification is about and offers it to that child's object. The window's own
// handle is never offered. Menu items in WM_DRAWITEM and WM_MEASUREITEM have no child window and
// are not reflected.
BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto offer = [&](HWND child) {
        CWnd* wnd = child && child != m_hWnd ? FromHandlePermanent(child) : nullptr;
        return wnd && wnd->OnChildNotify(message, wParam, lParam, result);
    };
    switch (message) {
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        return item && item->CtlType != ODT_MENU && offer(item->hwndItem);
    }
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item || item->CtlType == ODT_MENU) return FALSE;
        // The first candidate that handles the request takes it.
        for (HWND child : MeasuredChildCandidates(m_hWnd, item->CtlID))
            if (offer(child)) return TRUE;
        return FALSE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    // For these lParam is the child's handle. A WM_HSCROLL or WM_VSCROLL from a window's own
    // scroll bars carries null, and WM_CTLCOLORDLG names the dialog itself, so neither is
    // reflected.
    case WM_VSCROLL: return offer(reinterpret_cast<HWND>(lParam));
    default: return FALSE;
    }
}

BOOL CWnd::WalkPreTranslateTree(HWND last, MSG* msg) {
    // Goes up through GetParent until it returns null or `last` has been offered; handles without
    // an object are passed over, and the first object returning TRUE stops the walk.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        if (hwnd == last) break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint) const {
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) const {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::CenterWindow(HWND alternate) const {
    RECT area;
    HWND reference = alternate;
    bool child = (GetStyle() & WS_CHILD) != 0;
    if (!reference) reference = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (!alternate && !child && reference) reference = ::GetAncestor(reference, GA_ROOT);
    RECT own;
    ::GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // A child is placed in parent client coordinates without clamping: a 200×100 child in a
    // 600×400 client area goes to (200, 150).
    if (child) {
        ::GetClientRect(reference, &area);
        ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                       area.top + (area.bottom - area.top - height) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(reference ? reference : m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Centres over the reference's window rectangle when it is visible and not minimised,
    // otherwise over the monitor's work area.
    if (reference && ::IsWindowVisible(reference) && !::IsIconic(reference)) ::GetWindowRect(reference, &area);
    else area = work;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Wholly on the work area where it fits, its top-left corner on it where not.
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// These may return a borrowed wrapper, and null for a null handle.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

CString CWnd::GetWindowText() const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    CString text;
    if (length > 0) {
        ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
        text.ReleaseBuffer();
    }
    return text;
}

namespace {

BOOL ModifyWindowLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    // Returns FALSE and changes nothing when the new value equals the old, for example when
    // removing and adding the same bit. The SetWindowPos, with the caller's flags added (such as
    // SWP_FRAMECHANGED), applies the change without moving, sizing or activating.
    DWORD style = (DWORD)::GetWindowLongPtrW(hwnd, index), changed = (style & ~remove) | add;
    if (style == changed) return FALSE;
    ::SetWindowLongPtrW(hwnd, index, changed);
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) const {
    return ModifyWindowLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) const {
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

CWnd* CWnd::FindWindow(const wchar_t* className, const wchar_t* title) {
    return FromHandle(::FindWindowW(className, title));
}

// A null CFont sends a null font, which standard controls take as the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) const { SetFont(font ? (HFONT)font->GetSafeHandle() : nullptr, redraw); }
void CWnd::SetFont(HFONT font, BOOL redraw) const { SendMessage(WM_SETFONT, (WPARAM)font, redraw); }

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) const {
    return ::MessageBoxW(m_hWnd, text, caption, type);
}

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags) const {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw) const {
    // Filled here so callers need not; this method reports TRUE whatever the call does.
    info->cbSize = sizeof(SCROLLINFO);
    // A scroll-bar control is asked directly, so that a control drawing itself answers.
    if (bar == SB_CTL) {
        SendMessage(SBM_SETSCROLLINFO, redraw, (LPARAM)info);
        return TRUE;
    }
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    // For SB_CTL this object is the scroll-bar control itself, so the message goes to its own
    // window.
    if (bar == SB_CTL) return (BOOL)SendMessage(SBM_GETSCROLLINFO, 0, (LPARAM)info);
    return ::GetScrollInfo(m_hWnd, bar, info);
}
