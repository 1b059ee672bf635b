#include "MacroDlg.h"

#include "DialogSkin.h"
#include "LibraryState.h"
#include "Messages.h"
#include "SkinFactory.h"

namespace {
const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard_Macro_Dlg";
const wchar_t kSection[] = L"MACRO";
}  // namespace

BEGIN_MESSAGE_MAP(CMacroDlg, CDialog)
    ON_MESSAGE(WM_PAINT, &CMacroDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CMacroDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CMacroDlg::OnLButtonDown)
    ON_MESSAGE(WM_TIMER, &CMacroDlg::OnTimer)
    ON_MESSAGE(WM_HOOK_INPUT, &CMacroDlg::OnHookInput)
    ON_MESSAGE(WM_SLIDER_POS, &CMacroDlg::OnSliderPos)
END_MESSAGE_MAP()

CMacroDlg::CMacroDlg() : CDialog(IDD_POPUP), m_editor(*this, WM_BTNMENU_SELECT, TRUE) {
    m_font.CreateFont(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      6, 14, L"Tahoma");
}

CMacroDlg::~CMacroDlg() { DestroyWindow(); }

BOOL CMacroDlg::Create(CWnd* parent, HWND notifyWindow) {
    m_notifyWindow = notifyWindow;
    m_editor.SetNotifyWindow(notifyWindow);
    return CDialog::Create(IDD_POPUP, parent);
}

BOOL CMacroDlg::OnInitDialog() {
    SetWindowText(kTitle);
    CDialog::OnInitDialog();
    m_editor.LoadHookLibrary();
    InitSkin();
    m_editor.DrawLabels(m_bmpBackground);
    return TRUE;
}

void CMacroDlg::InitSkin() {
    CBitmap over, down;
    SIZE size{0, 0};
    LoadSkinPicture(m_bmpBackground, kSection, L"MAIN_NORMAL", &size);
    LoadSkinPicture(over, kSection, L"MAIN_OVER");
    LoadSkinPicture(down, kSection, L"MAIN_DOWN");
    MoveToPictureSize(*this, size);

    tagSKIN_LAYOUT layout = {&m_bmpBackground, nullptr, &over, &down, &m_bmpBackground, 0, nullptr, 0, 0};
    MakeSkinButton(layout, m_btnTitle, kSection, L"BUTTON_TITLE", this, FALSE, 1);
    SetButtonCaption(m_btnTitle, L"MAIN", L"MACRO");
    StyleButton(m_btnTitle, kWhite, kWhite, 15);
    m_btnTitle.SetChecked(TRUE);
    m_editor.CreateNameBox(m_font);
    m_editor.CreateFileButtons(layout);
    MakeSkinButton(layout, m_btnOK, kSection, L"BUTTON_OK", this, FALSE, 1);
    SetButtonCaption(m_btnOK, L"MAIN", L"OK");
    StyleButton(m_btnOK, kWhite, kWhite, 15);
    MakeSkinButton(layout, m_btnCancel, kSection, L"BUTTON_CANCEL", this, FALSE, 1);
    SetButtonCaption(m_btnCancel, L"MAIN", L"CANCEL");
    StyleButton(m_btnCancel, kWhite, kWhite, 15);
    MakeSkinButton(layout, m_btnExit, kSection, L"BUTTON_EXIT", this, FALSE, 1);
    m_editor.CreateEventButtons(layout);
    m_editor.CreateListAndRepeatBox(m_font);
    m_editor.CreateLabels(layout);
    m_editor.SetOwnEditControls({&m_btnOK, &m_btnCancel, &m_btnExit});
}

void CMacroDlg::LoadCaptions() {
    SetButtonCaption(m_btnTitle, L"MAIN", L"MACRO");
    SetButtonCaption(m_btnOK, L"MAIN", L"OK");
    SetButtonCaption(m_btnCancel, L"MAIN", L"CANCEL");
    m_editor.LoadCaptions();
}

void CMacroDlg::LoadMacro() {
    // The Macros folder may have been emptied or refilled from outside.
    if (MacroNameAt(m_editor.SelectedMacro()).empty()) m_editor.SelectMacro(0);
    m_strMacroName = MacroNameAt(m_editor.SelectedMacro());
    m_editor.ShowMacro(m_strMacroName);
}

void CMacroDlg::Leave() {
    m_editor.StopRecording();
    ShowWindow(SW_HIDE);
    EndSubDialog(m_notifyWindow);
}

void CMacroDlg::OnCancel() { Leave(); }
void CMacroDlg::OnOK() {}

BOOL CMacroDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_editor.CloseMacroMenu()) return FALSE;
    const HWND control = (HWND)lParam;
    if (control && (control == m_btnExit.GetSafeHwnd() || control == m_btnCancel.GetSafeHwnd())) {
        Leave();
    } else if (control && control == m_btnOK.GetSafeHwnd()) {
        // A failed save keeps the dialog open with what was edited.
        if (!m_editor.SaveMacro().empty()) Leave();
    } else {
        switch (m_editor.OnCommand(control)) {
        case MACRO_COMMAND_NEW_MACRO:
        case MACRO_COMMAND_DELETED: LoadMacro(); break;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CMacroDlg::PreTranslateMessage(MSG* msg) {
    if (IsEscOrEnterPress(msg)) return TRUE;
    m_editor.OnKeyMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CMacroDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_BTNMENU_SELECT) {
        m_editor.OnMenuPick(lParam);
        LoadMacro();
    } else if (message == WM_LIST_DBLCLK || message == WM_RENAME_DONE) {
        m_editor.OnRowMessage(message, wParam, lParam);
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CMacroDlg::OnPaint(WPARAM, LPARAM) {
    PaintBackground(*this, m_bmpBackground);
    return 0;
}

LRESULT CMacroDlg::OnLButtonDown(WPARAM, LPARAM) {
    m_editor.CloseMacroMenu();
    return Default();
}

LRESULT CMacroDlg::OnTimer(WPARAM id, LPARAM) {
    m_editor.OnTimer(id);
    return Default();
}
