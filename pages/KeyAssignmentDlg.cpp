/*
 * Implements the key assignment popup. A stepped set-up builds the skinned controls; EditKey then
 * copies a slot's record into m_working, and ShowAssignment picks a tab from it. Each tab's input
 * rewrites m_working: hook messages for a captured key, the media menu, a file dialog, or the
 * macro editor. OK saves the macro when needed, writes m_working back through m_keyRecords and
 * posts WM_KEY_ASSIGNED, while Cancel only hides. Commands are routed by comparing the sender's
 * HWND with each button, and menu picks arrive as private messages in DefWindowProc.
 */
#include "KeyAssignmentDlg.h"

#include <shlwapi.h>

#include <memory>

#include "PopupMenus.h"
#include "DialogSkin.h"
#include "FileDialog.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "KeyNames.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "Messages.h"
#include "SkinFactory.h"

namespace {

const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard_SingleKey_Dlg";
const wchar_t kSection[] = L"KEY_ASSIGNMENT";
const COLORREF kGrey = 0xC8C8C8;

// The media and Windows functions of the media menu, in menu order.
const int kMediaFunctions[] = {
    KEYFUNC_MEDIA_PLAYER,   KEYFUNC_PREVIOUS_TRACK, KEYFUNC_NEXT_TRACK,  KEYFUNC_PLAY_PAUSE,
    KEYFUNC_STOP,           KEYFUNC_VOLUME_UP,      KEYFUNC_VOLUME_DOWN, KEYFUNC_MUTE,
    KEYFUNC_WIN_CALCULATOR, KEYFUNC_WIN_MYCOMPUTER, KEYFUNC_WIN_WEBHOME, KEYFUNC_FORWARD,
};

// The keyboard's own media keys, which the keyboard sends itself: never captured.
bool IsMediaKey(int virtualKey) {
    // VK_VOLUME_MUTE through VK_MEDIA_PLAY_PAUSE is one contiguous range of virtual keys.
    return (virtualKey >= VK_VOLUME_MUTE && virtualKey <= VK_MEDIA_PLAY_PAUSE) || virtualKey == 0xCD;
}

struct tagTAB {
    const wchar_t* layoutKey;
    const wchar_t* captionKey;
};
// Indexed by KEY_ASSIGN_MODE, so the rows must stay in the enum's tab order.
const tagTAB kTabs[KEY_MODE_COUNT] = {
    {L"BUTTON_SINGLEKEY", L"SINGLEKEY"},
    {L"BUTTON_MACRO", L"MACRO"},
    {L"BUTTON_MEDIA", L"MEDIAKEY"},
    {L"BUTTON_LAUNCH", L"LAUNCH"},
};

// Where the program choice opens; empty when the expansion fails.
std::wstring ProgramFilesFolder() {
    wchar_t folder[MAX_PATH] = L"";
    // The return value counts the terminating null, so a value above MAX_PATH means the buffer was
    // too small and the text is unusable.
    const DWORD length = ExpandEnvironmentStringsW(L"%ProgramFiles%", folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH) return std::wstring();
    return folder;
}

// What the steps of the skin set-up share: the pictures of the layout.
struct tagKEY_SET_UP {
    // The layout holds pointers into these bitmaps, so the struct is held by one shared_ptr and
    // never copied; it lives as long as the last step that captured it.
    CBitmap normal, over, down;
    tagSKIN_LAYOUT layout{};
};

}  // namespace

BEGIN_MESSAGE_MAP(CKeyAssignmentDlg, CSteppedDialog)
    ON_MESSAGE(WM_PAINT, &CKeyAssignmentDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CKeyAssignmentDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CKeyAssignmentDlg::OnLButtonDown)
    ON_MESSAGE(WM_TIMER, &CKeyAssignmentDlg::OnTimer)
    ON_MESSAGE(WM_HOOK_INPUT, &CKeyAssignmentDlg::OnHookInput)
    ON_MESSAGE(WM_SLIDER_POS, &CKeyAssignmentDlg::OnSliderPos)
END_MESSAGE_MAP()

CKeyAssignmentDlg::CKeyAssignmentDlg() : CSteppedDialog(IDD_POPUP), m_editor(*this, WM_MACROMENU_SELECT, FALSE) {
    // The font of the macro name box and the list and repeat boxes built during set-up.
    m_font.CreateFont(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      6, 14, L"Tahoma");
}

CKeyAssignmentDlg::~CKeyAssignmentDlg() {
    // Any open media menu is closed before the dialog's own window is destroyed.
    CloseMediaMenu();
    DestroyWindow();
}

BOOL CKeyAssignmentDlg::Create(CWnd* parent, HWND notifyWindow) {
    m_notifyWindow = notifyWindow;
    m_editor.SetNotifyWindow(notifyWindow);
    return CDialog::Create(IDD_POPUP, parent);
}

BOOL CKeyAssignmentDlg::OnInitDialog() {
    // The title is set before the base initialisation; the set-up result becomes OnInitDialog's
    // result.
    SetWindowText(kTitle);
    CDialog::OnInitDialog();
    return SetUp();
}

std::vector<std::wstring> CKeyAssignmentDlg::SetUpPictures() {
    // The order matches the loads in AddSkinSteps, so each picture kept ahead is taken by the load
    // that needs it. The section's down picture is absent because the over picture serves as down.
    return {SkinPicturePath(kSection, L"MAIN_BASE"), SkinPicturePath(kSection, L"MAIN_NORMAL"),
            SkinPicturePath(kSection, L"MAIN_OVER"), SkinPicturePath(L"MACRO", L"MAIN_NORMAL"),
            SkinPicturePath(L"MACRO", L"MAIN_DOWN")};
}

void CKeyAssignmentDlg::AddSetUpSteps(CSetUpSteps& steps) {
    AddSkinSteps(steps);
    // These run after every skin step, so the labels are drawn on a background that is already
    // loaded.
    steps.Add([this] { m_editor.LoadHookLibrary(); });
    steps.Add([this] { m_editor.DrawLabels(m_bmpBackground); });
}

void CKeyAssignmentDlg::AddSkinSteps(CSetUpSteps& steps) {
    auto s = std::make_shared<tagKEY_SET_UP>();
    steps.Add([this, s] {
        SIZE size{0, 0};
        LoadSkinPicture(m_bmpBackground, kSection, L"MAIN_BASE", &size);
        // If the base picture fails to load, size stays 0 x 0, since LoadPicture leaves it
        // unchanged.
        MoveToPictureSize(*this, size);
        LoadSkinPicture(s->normal, kSection, L"MAIN_NORMAL");
        LoadSkinPicture(s->over, kSection, L"MAIN_OVER");
        // The over picture is the down look too: one decode serves both.
        s->layout = {&s->normal, nullptr, &s->over, &s->over, &m_bmpBackground, 0, nullptr, 0, 0};
    });

    struct tagFIELD {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* captionSection;
        const wchar_t* captionKey;
        int align;
        COLORREF normal, hover;
        int fontHeight;  // 0: the button's defaults
    };
    // One step per row, in table order. A null captionKey means no caption, and fontHeight 0 skips
    // StyleButton; the reset button gets neither.
    const tagFIELD fields[] = {
        {&m_btnTitle, L"BUTTON_TITLE", L"SINGLE_KEY", L"TITLE", 0, kGrey, kGrey, 16},
        {&m_btnMacroTitle, L"BUTTON_MACROTITLE", L"SINGLE_KEY", L"TITLE", 0, kGrey, kGrey, 16},
        {&m_btnOK, L"BUTTON_OK", L"MAIN", L"OK", 1, kGrey, kWhite, 14},
        {&m_btnCancel, L"BUTTON_CANCEL", L"MAIN", L"CANCEL", 1, kGrey, kWhite, 14},
        {&m_btnTabs[0], kTabs[0].layoutKey, L"MAIN", kTabs[0].captionKey, 1, kGrey, kWhite, 16},
        {&m_btnTabs[1], kTabs[1].layoutKey, L"MAIN", kTabs[1].captionKey, 1, kGrey, kWhite, 16},
        {&m_btnTabs[2], kTabs[2].layoutKey, L"MAIN", kTabs[2].captionKey, 1, kGrey, kWhite, 16},
        {&m_btnTabs[3], kTabs[3].layoutKey, L"MAIN", kTabs[3].captionKey, 1, kGrey, kWhite, 16},
        {&m_btnReset, L"BUTTON_RESET", nullptr, nullptr, 1, 0, 0, 0},
        {&m_btnCapturedKey, L"BUTTON_CKEY", nullptr, nullptr, 1, 0x000000, 0x000000, 25},
        {&m_btnMediaField, L"BUTTON_MEDIAMENU", nullptr, nullptr, 0, kWhite, kWhite, 20},
        // The launch field lies over the media field; only one of them shows.
        {&m_btnLaunchField, L"BUTTON_MEDIAMENU", nullptr, nullptr, 0, kWhite, kWhite, 20},
    };
    for (const tagFIELD& field : fields) {
        // The row is captured by value because the table is local to this method and is gone when
        // the steps run.
        steps.Add([this, s, field] {
            MakeSkinButton(s->layout, *field.button, kSection, field.layoutKey, this, FALSE, field.align);
            if (field.captionKey) SetButtonCaption(*field.button, field.captionSection, field.captionKey);
            if (field.fontHeight) StyleButton(*field.button, field.normal, field.hover, field.fontHeight);
        });
    }
    // The layout is filled only when the first step runs. Editor steps added before the next step
    // see the main look; those added after it see the macro pictures.
    m_editor.AddLabelSteps(steps, s->layout);

    // The macro controls have no over look of their own.
    steps.Add([s] {
        // s->normal is reloaded with the macro picture; the over look reuses it, and the down look
        // gets its own.
        LoadSkinPicture(s->normal, L"MACRO", L"MAIN_NORMAL");
        LoadSkinPicture(s->down, L"MACRO", L"MAIN_DOWN");
        s->layout.pOver = &s->normal;
        s->layout.pDown = &s->down;
    });
    m_editor.AddNameBoxStep(steps, m_font);
    m_editor.AddFileButtonSteps(steps, s->layout);
    m_editor.AddEventButtonSteps(steps, s->layout);
    m_editor.AddListAndRepeatBoxSteps(steps, m_font);
    steps.Add([this, s] {
        // OK and Cancel are handed to the editor as its own edit controls, and every tab but the
        // macro tab, plus Reset, as stopping controls.
        m_editor.SetOwnEditControls({&m_btnOK, &m_btnCancel});
        // Leaving the macro tab ends a recording (SetMode).
        m_editor.SetStoppingControls(
            {&m_btnTabs[KEY_MODE_SINGLE_KEY], &m_btnTabs[KEY_MODE_MEDIA], &m_btnTabs[KEY_MODE_LAUNCH], &m_btnReset});
    });
}

void CKeyAssignmentDlg::LoadCaptions() {
    SetButtonCaption(m_btnOK, L"MAIN", L"OK");
    SetButtonCaption(m_btnCancel, L"MAIN", L"CANCEL");
    for (int i = 0; i < KEY_MODE_COUNT; ++i) SetButtonCaption(m_btnTabs[i], L"MAIN", kTabs[i].captionKey);
    m_editor.LoadCaptions();
}

void CKeyAssignmentDlg::EnableMacroTab(BOOL enable) { m_btnTabs[KEY_MODE_MACRO].EnableWindow(enable); }

void CKeyAssignmentDlg::EditKey(int slot) {
    m_nSlot = slot;
    // Without a lookup or a record, m_working keeps what the last opening left.
    const tagKEY_SETTING* record = m_keyRecords ? m_keyRecords(slot) : nullptr;
    if (record) m_working = *record;
    ShowAssignment();
}

void CKeyAssignmentDlg::EmptyFields() {
    m_btnCapturedKey.SetCaption(L"", 0, TRUE);
    m_btnMediaField.SetCaption(L"", 0, TRUE);
    m_btnLaunchField.SetCaption(L"", 0, TRUE);
}

void CKeyAssignmentDlg::ShowAssignment() {
    Invalidate(TRUE);
    m_nShownMacro = -1;  // each opening reads the key's macro from its file
    // The function check comes first, so a single-key function wins whatever the class says. A
    // record of no known class opens on the single-key tab with every field empty.
    if (m_working.byBtnFun == KEYFUNC_SINGLE_KEY) {
        SetMode(KEY_MODE_SINGLE_KEY);
        // The stored key code is turned back into a virtual key to get its name.
        m_btnCapturedKey.SetCaption(GetKeyName(KeyCodeToVirtualKey(m_working.byKeyNumber)).c_str(), 0, TRUE);
    } else if (m_working.bySelFunc == KEYCLASS_MACRO) {
        SetMode(KEY_MODE_MACRO);
    } else if (m_working.bySelFunc == KEYCLASS_MEDIA) {
        SetMode(KEY_MODE_MEDIA);
        m_btnMediaField.SetCaption(GetKeyFunctionText(m_working.byBtnFun).c_str(), 0, TRUE);
    } else if (m_working.bySelFunc == KEYCLASS_LAUNCH_PROGRAM) {
        SetMode(KEY_MODE_LAUNCH);
        // Only the file name is shown; the full path stays in the record.
        m_btnLaunchField.SetCaption(PathFindFileNameW(m_working.launch), 0, TRUE);
    } else {
        SetMode(KEY_MODE_SINGLE_KEY);
        EmptyFields();
    }
}

void CKeyAssignmentDlg::SetMode(BYTE mode) {
    // Out-of-range modes are ignored, leaving the tab unchanged.
    if (mode >= KEY_MODE_COUNT) return;
    // Leaving the macro tab ends a recording as its STOP button does.
    if (m_nMode == KEY_MODE_MACRO && mode != KEY_MODE_MACRO) m_editor.StopRecording();
    m_nMode = mode;
    for (int i = 0; i < KEY_MODE_COUNT; ++i) m_btnTabs[i].SetChecked(i == mode);

    auto show = [](CWnd& control, bool visible) { control.ShowWindow(visible ? SW_SHOW : SW_HIDE); };
    show(m_btnTitle, mode != KEY_MODE_MACRO);
    show(m_btnMacroTitle, mode == KEY_MODE_MACRO);
    show(m_btnCapturedKey, mode == KEY_MODE_SINGLE_KEY);
    show(m_btnMediaField, mode == KEY_MODE_MEDIA);
    show(m_btnLaunchField, mode == KEY_MODE_LAUNCH);
    m_editor.ShowControls(mode == KEY_MODE_MACRO);

    switch (mode) {
    case KEY_MODE_SINGLE_KEY:
        SetButtonCaption(m_btnTitle, L"SINGLE_KEY", L"TITLE");
        // The class changes only when the record already holds a key, so a record without one
        // keeps its class.
        if (m_working.byKeyNumber) m_working.bySelFunc = KEYCLASS_KEYBOARD;
        m_editor.StartKeyCapture();
        break;
    case KEY_MODE_MACRO: {
        m_editor.StopKeyCapture();
        SetButtonCaption(m_btnMacroTitle, L"MACRO_STRING", L"MACRONAME");
        EnsureDefaultMacro();
        // The key's macro is the file its name names, as Linkward finds it.
        int selected = FindMacroName(g_lstMacroNames, m_working.MacroName);
        // Fallbacks in turn: the editor's current selection when the name is not in the list, then
        // entry 0 when that selection names nothing.
        if (selected < 0) selected = m_editor.SelectedMacro();
        if (MacroNameAt(selected).empty()) selected = 0;
        m_editor.SelectMacro(selected);
        // Back on the tab in the same opening: the editor still holds the
        // macro as it was left, recorded events included.
        if (selected == m_nShownMacro) TakeSelectedMacro();
        else ShowSelectedMacro();
        break;
    }
    case KEY_MODE_MEDIA:
        SetButtonCaption(m_btnTitle, L"MEDIA_KEY", L"TITLE");
        // The class becomes media only when a function is set.
        if (m_working.byBtnFun) m_working.bySelFunc = KEYCLASS_MEDIA;
        break;
    case KEY_MODE_LAUNCH:
        // The class becomes launch only when a program path is stored.
        if (m_working.launch[0]) m_working.bySelFunc = KEYCLASS_LAUNCH_PROGRAM;
        SetButtonCaption(m_btnTitle, L"LAUNCH_PROGRAM", L"TITLE");
        break;
    }
    Invalidate(TRUE);
}

std::wstring CKeyAssignmentDlg::TakeSelectedMacro() {
    const std::wstring name = MacroNameAt(m_editor.SelectedMacro());
    // Class, function and name are all set, so OK then assigns this macro whichever tab is
    // showing.
    m_working.bySelFunc = KEYCLASS_MACRO;
    m_working.byBtnFun = KEYFUNC_MACRO;
    CopyTextField(m_working.MacroName, name.c_str());
    return name;
}

void CKeyAssignmentDlg::ShowSelectedMacro() {
    m_editor.ShowMacro(TakeSelectedMacro());
    // SetMode compares this with the selection to tell a return to the tab from a first visit.
    m_nShownMacro = m_editor.SelectedMacro();
}

void CKeyAssignmentDlg::CaptureSingleKey(const CHookInput& input) {
    // Only keys are keys here: the click that ends the choice must not replace it.
    if (!input.IsKey()) return;
    // A report equal to the last one is ignored, so a repeated delivery of the same event is not
    // captured twice.
    if (m_bHasLastHookReport && input.IsSameReport(m_lastHookWParam, m_lastHookLParam)) return;
    const int virtualKey = input.VirtualKey();
    if (IsMediaKey(virtualKey)) return;
    // Releases change nothing but are still remembered below as the last report.
    if (!input.IsRelease()) {
        // A key the keyboard has no code for would be stored as 0, which
        // does nothing: the field keeps the key it had.
        const int keyCode = VirtualKeyToKeyCode(virtualKey);
        if (keyCode != 0) {
            m_btnCapturedKey.SetCaption(GetKeyName(virtualKey).c_str(), 0, TRUE);
            m_working.byKeyNumber = (BYTE)keyCode;
            m_working.byBtnFun = KEYFUNC_SINGLE_KEY;
            m_working.bySelFunc = KEYCLASS_KEYBOARD;
        }
    }
    // Every report that passes the media-key check is remembered, including presses with no key
    // code.
    m_bHasLastHookReport = TRUE;
    m_lastHookWParam = input.ReportWParam();
    m_lastHookLParam = input.ReportLParam();
}

LRESULT CKeyAssignmentDlg::OnHookInput(WPARAM wParam, LPARAM lParam) {
    const CHookInput input(wParam, lParam);
    // Only single-key mode is handled here; in every other mode the editor gets the input and its
    // result is returned.
    if (m_nMode == KEY_MODE_SINGLE_KEY) {
        CaptureSingleKey(input);
        return 0;
    }
    return m_editor.OnHookInput(input);
}

BOOL CKeyAssignmentDlg::CloseMediaMenu() { return CloseMenu(m_pMediaMenu); }

void CKeyAssignmentDlg::ShowMediaMenu() {
    CloseMediaMenu();
    std::vector<tagMENU_ROW> rows;
    // Rows follow kMediaFunctions, each carrying its function code as its value; the pick comes
    // back as WM_MEDIAMENU_SELECT.
    for (int code : kMediaFunctions) rows.push_back({GetKeyFunctionText(code), code});
    m_pMediaMenu = OpenFieldMenu(*this, m_btnMediaField, rows, L"Menu_Media_Normal.jpg", L"Menu_Media_Over.jpg", 8,
                                 WM_MEDIAMENU_SELECT);
}

void CKeyAssignmentDlg::Leave() {
    // Leaving writes nothing back, so the slot's record stays as it was.
    m_editor.StopRecording();
    ShowWindow(SW_HIDE);
    EndSubDialog(m_notifyWindow);
}

void CKeyAssignmentDlg::OnCancel() { Leave(); }

void CKeyAssignmentDlg::OnOkButton() {
    // What was recorded or edited in this opening for the macro the key will
    // play is kept, also when OK comes from another tab. A failed save keeps
    // the dialog open with it (the user has been told), the key unchanged.
    std::wstring saved;
    // True when OK comes from another tab but the key plays a macro the editor has shown in this
    // opening.
    const bool playsShownMacro = m_working.byBtnFun == KEYFUNC_MACRO && m_nShownMacro >= 0;
    if (m_nMode == KEY_MODE_MACRO || playsShownMacro) {
        saved = m_editor.SaveMacro();
        // An empty name means the save failed; returning here keeps the dialog open.
        if (saved.empty()) return;
    }
    // The page keeps the profile the dialog was opened for until it closes (a
    // profile chosen on the keyboard meanwhile waits), so this is that record.
    tagKEY_SETTING* const target = m_keyRecords ? m_keyRecords(m_nSlot) : nullptr;
    if (target) {
        *target = m_working;
        // A macro saved under a new name leaves no file under the old one:
        // the key must name the file that holds its macro.
        if (!saved.empty()) CopyTextField(target->MacroName, saved.c_str());
    }
    m_editor.StopKeyCapture();
    // wParam is KEYFUNC_SINGLE_KEY whatever kind of function was assigned.
    if (m_notifyWindow) ::PostMessageW(m_notifyWindow, WM_KEY_ASSIGNED, KEYFUNC_SINGLE_KEY, 0);
    ShowWindow(SW_HIDE);
    EndSubDialog(m_notifyWindow);
}

void CKeyAssignmentDlg::ResetFunction() {
    // SetMode runs first because it may stop a recording and set the keyboard class; the lines
    // after it then override the function and class. The key number itself stays in the record.
    SetMode(KEY_MODE_SINGLE_KEY);
    m_working.byBtnFun = KEYFUNC_NONE;
    m_working.bySelFunc = KEYCLASS_DEFAULT;
    EmptyFields();
}

BOOL CKeyAssignmentDlg::ChooseProgram() {
    CFileDialog dialog(TRUE, L"*.*", L"*.*",
                       OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_NODEREFERENCELINKS,
                       L"All Files (*.*)|*.*|", nullptr);
    dialog.SetInitialFolder(ProgramFilesFolder().c_str());
    if (dialog.DoModal() != IDOK) return FALSE;
    // The caption shows the file name, while the record keeps the full path.
    m_btnLaunchField.SetCaption(dialog.GetFileName(), 0, TRUE);
    m_working.bySelFunc = KEYCLASS_LAUNCH_PROGRAM;
    m_working.byBtnFun = KEYFUNC_LAUNCH_PROGRAM;
    CopyTextField(m_working.launch, dialog.GetPathName());
    return TRUE;
}

BOOL CKeyAssignmentDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // While a menu is open, a command only closes it: FALSE skips both the dispatch below and the
    // base handling.
    if (CloseMediaMenu()) return FALSE;
    if (m_editor.CloseMacroMenu()) return FALSE;
    const HWND control = (HWND)lParam;
    int tab = -1;
    for (int i = 0; i < KEY_MODE_COUNT; ++i)
        if (control && control == m_btnTabs[i].GetSafeHwnd()) tab = i;

    if (tab >= 0) {
        SetMode((BYTE)tab);
    } else if (!control) {
        // Not from one of the dialog's controls.
    } else if (control == m_btnCancel.GetSafeHwnd()) {
        Leave();
    } else if (control == m_btnOK.GetSafeHwnd()) {
        OnOkButton();
    } else if (control == m_btnMediaField.GetSafeHwnd()) {
        ShowMediaMenu();
    } else if (control == m_btnLaunchField.GetSafeHwnd()) {
        // A cancelled file choice returns without the base handling.
        if (!ChooseProgram()) return FALSE;
    } else if (control == m_btnReset.GetSafeHwnd()) {
        ResetFunction();
    } else {
        switch (m_editor.OnCommand(control)) {
        case MACRO_COMMAND_NEW_MACRO: ShowSelectedMacro(); break;
        // After a deletion the mode and fields are chosen again from the working record, and
        // m_nShownMacro is reset.
        case MACRO_COMMAND_DELETED: ShowAssignment(); break;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CKeyAssignmentDlg::PreTranslateMessage(MSG* msg) {
    // TRUE consumes the key press, so neither the editor nor the dialog manager sees it.
    if (IsDialogEndingKeyPress(msg)) return TRUE;
    m_editor.OnKeyMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CKeyAssignmentDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEDIAMENU_SELECT) {
        // The function code is in the high word of lParam: 0x00050000 gives 5.
        const int code = (int)((DWORD)lParam >> 16);
        CloseMediaMenu();
        m_btnMediaField.SetCaption(GetKeyFunctionText(code).c_str(), 0, TRUE);
        m_working.byBtnFun = code;
        m_working.bySelFunc = KEYCLASS_MEDIA;
    } else if (message == WM_MACROMENU_SELECT) {
        // The editor takes the pick first, so the macro shown next is the one just picked.
        m_editor.OnMenuPick(lParam);
        ShowSelectedMacro();
    } else if (message == WM_LIST_DBLCLK || message == WM_RENAME_DONE) {
        m_editor.OnRowMessage(message, wParam, lParam);
    } else if (message == WM_MACRO_READ_FAILED) {
        m_editor.TellReadFailure();
    }
    // Every message, handled above or not, still goes to the base procedure.
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CKeyAssignmentDlg::OnPaint(WPARAM, LPARAM) {
    PaintBackground(*this, m_bmpBackground);
    return 0;
}

LRESULT CKeyAssignmentDlg::OnLButtonDown(WPARAM, LPARAM) {
    // Any click on the dialog closes the macro menu, then gets the default handling.
    m_editor.CloseMacroMenu();
    return Default();
}

LRESULT CKeyAssignmentDlg::OnTimer(WPARAM id, LPARAM) {
    // The editor receives every timer id; default handling follows.
    m_editor.OnTimer(id);
    return Default();
}
