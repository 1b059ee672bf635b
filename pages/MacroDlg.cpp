/*
 * The macro popup hands most of its work to a CMacroEditor member, built with this dialog as host
 * and WM_BTNMENU_SELECT as the menu notification. Create stores the notify window, then the base
 * creation runs OnInitDialog, which sets the title and runs SetUp. AddSetUpSteps queues the set-up
 * in order: loading the hook library, building the skin and controls, and last painting the labels
 * into the background bitmap. Commands, keys, timers, hook input and private messages are all
 * passed to the editor. OK leaves only after a successful save, while Cancel and Exit stop any
 * recording, hide the popup and end the sub-dialog.
 */
#include "MacroDlg.h"

#include <memory>

#include "DialogSkin.h"
#include "LibraryState.h"
#include "Messages.h"
#include "SkinFactory.h"

namespace {
const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard_Macro_Dlg";
// Skin section under which every picture and layout rectangle of this dialog is looked up.
const wchar_t kSection[] = L"MACRO";

// What the steps of the skin set-up share: the pictures of the layout.
struct tagMACRO_SET_UP {
    // Hover and pressed pictures. The normal picture is the dialog's own background bitmap, which
    // is why only these two live here.
    CBitmap over, down;
    // Filled by the first skin step and read by every later button step, so the steps must run in
    // the order they are added.
    tagSKIN_LAYOUT layout{};
};

}  // namespace

// WM_SLIDER_POS is answered with 1 and nothing else; WM_HOOK_INPUT carries the hooked input to the
// editor while recording.
BEGIN_MESSAGE_MAP(CMacroDlg, CSteppedDialog)
    ON_MESSAGE(WM_PAINT, &CMacroDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CMacroDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CMacroDlg::OnLButtonDown)
    ON_MESSAGE(WM_TIMER, &CMacroDlg::OnTimer)
    ON_MESSAGE(WM_HOOK_INPUT, &CMacroDlg::OnHookInput)
    ON_MESSAGE(WM_SLIDER_POS, &CMacroDlg::OnSliderPos)
END_MESSAGE_MAP()

CMacroDlg::CMacroDlg() : CSteppedDialog(IDD_POPUP), m_editor(*this, WM_BTNMENU_SELECT, TRUE) {
    // Shared by the editor's name and repeat boxes; they hold it by reference, so it must live as
    // long as the dialog.
    m_font.CreateFont(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      6, 14, L"Tahoma");
}

// The window is destroyed here because members are only destroyed after this body has run.
CMacroDlg::~CMacroDlg() { DestroyWindow(); }

BOOL CMacroDlg::Create(CWnd* parent, HWND notifyWindow) {
    // Must be set before CDialog::Create, since a modeless creation runs OnInitDialog, and with it
    // the whole set-up, before Create returns.
    m_notifyWindow = notifyWindow;
    m_editor.SetNotifyWindow(notifyWindow);
    return CDialog::Create(IDD_POPUP, parent);
}

BOOL CMacroDlg::OnInitDialog() {
    SetWindowText(kTitle);
    CDialog::OnInitDialog();
    // SetUp's result becomes the return value, which tells the system whether to set the default
    // focus.
    return SetUp();
}

// Must list the same files in the same order as the first skin step loads them.
std::vector<std::wstring> CMacroDlg::SetUpPictures() {
    return {SkinPicturePath(kSection, L"MAIN_NORMAL"), SkinPicturePath(kSection, L"MAIN_OVER"),
            SkinPicturePath(kSection, L"MAIN_DOWN")};
}

void CMacroDlg::AddSetUpSteps(CSetUpSteps& steps) {
    // The hook library comes first; label painting comes last because it needs the background
    // bitmap that a skin step loads.
    steps.Add([this] { m_editor.LoadHookLibrary(); });
    AddSkinSteps(steps);
    steps.Add([this] { m_editor.DrawLabels(m_bmpBackground); });
}

void CMacroDlg::AddSkinSteps(CSetUpSteps& steps) {
    // Shared so that every queued step keeps the pictures and layout alive until the steps
    // themselves are released. Each step captures it by value.
    auto s = std::make_shared<tagMACRO_SET_UP>();
    steps.Add([this, s] {
        SIZE size{0, 0};
        LoadSkinPicture(m_bmpBackground, kSection, L"MAIN_NORMAL", &size);
        LoadSkinPicture(s->over, kSection, L"MAIN_OVER");
        LoadSkinPicture(s->down, kSection, L"MAIN_DOWN");
        MoveToPictureSize(*this, size);
        // The layout stores pointers into s and to the background; both outlive the later steps
        // that read it.
        s->layout = {&m_bmpBackground, nullptr, &s->over, &s->down, &m_bmpBackground, 0, nullptr, 0, 0};
    });
    steps.Add([this, s] {
        MakeSkinButton(s->layout, m_btnTitle, kSection, L"BUTTON_TITLE", this, FALSE, 1);
        SetButtonCaption(m_btnTitle, L"MAIN", L"MACRO");
        StyleButton(m_btnTitle, kWhite, kWhite, 15);
        // Checked to show its selected look, marking this page as the one open.
        m_btnTitle.SetChecked(TRUE);
    });
    // The editor's steps hold s->layout by reference; this stays valid because this dialog's own
    // steps share ownership of s.
    m_editor.AddNameBoxStep(steps, m_font);
    m_editor.AddFileButtonSteps(steps, s->layout);
    struct tagCOMMAND {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* captionKey;  // null: no caption
    };
    // Each command is copied into its step, because the initializer list is gone by the time the
    // steps run.
    for (const tagCOMMAND& command :
         {tagCOMMAND{&m_btnOK, L"BUTTON_OK", L"OK"}, tagCOMMAND{&m_btnCancel, L"BUTTON_CANCEL", L"CANCEL"},
          tagCOMMAND{&m_btnExit, L"BUTTON_EXIT", nullptr}}) {
        steps.Add([this, s, command] {
            MakeSkinButton(s->layout, *command.button, kSection, command.layoutKey, this, FALSE, 1);
            // The Exit button keeps its picture only and gets no text.
            if (!command.captionKey) return;
            SetButtonCaption(*command.button, L"MAIN", command.captionKey);
            StyleButton(*command.button, kWhite, kWhite, 15);
        });
    }
    m_editor.AddEventButtonSteps(steps, s->layout);
    m_editor.AddListAndRepeatBoxSteps(steps, m_font);
    m_editor.AddLabelSteps(steps, s->layout);
    // These buttons are disabled together with the editor's controls while a recording runs; s is
    // captured so the shared layout stays owned by the last step too.
    steps.Add([this, s] { m_editor.SetOwnEditControls({&m_btnOK, &m_btnCancel, &m_btnExit}); });
}

// The Exit button has no caption, so it is not reloaded here.
void CMacroDlg::LoadCaptions() {
    SetButtonCaption(m_btnTitle, L"MAIN", L"MACRO");
    SetButtonCaption(m_btnOK, L"MAIN", L"OK");
    SetButtonCaption(m_btnCancel, L"MAIN", L"CANCEL");
    m_editor.LoadCaptions();
}

void CMacroDlg::LoadMacro() {
    // The Macros folder may have been emptied or refilled from outside.
    if (MacroNameAt(m_editor.SelectedMacro()).empty()) m_editor.SelectMacro(0);
    // Read again after a possible reset, so the shown name matches index 0. If the folder holds no
    // macro, an empty name goes to the editor.
    m_strMacroName = MacroNameAt(m_editor.SelectedMacro());
    m_editor.ShowMacro(m_strMacroName);
}

void CMacroDlg::Leave() {
    // Stopping first restores the enabled controls and removes the hook before the popup
    // disappears.
    m_editor.StopRecording();
    ShowWindow(SW_HIDE);
    EndSubDialog(m_notifyWindow);
}

void CMacroDlg::OnCancel() { Leave(); }
// Left empty so Enter or IDOK closes nothing; saving happens only through the OK button's handle
// in OnCommand.
void CMacroDlg::OnOK() {}

BOOL CMacroDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // While a macro menu is open, a command only closes it, and the base handler is skipped.
    if (m_editor.CloseMacroMenu()) return FALSE;
    const HWND control = (HWND)lParam;
    // Commands from menus or accelerators carry no control handle, so they fall through to the
    // editor, which ignores them.
    if (control && (control == m_btnExit.GetSafeHwnd() || control == m_btnCancel.GetSafeHwnd())) {
        Leave();
    } else if (control && control == m_btnOK.GetSafeHwnd()) {
        // A failed save keeps the dialog open with what was edited.
        if (!m_editor.SaveMacro().empty()) Leave();
    } else {
        // Creating or deleting a macro changes which file is selected, so the editor is loaded
        // again.
        switch (m_editor.OnCommand(control)) {
        case MACRO_COMMAND_NEW_MACRO:
        case MACRO_COMMAND_DELETED: LoadMacro(); break;
        default: break;
        }
    }
    // The base handler still runs for every command not swallowed above.
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CMacroDlg::PreTranslateMessage(MSG* msg) {
    // A message that IsDialogEndingKeyPress accepts is dropped before either the editor or the
    // dialog sees it.
    if (IsDialogEndingKeyPress(msg)) return TRUE;
    // Every message passes here; the editor reacts only to key-up, by re-arming its repeat-count
    // check.
    m_editor.OnKeyMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CMacroDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // These private messages are not in the message map, so they are caught here and then still
    // given to the base procedure.
    if (message == WM_BTNMENU_SELECT) {
        m_editor.OnMenuPick(lParam);
        // The pick only stores the index, and LoadMacro then shows that macro.
        LoadMacro();
    } else if (message == WM_LIST_DBLCLK || message == WM_RENAME_DONE) {
        m_editor.OnRowMessage(message, wParam, lParam);
    } else if (message == WM_MACRO_READ_FAILED) {
        m_editor.TellReadFailure();
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CMacroDlg::OnPaint(WPARAM, LPARAM) {
    // Paired with OnEraseBkgnd returning TRUE, the whole client area is drawn only here, from the
    // skin bitmap with its painted labels.
    PaintBackground(*this, m_bmpBackground);
    return 0;
}

LRESULT CMacroDlg::OnLButtonDown(WPARAM, LPARAM) {
    // Any click on the dialog itself closes an open macro menu before the default handling runs.
    m_editor.CloseMacroMenu();
    return Default();
}

LRESULT CMacroDlg::OnTimer(WPARAM id, LPARAM) {
    // The editor ignores every timer id except its own repeat check.
    m_editor.OnTimer(id);
    return Default();
}
