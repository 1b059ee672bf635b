#include "FileDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "Wnd.h"

namespace {

// The common dialogs' library costs about 10 ms to load at start-up and is
// needed only when a user imports or exports: it is loaded on first use.
BOOL ShowFileDialog(bool open, OPENFILENAMEW* info) {
    using DialogFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    static HMODULE library = LoadLibraryW(L"comdlg32.dll");
    if (!library) return FALSE;
    auto show = reinterpret_cast<DialogFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, open ? "GetOpenFileNameW" : "GetSaveFileNameW")));
    return show ? show(info) : FALSE;
}

// Moves the dialog so that its centre is the owner's, kept on the owner's monitor.
void CentreOn(HWND dialog, HWND owner) {
    RECT outer{}, inner{};
    if (!GetWindowRect(owner, &outer) || !GetWindowRect(dialog, &inner)) return;
    const int width = inner.right - inner.left, height = inner.bottom - inner.top;
    int x = (outer.left + outer.right - width) / 2, y = (outer.top + outer.bottom - height) / 2;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        x = std::max<int>(work.left, std::min<int>(x, work.right - width));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The explorer-style hook runs in an empty child of the real dialog: once the
// dialog is laid out, it is moved over its owner.
UINT_PTR CALLBACK CentringHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const OPENFILENAMEW* info = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        SetWindowLongPtrW(child, DWLP_USER, (LONG_PTR)info->lCustData);
    } else if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
        CentreOn(GetParent(child), (HWND)GetWindowLongPtrW(child, DWLP_USER));
    }
    return 0;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openDialog, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* owner)
    : m_open(openDialog), m_defaultExtension(defaultExtension), m_initialName(fileName), m_flags(flags),
      m_owner(owner) {
    if (filter) {
        m_filter = filter;
        for (auto& ch : m_filter)
            if (ch == L'|') ch = L'\0';
        m_filter.push_back(L'\0');
    }
}

INT_PTR CFileDialog::DoModal() {
    std::vector<wchar_t> name(32768, L'\0');
    wcsncpy(name.data(), m_initialName, name.size() - 1);
    CString extension = m_defaultExtension;
    // The dialog wants the extension without its dot.
    if (!extension.IsEmpty() && extension[0] == L'.') extension = extension.Mid(1);
    OPENFILENAMEW info{};
    info.lStructSize = sizeof(info);
    info.hwndOwner = m_owner ? m_owner->m_hWnd : nullptr;
    info.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    info.nFilterIndex = 1;
    info.lpstrFile = name.data();
    info.nMaxFile = (DWORD)name.size();
    info.lpstrInitialDir = m_initialFolder.IsEmpty() ? nullptr : (const wchar_t*)m_initialFolder;
    info.lpstrDefExt = extension.IsEmpty() ? nullptr : (const wchar_t*)extension;
    info.Flags = m_flags | OFN_EXPLORER;
    if (info.hwndOwner) {
        info.Flags |= OFN_ENABLEHOOK;
        info.lpfnHook = CentringHook;
        info.lCustData = (LPARAM)info.hwndOwner;
    }
    BOOL chosen = ShowFileDialog(m_open != FALSE, &info);
    if (!chosen) return IDCANCEL;
    m_path = name.data();
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    int slash = m_path.ReverseFind(L'\\');
    return slash < 0 ? m_path : m_path.Mid(slash + 1);
}
