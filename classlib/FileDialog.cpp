#include "FileDialog.h"

#include <commdlg.h>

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
    BOOL chosen = ShowFileDialog(m_open != FALSE, &info);
    if (!chosen) return IDCANCEL;
    m_path = name.data();
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    int slash = m_path.ReverseFind(L'\\');
    return slash < 0 ? m_path : m_path.Mid(slash + 1);
}
