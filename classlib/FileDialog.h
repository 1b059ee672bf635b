// The standard open and save file dialogs (new style). The filter is written
// as pairs separated by '|', ending with '|': "Profile File(*.profile)|*.profile|".
// A dialog with an owner is modal to the owner's top-level window and opens
// centred on the owner.
#pragma once
#include "CString.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                CWnd* owner = nullptr);
    // IDOK with a chosen file, IDCANCEL when cancelled or failed.
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    // The folder the dialog opens in (null or empty: the platform's choice).
    void SetInitialFolder(const wchar_t* folder) { m_initialFolder = folder; }
    CString GetFileName() const;

private:
    BOOL m_open;
    CString m_defaultExtension;
    CString m_initialName;
    CString m_initialFolder;
    DWORD m_flags;
    std::wstring m_filter;  // '\0'-separated, as the dialog wants it
    CWnd* m_owner;
    CString m_path;
};
