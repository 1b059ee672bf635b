// Dialogs from empty in-memory templates (style, size, font, title; no
// controls), created with this module's resource handle, so a DLL's dialogs
// are its own. A template id is looked up among the templates registered with
// RegisterDialogTemplate first, then among the module's dialog resources.
//
//     RegisterDialogTemplate(4002, {WS_POPUP, 0, 100, 80, L"", 8, L"MS Shell Dlg"});
//     CMyDlg dlg(parent);                // CMyDlg() : CDialog(4002, parent) {}
//     dlg.Create(4002, parent);          // modeless, or:
//     INT_PTR result = dlg.DoModal();    // our own modal loop
//
// Enter and Esc become IDOK / IDCANCEL only through IsDialogMessage, which the
// base PreTranslateMessage calls; a dialog that must not close on them
// overrides PreTranslateMessage, OnOK or OnCancel.
#pragma once
#include "Wnd.h"

struct DialogTemplate {
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    short width = 0;  // dialog units
    short height = 0;
    const wchar_t* title = L"";
    WORD fontSize = 0;  // 0: no font entry
    const wchar_t* fontFace = nullptr;
};

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialogTemplate);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
    ~CDialog() override;

    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // Modal: disables the owner, runs the loop until EndDialog, gives the owner
    // back its activation and destroys the window. -1 when it cannot be created.
    virtual INT_PTR DoModal();
    // Ends a modal loop with that result; hides a modeless dialog.
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void SetDefID(UINT id) const { SendMessage(DM_SETDEFID, id); }
    void GotoDlgCtrl(CWnd* control) const;
    void MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

protected:
    UINT m_templateId = 0;
    CWnd* m_parent = nullptr;

private:
    BOOL CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HINSTANCE instance, HWND parent);
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_inModalLoop = false;
    bool m_endModal = false;
    INT_PTR m_modalResult = -1;
};
