/*
 * Builds Win32 dialogs from an in-memory template registered by id, from a DialogTemplate, or from
 * the module's dialog resources, and runs them modeless or modal. Create and CreateIndirect both
 * end in CreateFromTemplate, which gives DialogProc to the system. DialogProc handles only
 * WM_INITDIALOG and forwards it to OnInitDialog. DoModal runs its own message loop until EndDialog
 * stops it; the two share m_inModalLoop, m_endModal and m_modalResult.
 */
#include "Dialog.h"

#include <map>
#include <vector>

#include "App.h"
#include "Module.h"
#include "WndInternal.h"

namespace {

// A function-local static, so the registry is built on first use, whichever file's statics start
// first.
std::map<UINT, DialogTemplate>& RegisteredTemplates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}

void AppendText(std::vector<WORD>& words, const wchar_t* text) {
    // A null text is written as an empty string, so only the terminating 0 word is added.
    for (const wchar_t* p = text ? text : L""; *p; ++p) words.push_back((WORD)*p);
    words.push_back(0);
}

// DLGTEMPLATE, no menu, the standard class, the title, then the optional font.
std::vector<WORD> BuildTemplate(const DialogTemplate& layout) {
    // Starts with zeroed words the exact size of the fixed DLGTEMPLATE header, which is filled in
    // place; the variable-length fields follow as appended words.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // DS_SETFONT is set only when a size is given, because only with that style does the system
    // read the size and face words after the title; fontSize 0 writes neither of them.
    header->style = layout.style | (layout.fontSize ? DS_SETFONT : 0);
    header->dwExtendedStyle = layout.exStyle;
    // No controls: cdit 0 means nothing follows the header strings.
    header->cdit = 0;
    header->x = 0;
    header->y = 0;
    header->cx = layout.width;
    header->cy = layout.height;
    words.push_back(0);  // menu
    words.push_back(0);  // class
    AppendText(words, layout.title);
    if (layout.fontSize) {
        words.push_back(layout.fontSize);
        AppendText(words, layout.fontFace ? layout.fontFace : L"MS Shell Dlg");
    }
    return words;
}

}  // namespace

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate) {
    // Registering an id a second time replaces the earlier template.
    RegisteredTemplates()[id] = dialogTemplate;
}

// The window is destroyed only when the permanent lookup for m_hWnd returns this very object.
CDialog::~CDialog() {
    // Destroy here, while the dialog's own handlers still exist.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_templateId = templateId;
    // A null parent keeps the one given to the constructor or to an earlier call, which DoModal
    // relies on.
    if (parent) m_parent = parent;
    HWND parentHwnd = m_parent ? m_parent->m_hWnd : nullptr;
    // A registered template wins over a resource with the same id.
    auto registered = RegisteredTemplates().find(templateId);
    if (registered != RegisteredTemplates().end()) {
        std::vector<WORD> words = BuildTemplate(registered->second);
        return CreateFromTemplate(reinterpret_cast<const DLGTEMPLATE*>(words.data()), GetResourceHandle(), parentHwnd);
    }
    HINSTANCE resources = GetResourceHandle();
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // A failure at any step of finding, loading or locking the resource returns FALSE, and no
    // window is created.
    if (!data) return FALSE;
    return CreateFromTemplate(static_cast<const DLGTEMPLATE*>(data), resources, parentHwnd);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
    if (parent) m_parent = parent;
    std::vector<WORD> words = BuildTemplate(dialogTemplate);
    return CreateFromTemplate(reinterpret_cast<const DLGTEMPLATE*>(words.data()), GetResourceHandle(),
                              m_parent ? m_parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HINSTANCE instance, HWND parent) {
    // Creating again while a window exists fails instead of replacing the handle.
    if (m_hWnd) return FALSE;
    HWND hwnd;
    {
        CreationScope scope(this);
        // this is passed as the init parameter, and DialogProc falls back to it when the handle is
        // not yet mapped to an object.
        hwnd = CreateDialogIndirectParamW(instance, dialogTemplate, parent, &CDialog::DialogProc,
                                          reinterpret_cast<LPARAM>(this));
    }
    return hwnd != nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    // Everything but the initialisation takes the dialog class's own path.
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(FromHandlePermanent(hwnd));
    if (!dialog) dialog = reinterpret_cast<CDialog*>(lParam);
    // If there is no object at all, TRUE lets the system set the default focus.
    return dialog ? dialog->OnInitDialog() : TRUE;
}

INT_PTR CDialog::DoModal() {
    // The owner is the explicit parent, or else the application's main window when that window is
    // not this dialog; either way it is raised to its top-level ancestor so that the whole frame
    // is disabled.
    HWND owner = m_parent ? m_parent->m_hWnd : nullptr;
    if (!owner) {
        CWinApp* app = GetApp();
        if (app && app->m_pMainWnd && app->m_pMainWnd != this) owner = app->m_pMainWnd->m_hWnd;
    }
    if (owner) owner = ::GetAncestor(owner, GA_ROOT);
    // Only an owner that was enabled beforehand is disabled and later re-enabled, so a nested
    // modal dialog does not enable an owner that an outer one disabled.
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);

    m_endModal = false;
    m_modalResult = -1;
    CWnd* parentBefore = m_parent;
    // m_parent is switched to the owner only for Create, which reads the parent from it, and it is
    // restored right after.
    if (!m_parent && owner) m_parent = FromHandle(owner);
    BOOL created = Create(m_templateId);
    m_parent = parentBefore;
    if (!created) {
        if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
        return -1;
    }

    HWND self = m_hWnd;
    m_inModalLoop = true;
    // OnInitDialog may already have called EndDialog during creation; in that case the dialog is
    // never shown and the loop does not run.
    if (!m_endModal) ::ShowWindow(self, SW_SHOW);
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    // The loop also ends if the window is destroyed elsewhere; the result is then -1 unless
    // EndDialog set another value.
    while (!m_endModal && ::IsWindow(self)) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // WM_QUIT is taken off the queue here, so its exit code is kept and posted again after
        // cleanup, which lets the outer loop end too.
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) break;
        if (!PreTranslateQueuedMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    m_inModalLoop = false;

    // The owner comes back first, so that activation returns to it when we hide.
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (::IsWindow(self)) {
        if (owner && ::GetActiveWindow() == self) ::SetActiveWindow(owner);
        ::SetWindowPos(self, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(self);
    }
    if (quit) PostQuitMessage((int)quitCode);
    return m_modalResult;
}

void CDialog::EndDialog(INT_PTR result) {
    m_modalResult = result;
    if (m_inModalLoop) {
        m_endModal = true;
        // Wakes the loop when the call came from outside a dispatched message.
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, result);
    }
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // BN_CLICKED is 0, the same notification code that menu and accelerator commands carry, so
    // such commands with id IDOK or IDCANCEL take this path as well.
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // Only keyboard messages aimed at the dialog or at any window below it go to IsDialogMessageW;
    // all others get the normal translate and dispatch.
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

void CDialog::GotoDlgCtrl(CWnd* control) const {
    // TRUE in lParam makes WM_NEXTDLGCTL read wParam as the control's handle instead of a
    // next/previous flag; a null control does nothing.
    if (control) SendMessage(WM_NEXTDLGCTL, (WPARAM)control->m_hWnd, TRUE);
}
