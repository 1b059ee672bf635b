/*
 * The macro editing panel lives inside a host dialog. It builds its controls through set-up steps
 * the host queues, keeps the event array and the list box row for row, and records input through a
 * hook library. ToggleRecording installs and enables the hook, and each hooked input reaches
 * OnHookInput, where the recorder may add a row or stop at its limit. A double click on a row
 * opens a number or key editor, and the editor's finishing message writes the value back and
 * refills the list. When ShowMacro cannot read a file it keeps a snapshot in m_pUnread, so that
 * SaveMacro can merge the user's changes into a fresh read before writing.
 */
#include "MacroEditor.h"

#include <cstring>
#include <memory>

#include "Dc.h"
#include "DecimalText.h"
#include "Dialog.h"
#include "DialogSkin.h"
#include "KeyCodes.h"
#include "KeyNames.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "MacroFile.h"
#include "MacroFiles.h"
#include "Messages.h"
#include "Module.h"
#include "PageInfoDlg.h"
#include "PopupMenus.h"
#include "Rename.h"
#include "SaveFailure.h"
#include "SkinFactory.h"
#include "SkinScrollWnd.h"
#include "StringFormat.h"
#include "WarningDlg.h"

namespace {

const wchar_t kSection[] = L"MACRO";
const wchar_t kStrings[] = L"MACRO_STRING";
// Resource id of the scrollbar skin bitmap, loaded by the last list step.
const UINT kScrollSkinResource = 4026;
// Passed to the warning shown when a recording stops at the event limit.
const int kWarningMaxEvents = 6;

// The labels painted into the background: language key and rectangle.
struct tagMACRO_LABEL {
    const wchar_t* key;
    RECT rect;
};
// Rectangles are in background-bitmap pixels; the key MS appears twice because two fields are
// counted in milliseconds.
const tagMACRO_LABEL kLabels[] = {
    {L"DELAY_SETTING", {613, 189, 794, 207}},
    {L"RECORD_DELAY", {636, 212, 817, 230}},
    {L"DEFAULT_DELAY", {636, 237, 817, 255}},
    {L"MS", {763, 237, 803, 255}},
    {L"NO_DELAY", {636, 261, 817, 279}},
    {L"INSERT_EVENT", {840, 146, 1021, 164}},
    {L"KEY_STROKE", {860, 170, 1041, 188}},
    {L"MOUSE_BUTTON", {860, 194, 1041, 212}},
    {L"DELAY_TIME", {860, 218, 1041, 236}},
    {L"MS", {978, 218, 1159, 236}},
    {L"MOUSE_MOVEMENT", {860, 241, 1041, 259}},
    {L"X", {860, 262, 872, 280}},
    {L"Y", {916, 262, 928, 280}},
};

}  // namespace

CMacroEditor::CMacroEditor(CDialog& dialog, UINT menuNotification, BOOL disableHookFirst)
    : m_dialog(dialog), m_menuNotification(menuNotification), m_bDisableHookFirst(disableHookFirst) {}

CMacroEditor::~CMacroEditor() {
    // Deleting a null editor pointer does nothing, so editors that were never opened need no
    // check.
    CloseMacroMenu();
    delete m_pKeyEditor;
    delete m_pDelayEditor;
    // The scroll frame draws with the skin: the list goes first.
    m_listEvents.DestroyWindow();
    if (m_scrollSkin) DeleteObject(m_scrollSkin);
}

// Fills m_hooks from the library folder; StartKeyCapture relies on it, which is why the host
// queues this step first.
void CMacroEditor::LoadHookLibrary() { ::LoadHookLibrary(m_hooks, g_szLibraryFolder, L"Tapline"); }

void CMacroEditor::AddLabelSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout) {
    struct Label {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* captionKey;
    };
    for (const Label& label : {Label{&m_btnDelayLabel, L"BUTTON_TXDELAY", L"DELAYS"},
                               Label{&m_btnRepeatLabel, L"BUTTON_TXREPEAT", L"REPEAT"}}) {
        // The layout is captured by reference: the caller must keep it alive until these steps
        // have run.
        steps.Add([this, &layout, label] {
            MakeSkinButton(layout, *label.button, kSection, label.layoutKey, &m_dialog, FALSE, 0);
            SetButtonCaption(*label.button, kStrings, label.captionKey);
            StyleButton(*label.button, kWhite, kWhite, 16);
        });
    }
}

void CMacroEditor::AddNameBoxStep(CSetUpSteps& steps, CFont& font) {
    steps.Add([this, &font] {
        CreateLayoutEdit(m_editName, kSection, L"EDIT_MACRONAME", WS_CHILD | WS_VISIBLE, &m_dialog, MACRO_EDIT_ID);
        // The name is capped at 20 characters and starts empty; ToggleRecording refuses to start
        // while it is empty.
        m_editName.LimitText(20);
        m_editName.SetWindowText(L"");
        // Colours are COLORREF values in 0x00BBGGRR order.
        m_editName.m_textColour = 0x000000;
        m_editName.m_backgroundColour = 0xB4B4B4;
        m_editName.SetFont(&font, TRUE);
    });
}

void CMacroEditor::AddFileButtonSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout) {
    struct FileButton {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
    };
    for (const FileButton& item :
         {FileButton{&m_btnMacroMenu, L"BUTTON_MACROMENU"}, FileButton{&m_btnNewMacro, L"BUTTON_MACRONEW"},
          FileButton{&m_btnDeleteMacro, L"BUTTON_MACRODELETE"}}) {
        // Each item is copied into its step, because the braced list ends with the loop.
        steps.Add([this, &layout, item] {
            MakeSkinButton(layout, *item.button, kSection, item.layoutKey, &m_dialog, FALSE, 1);
        });
    }
}

void CMacroEditor::AddEventButtonSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout) {
    steps.Add([this, &layout] {
        MakeSkinButton(layout, m_btnRecord, kSection, L"BUTTON_RECORD", &m_dialog, FALSE, 1);
        SetButtonCaption(m_btnRecord, kStrings, L"RECORD");
    });
    steps.Add([this, &layout] {
        MakeSkinButton(layout, m_btnClear, kSection, L"BUTTON_CLEAR", &m_dialog, FALSE, 1);
        SetButtonCaption(m_btnClear, kStrings, L"CLEAR");
    });

    struct EventButton {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* captionKey;
    };
    const EventButton eventButtons[] = {
        {&m_btnUp, L"BUTTON_UP", L"UP"},
        {&m_btnDown, L"BUTTON_DOWN", L"DOWN"},
        {&m_btnTop, L"BUTTON_TOP", L"TOP"},
        {&m_btnBottom, L"BUTTON_BOTTOM", L"BOTTOM"},
        {&m_btnDeleteEvent, L"BUTTON_DELETE", L"DELETE"},
    };
    for (const EventButton& item : eventButtons) {
        // The items are copied, so it does not matter that the local array is gone when the steps
        // run.
        steps.Add([this, &layout, item] {
            MakeSkinButton(layout, *item.button, kSection, item.layoutKey, &m_dialog, TRUE, 1);
            SetButtonCaption(*item.button, kStrings, item.captionKey);
            StyleButton(*item.button, kWhite, kWhite, 15);
        });
    }
    steps.Add([this, &layout] {
        MakeSkinButton(layout, m_btnRecordDelay, kSection, L"BUTTON_RECORDDELAY", &m_dialog, TRUE, 1);
        // Unchecked at start, matching the recorder's fixed-delay flag set on the next line;
        // OnCommand flips both together afterwards.
        m_btnRecordDelay.SetChecked(FALSE);
        m_recorder.m_bFixedDelay = FALSE;

        // The record button's rectangle, in dialog client coordinates, becomes the exclusion area
        // that IsStoppingClick tests. This relies on the record step having run earlier.
        if (m_btnRecord.GetSafeHwnd()) {
            m_btnRecord.GetWindowRect(&m_rcExclusion);
            m_dialog.ScreenToClient(&m_rcExclusion);
        }
    });
}

void CMacroEditor::AddListAndRepeatBoxSteps(CSetUpSteps& steps, CFont& font) {
    steps.Add([this] {
        m_listEvents.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_HASSTRINGS | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY,
                            LayoutRect(kSection, L"MACRO_DISPLAY"), &m_dialog, MACRO_LIST_ID);
        m_listEvents.ShowWindow(SW_SHOW);
        m_listEvents.m_textColour = 0xC8C8C8;
        m_listEvents.m_selectedTextColour = 0xFFFFFF;
        m_listEvents.m_selectionColour = 0x0B01C6;
        m_listEvents.m_backgroundBrush.CreateSolidBrush(0x000000);
        m_listEvents.Invalidate();
    });
    steps.Add([this, &font] {
        // The number-only repeat box holds up to 5 digits and starts at 1. EM_SETSEL from 1 to
        // past the end leaves the caret after that single digit.
        CreateLayoutEdit(m_editRepeat, kSection, L"EDIT_REPEAT", WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_CENTER,
                         &m_dialog, MACRO_EDIT_ID);
        m_editRepeat.LimitText(5);
        m_editRepeat.SetFont(&font, TRUE);
        m_editRepeat.SetWindowText(L"1");
        m_editRepeat.SetFont(&font, TRUE);
        m_editRepeat.m_textColour = 0xFFFFFF;
        m_editRepeat.m_backgroundColour = 0x1D1B1A;
        m_editRepeat.SendMessage(EM_SETSEL, 1, 4095);
        m_editRepeat.SendMessage(EM_SCROLLCARET);
    });
    steps.Add([this] {
        m_scrollSkin = LoadBitmapW(GetResourceHandle(), MAKEINTRESOURCEW(kScrollSkinResource));
        // The skin is attached only when both the bitmap and the list exist; otherwise the list
        // keeps its plain scrollbar.
        if (m_scrollSkin && m_listEvents.GetSafeHwnd())
            AttachSkinScroll(m_listEvents.GetSafeHwnd(), m_scrollSkin, new CSkinScrollWnd());
    });
}

void CMacroEditor::LoadCaptions() {
    // The caption follows the recording state, so a language change during a recording keeps
    // showing STOP.
    SetRecordCaption(m_recorder.m_bRecording ? L"STOP" : L"RECORD");
    SetButtonCaption(m_btnClear, kStrings, L"CLEAR");
    SetButtonCaption(m_btnUp, kStrings, L"UP");
    SetButtonCaption(m_btnDown, kStrings, L"DOWN");
    SetButtonCaption(m_btnTop, kStrings, L"TOP");
    SetButtonCaption(m_btnBottom, kStrings, L"BOTTOM");
    SetButtonCaption(m_btnDeleteEvent, kStrings, L"DELETE");
    SetButtonCaption(m_btnDelayLabel, kStrings, L"DELAYS");
    SetButtonCaption(m_btnRepeatLabel, kStrings, L"REPEAT");
}

void CMacroEditor::DrawLabels(CBitmap& background) {
    // Without a loaded background there is nothing to paint into.
    if (!background.GetSafeHandle()) return;
    // The language's caption face, as the dialog's buttons take it: the
    // system's default face has no Japanese, Korean or Chinese characters.
    const std::wstring face = CaptionText(L"GLOBAL", L"FONT");
    CFont font;
    font.CreateFont(15, 0, 0, 0, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, 0x20, face.c_str());
    CClientDC windowDC(&m_dialog);
    CDC memory;
    memory.CreateCompatibleDC(&windowDC);
    // The labels are painted once into the bitmap itself, so every later WM_PAINT shows them
    // without redrawing text.
    memory.SelectObject(&background);
    memory.SelectObject(&font);
    memory.SetTextColor(0xC2C2C2);
    memory.SetBkMode(TRANSPARENT);
    for (const tagMACRO_LABEL& label : kLabels) {
        RECT rect = label.rect;
        // DrawText with flags 0 draws each label left-aligned from the top of its rectangle.
        memory.DrawText(CaptionText(kStrings, label.key).c_str(), &rect, 0);
    }
}

void CMacroEditor::ShowControls(BOOL show) {
    CWnd* const controls[] = {&m_btnMacroMenu, &m_btnNewMacro,    &m_btnDeleteMacro, &m_editName,
                              &m_listEvents,   &m_btnRecord,      &m_btnDeleteEvent, &m_btnClear,
                              &m_btnTop,       &m_btnBottom,      &m_btnUp,          &m_btnDown,
                              &m_editRepeat,   &m_btnRecordDelay, &m_btnDelayLabel,  &m_btnRepeatLabel};
    // Every editor control is toggled together, including the list and both label buttons.
    for (CWnd* control : controls) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMacroEditor::ShowMacro(const std::wstring& name) {
    // Kept on the heap rather than the stack, and filled by ReadMacroByName even when the read
    // fails.
    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO());
    const bool unread = ReadMacroByName(name, *macro) == STORE_UNREADABLE;
    // Dropped on every show, so loading a readable macro clears an earlier failure.
    m_pUnread.reset();
    if (unread) {
        m_pUnread.reset(new UnreadMacro());
        // Read right after the failed read, before any other call can overwrite the error code.
        m_pUnread->error = GetLastError();
        m_pUnread->name = name;
        // This snapshot of what was shown lets the *ChangedSinceShown checks find later edits.
        m_pUnread->shown = *macro;
        // Posted rather than shown now, so the failure message appears once the dialog can be
        // seen; TellReadFailure checks visibility.
        m_dialog.PostMessage(WM_MACRO_READ_FAILED);
    }
    // Whatever the read produced is shown even when the file could not be read.
    ShowRecord(name, *macro);
}

void CMacroEditor::ShowRecord(const std::wstring& name, const tagMACRO_INFO& macro) {
    m_events.Load(macro.Event);
    FillEventList();
    m_editRepeat.SetWindowText(FormatText(L"%d", macro.Repeat).c_str());
    m_editName.SetWindowText(name.c_str());
}

void CMacroEditor::TellReadFailure() {
    // A dialog left meanwhile has nothing to tell.
    if (!m_pUnread || m_pUnread->told || !m_dialog.IsWindowVisible()) return;
    m_pUnread->told = true;
    std::wstring path;
    MacroFilePath(path, m_pUnread->name.c_str());
    ShowReadFailure(m_dialog.GetSafeHwnd(), path, m_pUnread->error);
}

void CMacroEditor::FillEventList() {
    m_listEvents.ResetContent();
    m_events.m_nCount = 0;
    // Rows stop at the first end event or at MACRO_EVENT_COUNT. For example, events A, B, end give
    // two rows and a count of 2.
    for (int i = 0; i < MACRO_EVENT_COUNT && !IsEndEvent(m_events.m_Events[i]); ++i) {
        tagMACRO_ROW row = MacroEventRow(m_events.m_Events[i]);
        m_listEvents.AddItem(row.strText.c_str(), row.nIcon);
        ++m_events.m_nCount;  // also when the list refuses the row
    }
}

BOOL CMacroEditor::IsStoppingClick(POINT screen) const {
    // Visible stopping controls are tested in screen coordinates, and the exclusion rectangle in
    // client coordinates.
    for (CWnd* control : m_stoppingControls) {
        if (!control->IsWindowVisible()) continue;
        RECT place{};
        control->GetWindowRect(&place);
        if (PtInRect(&place, screen)) return TRUE;
    }
    POINT cursor = screen;
    m_dialog.ScreenToClient(&cursor);
    return PtInRect(&m_rcExclusion, cursor);
}

LRESULT CMacroEditor::OnHookInput(const CHookInput& input) {
    // Only mouse input can be excluded, which keeps the click that stops recording out of the
    // macro.
    const BOOL excluded = input.IsMouse() && IsStoppingClick(input.Position());
    tagMACRO_ROW row{};
    BOOL added = FALSE;
    switch (m_recorder.Record(m_events, input, GetTickCount(), excluded, &row, &added)) {
    case MACRO_RECORD_IGNORED: return 0;
    case MACRO_RECORD_LIMIT: StopAtLimit(); return 0;
    case MACRO_RECORD_TAKEN: break;
    }
    // The recorder tells through added whether it made a new row; otherwise the list stays
    // unchanged.
    if (added) m_listEvents.AddItem(row.strText.c_str(), row.nIcon);
    const int rows = m_listEvents.GetCount();
    // Moving the caret to the last row scrolls the list to the newest event.
    if (rows > 0) m_listEvents.SendMessage(LB_SETCARETINDEX, rows - 1, TRUE);
    return 1;
}

void CMacroEditor::StopAtLimit() {
    m_btnRecord.SetChecked(FALSE);
    SetRecordCaption(L"RECORD");
    // Restores the controls as a normal stop would, then disables the hook before the modal
    // warning runs.
    EnableEditControls(TRUE);
    m_hooks.EnableHook(0);
    CWarningDlg warning(&m_dialog, L"", L"", kWarningMaxEvents);
    warning.DoModal();
}

void CMacroEditor::SetRecordCaption(const wchar_t* key) { SetButtonCaption(m_btnRecord, kStrings, key); }

void CMacroEditor::ToggleRecording() {
    if (!m_recorder.m_bRecording) {
        // Timing and the limit flag are reset before any check, even when the empty-name test
        // below ends the call.
        m_recorder.m_dwLastEventTime = 0;
        m_recorder.m_bLimitReached = FALSE;
        if (m_bDisableHookFirst) m_hooks.EnableHook(0);
        // With no name typed, nothing starts and the button stays unchecked.
        if (m_editName.GetWindowText().IsEmpty()) return;
        m_recorder.Start();
        SetRecordCaption(L"STOP");
        m_btnRecord.SetChecked(TRUE);
        EnableEditControls(FALSE);
        // Redrawn at once so the list shows its recording state before the first event arrives.
        m_listEvents.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        m_listEvents.SetFocus();
        // The hook is installed against the dialog window, so hooked input arrives there as
        // WM_HOOK_INPUT.
        StartKeyCapture();
    } else {
        m_recorder.Stop();
        SetRecordCaption(L"RECORD");
        m_btnRecord.SetChecked(FALSE);
        EnableEditControls(TRUE);
        StopKeyCapture();
    }
}

void CMacroEditor::StopRecording() {
    // Does nothing when no recording runs, so callers can use it on every way out.
    if (IsRecording()) ToggleRecording();
}

void CMacroEditor::StartKeyCapture() {
    m_hooks.InstallHook(m_dialog.GetSafeHwnd());
    m_hooks.EnableHook(1);
}

void CMacroEditor::StopKeyCapture() {
    // The hook is disabled before it is removed.
    m_hooks.EnableHook(0);
    m_hooks.RemoveHook();
}

MACRO_COMMAND CMacroEditor::OnCommand(HWND control) {
    // A command without a control handle can never be one of the editor's buttons.
    if (!control) return MACRO_COMMAND_NOT_MINE;
    if (control == m_btnRecord.GetSafeHwnd()) {
        ToggleRecording();
    } else if (control == m_btnRecordDelay.GetSafeHwnd()) {
        // The mode decides, so a button that flips its own look agrees too.
        m_recorder.m_bFixedDelay = !m_recorder.m_bFixedDelay;
        m_btnRecordDelay.SetChecked(m_recorder.m_bFixedDelay);
    } else if (control == m_btnClear.GetSafeHwnd()) {
        ClearEvents();
    } else if (control == m_btnDeleteEvent.GetSafeHwnd()) {
        DeleteSelected();
    } else if (control == m_btnUp.GetSafeHwnd()) {
        MoveSelected(MACRO_MOVE_UP);
    } else if (control == m_btnDown.GetSafeHwnd()) {
        MoveSelected(MACRO_MOVE_DOWN);
    } else if (control == m_btnTop.GetSafeHwnd()) {
        MoveSelected(MACRO_MOVE_TOP);
    } else if (control == m_btnBottom.GetSafeHwnd()) {
        MoveSelected(MACRO_MOVE_BOTTOM);
    } else if (control == m_btnMacroMenu.GetSafeHwnd()) {
        ShowMacroMenu();
    } else if (control == m_btnNewMacro.GetSafeHwnd()) {
        CreateNewMacro(m_nSelectedMacro);
        // The host reloads after this result, because the selected index changed.
        return MACRO_COMMAND_NEW_MACRO;
    } else if (control == m_btnDeleteMacro.GetSafeHwnd()) {
        // MACRO_COMMAND_DELETED comes back only when DeleteSelectedMacro reports success;
        // otherwise the host does not reload.
        return DeleteSelectedMacro(m_nSelectedMacro) ? MACRO_COMMAND_DELETED : MACRO_COMMAND_DONE;
    } else {
        return MACRO_COMMAND_NOT_MINE;
    }
    return MACRO_COMMAND_DONE;
}

void CMacroEditor::ClearEvents() {
    // The array and the list are emptied together so they stay row for row.
    m_events.Clear();
    m_listEvents.ResetContent();
}

void CMacroEditor::DeleteSelected() {
    const int selection = m_listEvents.GetCurSel();
    int newSelection = -1;
    // m_events decides whether the selection can be deleted, for example with no selection at -1,
    // and which row is selected next; the list changes only when the array did.
    if (!m_events.Delete(selection, &newSelection)) return;
    m_listEvents.DeleteString(selection);
    m_listEvents.SetCurSel(newSelection);
}

void CMacroEditor::MoveSelected(MACRO_MOVE move) {
    const int selection = m_listEvents.GetCurSel();
    int target = -1;
    if (!m_events.Move(move, selection, &target)) return;
    CString text;
    // A row moves by deleting and reinserting it, carrying its text and the icon kept as item
    // data. For example, row 3 moved to the top is reinserted at 0 and selected there.
    m_listEvents.GetText(selection, text);
    const int icon = (int)m_listEvents.GetItemData(selection);
    m_listEvents.DeleteString(selection);
    m_listEvents.InsertItem(text, target, icon);
    m_listEvents.SetCurSel(target);
}

void CMacroEditor::OnRowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // For a double click, wParam is the row and lParam the click point; for a finished rename,
    // wParam is the editor that finished.
    if (message == WM_LIST_DBLCLK) EditRow((int)wParam, lParam);
    else if (message == WM_RENAME_DONE) EndRowEdit(reinterpret_cast<CRename*>(wParam));
}

void CMacroEditor::EditRow(int row, LPARAM clickPoint) {
    // A double click below the last row selects nothing: there is no event to edit.
    if (row < 0 || row >= m_events.m_nCount) return;
    RECT item{}, list{};
    m_listEvents.GetItemRect(row, &item);
    m_listEvents.GetWindowRect(&list);
    const int half = (item.right - item.left) / 2;
    const int height = item.bottom - item.top;
    const tagMACRO_EVENT& event = m_events.m_Events[row];
    // The signed x is compared with half the row width. With a row 300 wide, half is 150, so a
    // click at x 200 edits the delay on the right half and one at x 100 edits the key on the left
    // half.
    if ((short)LOWORD(clickPoint) > half) {
        // Each editor is created on first use and reused until EndRowEdit deletes it.
        if (!m_pDelayEditor) {
            m_pDelayEditor = new CRename();
            m_pDelayEditor->m_numberMode = TRUE;
            // Allows up to 6 digits, in number mode.
            m_pDelayEditor->m_textLimit = 6;
            m_pDelayEditor->Create(&m_dialog);
        }
        m_pDelayEditor->MoveWindow(list.left + item.left + half, list.top + item.top, half, height, TRUE);
        m_pDelayEditor->SetText(FormatText(L"%d", EventValue(event)).c_str(), 0);
        m_pDelayEditor->BeginEdit();
        m_pDelayEditor->ShowWindow(SW_SHOW);
    } else {
        if (!m_pKeyEditor) {
            m_pKeyEditor = new CRename();
            m_pKeyEditor->m_numberMode = FALSE;
            m_pKeyEditor->m_textLimit = 1;
            m_pKeyEditor->Create(&m_dialog);
        }
        m_pKeyEditor->MoveWindow(list.left + item.left, list.top + item.top, half, height, TRUE);
        // The key editor works on the event's key code, and EndRowEdit writes that code back.
        m_pKeyEditor->m_keyCode = event.map;
        m_pKeyEditor->SetText(GetKeyName(KeyCodeToVirtualKey(event.map)).c_str(), 0);
        m_pKeyEditor->BeginEdit();
        m_pKeyEditor->ShowWindow(SW_SHOW);
    }
    m_nEditedRow = row;  // the list reports its selection, the double-clicked row
}

void CMacroEditor::EndRowEdit(CRename* editor) {
    if (!editor) return;
    // Checked again because events can be cleared or deleted while an editor is open.
    const bool rowValid = m_nEditedRow >= 0 && m_nEditedRow < m_events.m_nCount;
    if (editor == m_pDelayEditor) {
        // The typed delay is written only to a row that is still valid, and the list is refilled
        // from the array either way.
        if (rowValid) m_events.SetDelay(m_nEditedRow, ReadDecimal(m_pDelayEditor->GetText(), DECIMAL_TYPED_VALUE));
        FillEventList();
        // Deleted once finished, so the next double click creates a fresh editor.
        delete m_pDelayEditor;
        m_pDelayEditor = nullptr;
    } else if (editor == m_pKeyEditor) {
        if (rowValid) m_events.SetKey(m_nEditedRow, (BYTE)m_pKeyEditor->m_keyCode);
        FillEventList();
        delete m_pKeyEditor;
        m_pKeyEditor = nullptr;
    }
}

// The host uses this result to decide whether a command only closed the menu.
BOOL CMacroEditor::CloseMacroMenu() { return CloseMenu(m_pMacroMenu); }

void CMacroEditor::ShowMacroMenu() {
    CloseMacroMenu();
    std::vector<tagMENU_ROW> rows;
    // Each row carries its index into g_lstMacroNames; the menu opens against the name box.
    for (size_t i = 0; i < g_lstMacroNames.size(); ++i) rows.push_back({g_lstMacroNames[i], (int)i});
    m_pMacroMenu =
        OpenFieldMenu(m_dialog, m_editName, rows, L"Menu_normal.jpg", L"Menu_over.jpg", 6, m_menuNotification);
}

void CMacroEditor::OnMenuPick(LPARAM lParam) {
    CloseMacroMenu();
    // The picked index comes from the high word of lParam; for example, 0x00030000 selects macro
    // 3.
    m_nSelectedMacro = (int)((DWORD)lParam >> 16);
}

void CMacroEditor::ValidateRepeatCount() {
    const int value = ReadDecimal(m_editRepeat.GetWindowText(), DECIMAL_TYPED_VALUE);
    std::wstring text;
    // Out-of-range counts are clamped: above MACRO_REPEAT_MAX to that maximum, and below 1, such
    // as 0, to 1. A count already in range is left as typed.
    if (value > MACRO_REPEAT_MAX) text = FormatText(L"%d", MACRO_REPEAT_MAX);
    else if (value < 1) text = L"1";
    else return;
    m_editRepeat.SetWindowText(text.c_str());
    // The caret goes after the replaced text so typing continues at the end.
    m_editRepeat.SendMessage(EM_SETSEL, text.size(), text.size());
    m_editRepeat.SendMessage(EM_SCROLLCARET);
}

void CMacroEditor::OnKeyMessage(const MSG* msg) {
    // SetTimer with the same id replaces the pending timer, so the check runs only after the keys
    // pause.
    if (msg->message == WM_KEYUP) m_dialog.SetTimer(MACRO_REPEAT_CHECK_TIMER, MACRO_REPEAT_CHECK_DELAY);
}

void CMacroEditor::OnTimer(UINT_PTR id) {
    if (id != MACRO_REPEAT_CHECK_TIMER) return;
    // Killed first so the check runs once for each pause.
    m_dialog.KillTimer(MACRO_REPEAT_CHECK_TIMER);
    ValidateRepeatCount();
}

void CMacroEditor::EnableEditControls(BOOL enable) {
    CWnd* const controls[] = {&m_btnUp,    &m_btnDown,        &m_btnTop,   &m_btnBottom, &m_btnDeleteEvent,
                              &m_btnClear, &m_btnRecordDelay, &m_editName, &m_editRepeat};
    // The record button, the list and the macro file buttons are not in this list, so they stay
    // usable during a recording.
    for (CWnd* control : controls) control->EnableWindow(enable);
    for (CWnd* control : m_ownEditControls) control->EnableWindow(enable);
    // WM_PAGE_ENABLE carries the enable flag to the notify window, when one is set.
    if (m_notifyWindow) ::PostMessageW(m_notifyWindow, WM_PAGE_ENABLE, enable, 0);
}

bool CMacroEditor::EventsChangedSinceShown() const {
    // Compares the whole array byte for byte, including the slots after the end event.
    return memcmp(m_events.m_Events, m_pUnread->shown.Event, sizeof(m_events.m_Events)) != 0;
}

bool CMacroEditor::RepeatChangedSinceShown() const {
    const std::wstring shown = FormatText(L"%d", m_pUnread->shown.Repeat);
    // Both sides go through HeldRepeatCount, so they are compared as counts rather than as text.
    return HeldRepeatCount(m_editRepeat.GetWindowText()) != HeldRepeatCount(shown.c_str());
}

bool CMacroEditor::NameChangedSinceShown() const {
    const CString typed = m_editName.GetWindowText();
    // An empty name box never counts as a change.
    return !typed.IsEmpty() && m_pUnread->name != (const wchar_t*)typed;
}

bool CMacroEditor::TakeUnreadMacroFile() {
    std::unique_ptr<tagMACRO_INFO> file(new tagMACRO_INFO());
    // The file is read again; if it still cannot be read, the user is told and the save stops.
    if (ReadMacroByName(m_pUnread->name, *file) == STORE_UNREADABLE) {
        const DWORD error = GetLastError();
        std::wstring path;
        MacroFilePath(path, m_pUnread->name.c_str());
        ShowReadFailure(m_dialog.GetSafeHwnd(), path, error);
        return false;
    }
    // The dialog shows what will be saved: the file, with what the user changed.
    if (EventsChangedSinceShown()) memcpy(file->Event, m_events.m_Events, sizeof(file->Event));
    if (RepeatChangedSinceShown()) file->Repeat = HeldRepeatCount(m_editRepeat.GetWindowText());
    const CString typed = m_editName.GetWindowText();
    m_pUnread.reset();
    // Shows exactly what will be saved, keeping the name as typed.
    m_events.Load(file->Event);
    FillEventList();
    m_editRepeat.SetWindowText(FormatText(L"%d", file->Repeat).c_str());
    m_editName.SetWindowText(typed);
    return true;
}

std::wstring CMacroEditor::SaveMacro() {
    if (m_pUnread) {
        // Nothing the user changed: the file the macro could not be read from stays as it is.
        if (!EventsChangedSinceShown() && !RepeatChangedSinceShown() && !NameChangedSinceShown())
            return m_pUnread->name;
        if (!TakeUnreadMacroFile()) return std::wstring();
    }
    // Keys that named the old file would play another macro: they follow the rename.
    const MacroKeysFollow keysFollow = [](const std::wstring& oldName, const std::wstring& newName) {
        // Without a page-info dialog there are no keys to follow, and the rename goes ahead.
        return g_pPageInfoDlg ? g_pPageInfoDlg->FollowMacroRename(oldName, newName) : TRUE;
    };
    std::wstring name;
    MacroSaveFailure failure;
    if (!SaveEditedMacro(m_nSelectedMacro, m_editName.GetWindowText(), m_editRepeat.GetWindowText(), m_events.m_Events,
                         &name, &failure, keysFollow)) {
        // Nothing was written: the user learns why and keeps the events to save under another name.
        ShowMacroSaveFailure(m_dialog.GetSafeHwnd(), failure.macro, failure.path, failure.error);
        // An empty result tells the host the save failed, so the dialog stays open.
        return std::wstring();
    }
    return name;
}
