// The macro editor that the key assignment dialog (in its macro mode) and the
// macro dialog both carry: its controls, the recorder fed by the hook
// library, the row editors, the macro menu and the macro-file buttons. The
// dialog creates the controls in its skin set-up and passes its commands,
// hook reports and row messages here.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "BitmapBtn.h"
#include "ClrEdit.h"
#include "ListBoxEx.h"
#include "MacroEvents.h"
#include "HookLibrary.h"
#include "SetUpSteps.h"

class CBtnMenu;
class CDialog;
class CRename;
struct tagSKIN_LAYOUT;

// Timer of the repeat-count check, restarted by every key release in the dialog.
const UINT_PTR MACRO_REPEAT_CHECK_TIMER = 10001;
const UINT MACRO_REPEAT_CHECK_DELAY = 500;

// The dialog to itself: the macro it shows could not be read; told once the
// dialog runs.
const UINT WM_MACRO_READ_FAILED = WM_APP + 1;

// Control ids of the boxes and the list.
const UINT MACRO_EDIT_ID = 0x5002;
const UINT MACRO_LIST_ID = 0x1012;

// What a command did, for the dialog to follow up.
enum MACRO_COMMAND {
    MACRO_COMMAND_NOT_MINE,     // from a control the editor does not own
    MACRO_COMMAND_DONE,         // handled; the base handling runs next
    MACRO_COMMAND_MENU_CLOSED,  // only closed the open macro menu: return 0
    MACRO_COMMAND_NEW_MACRO,    // a new macro file is selected: show it
    MACRO_COMMAND_DELETED,      // a macro file was deleted, another selected: show it
};

class CMacroEditor {
public:
    // menuNotification: the message the macro menu posts on a pick;
    // disableHookFirst: the record start first stops the hook's reporting.
    CMacroEditor(CDialog& dialog, UINT menuNotification, BOOL disableHookFirst);
    ~CMacroEditor();
    CMacroEditor(const CMacroEditor&) = delete;
    CMacroEditor& operator=(const CMacroEditor&) = delete;

    // The skin set-up, as steps of the dialog's own, in its order. The layout
    // is read as each step runs: it and its images live until the last has.
    void AddLabelSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout);
    void AddNameBoxStep(CSetUpSteps& steps, CFont& font);
    void AddFileButtonSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout);
    // The record, clear, event and record-delay buttons.
    void AddEventButtonSteps(CSetUpSteps& steps, const tagSKIN_LAYOUT& layout);
    void AddListAndRepeatBoxSteps(CSetUpSteps& steps, CFont& font);
    // The editor's fixed captions again (after a language change).
    void LoadCaptions();
    // Paints the fixed labels into the dialog's background bitmap, once.
    void DrawLabels(CBitmap& background);
    // Tapline beside the library; a missing file or function is skipped at every call.
    void LoadHookLibrary();

    // The dialog's own controls that a recording disables too (OK, CANCEL, exit).
    void SetOwnEditControls(const std::vector<CWnd*>& controls) { m_ownEditControls = controls; }
    // The dialog's own controls whose click ends a recording (besides the
    // record button): like the record button's, their clicks are not recorded.
    void SetStoppingControls(const std::vector<CWnd*>& controls) { m_stoppingControls = controls; }
    // The page window that gets WM_PAGE_ENABLE.
    void SetNotifyWindow(HWND window) { m_notifyWindow = window; }
    // Shows or hides every macro control (the key assignment dialog's modes).
    void ShowControls(BOOL show);

    // The selected macro's events and repeat count into the editor, with the
    // name. A macro file that cannot be read shows as an empty macro, and the
    // user is told (WM_MACRO_READ_FAILED); nothing is written over it but what
    // the user changes.
    void ShowMacro(const std::wstring& name);
    // WM_MACRO_READ_FAILED: tells the user, once, of the macro that could not be read.
    void TellReadFailure();
    void FillEventList();

    BOOL IsRecording() const { return m_recorder.m_bRecording; }
    // Ends a running recording as its STOP button does.
    void StopRecording();
    // The dialog's own use of the hook library while no recording runs: the
    // next keys are reported to the dialog, or no more.
    void StartKeyCapture();
    void StopKeyCapture();
    // The index of the selected macro among the macro names.
    int SelectedMacro() const { return m_nSelectedMacro; }
    void SelectMacro(int index) { m_nSelectedMacro = index; }

    LRESULT OnHookInput(const CHookInput& input);
    MACRO_COMMAND OnCommand(HWND control);
    // WM_LIST_DBLCLK and WM_RENAME_DONE; other messages are left alone.
    void OnRowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Destroys and deletes the open macro menu; FALSE when none was open.
    BOOL CloseMacroMenu();
    void ShowMacroMenu();
    // A pick from the macro menu: closes it and selects the picked macro.
    void OnMenuPick(LPARAM lParam);
    void ValidateRepeatCount();
    // A key message on its way to the dialog: every key release restarts the
    // repeat-count check.
    void OnKeyMessage(const MSG* msg);
    // WM_TIMER: the repeat-count check runs once.
    void OnTimer(UINT_PTR id);
    void EnableEditControls(BOOL enable);
    // OK: saves the edited macro under the name box's text (the selected
    // macro's own name when it is empty). The name saved under; empty when
    // nothing could be written, after a message box owned by the dialog has
    // told the user why. A macro shown while its file could not be read is
    // written only when the user changed it, and then only what they changed
    // goes over what the file holds, read now; unchanged, its name returns
    // and nothing is written.
    std::wstring SaveMacro();

    // What the editor shows, for the dialogs and their tests.
    CMacroEvents Events() const { return m_events; }
    BOOL IsMacroMenuOpen() const { return m_pMacroMenu != nullptr; }
    // The open in-place editor of a row's delay or key; null when none is open.
    CRename* DelayEditor() const { return m_pDelayEditor; }
    CRename* KeyEditor() const { return m_pKeyEditor; }
    const CClrEdit& NameBox() const { return m_editName; }
    const CClrEdit& RepeatBox() const { return m_editRepeat; }
    const CListBoxEx& EventList() const { return m_listEvents; }
    const CBitmapBtn& MacroMenuButton() const { return m_btnMacroMenu; }
    const CBitmapBtn& NewMacroButton() const { return m_btnNewMacro; }
    const CBitmapBtn& DeleteMacroButton() const { return m_btnDeleteMacro; }
    const CBitmapBtn& RecordButton() const { return m_btnRecord; }
    const CBitmapBtn& ClearButton() const { return m_btnClear; }
    const CBitmapBtn& UpButton() const { return m_btnUp; }
    const CBitmapBtn& TopButton() const { return m_btnTop; }
    const CBitmapBtn& BottomButton() const { return m_btnBottom; }
    const CBitmapBtn& DeleteEventButton() const { return m_btnDeleteEvent; }

private:
    void ToggleRecording();
    void StopAtLimit();
    void MoveSelected(MACRO_MOVE move);
    void DeleteSelected();
    void ClearEvents();
    void EditRow(int row, LPARAM clickPoint);
    void EndRowEdit(CRename* editor);
    void SetRecordCaption(const wchar_t* key);
    void ShowRecord(const std::wstring& name, const tagMACRO_INFO& macro);
    // What the user changed of the macro shown while its file could not be read.
    bool EventsChangedSinceShown() const;
    bool RepeatChangedSinceShown() const;
    bool NameChangedSinceShown() const;
    // Reads the unread macro's file again and shows it, keeping what the user
    // changed; false, once the user has been told, when it still cannot be read.
    bool TakeUnreadMacroFile();
    // A click here is no part of a recording: it ends it.
    BOOL IsStoppingClick(POINT screen) const;

    // Controls.
    CClrEdit m_editName, m_editRepeat;
    CListBoxEx m_listEvents;
    CBitmapBtn m_btnMacroMenu, m_btnNewMacro, m_btnDeleteMacro, m_btnRecord, m_btnClear;
    CBitmapBtn m_btnUp, m_btnDown, m_btnTop, m_btnBottom, m_btnDeleteEvent, m_btnRecordDelay;
    CBitmapBtn m_btnDelayLabel, m_btnRepeatLabel;

    // State.
    CMacroEvents m_events;
    CMacroRecorder m_recorder;
    // The macro shown while its file could not be read; null once it has been.
    struct UnreadMacro {
        std::wstring name;
        DWORD error = 0;
        bool told = false;
        tagMACRO_INFO shown{};
    };
    std::unique_ptr<UnreadMacro> m_pUnread;
    int m_nSelectedMacro = 0;
    CBtnMenu* m_pMacroMenu = nullptr;
    CRename* m_pKeyEditor = nullptr;
    CRename* m_pDelayEditor = nullptr;
    int m_nEditedRow = -1;
    tagHOOK_LIBRARY m_hooks;
    // Clicks here (dialog client coordinates) are not recorded: the record
    // button, whose click ends the recording.
    RECT m_rcExclusion = {0, 0, 0, 0};

    CDialog& m_dialog;
    UINT m_menuNotification;
    BOOL m_bDisableHookFirst;
    HWND m_notifyWindow = nullptr;
    std::vector<CWnd*> m_ownEditControls;
    std::vector<CWnd*> m_stoppingControls;
    HBITMAP m_scrollSkin = nullptr;
};
