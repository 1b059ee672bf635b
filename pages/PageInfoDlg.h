// The settings page: the one window of the library the user sees inside the
// host's frame. It shows the keyboard picture (one button per key slot), the
// four profile buttons and the command buttons, and owns the sub-dialogs.
#pragma once
#include <memory>

#include "BitmapBtn.h"
#include "ButtonVariants.h"
#include "Dialog.h"
#include "GdiObjects.h"
#include "GdiPlusFlat.h"
#include "KeyAssignmentDlg.h"
#include "LightingDlg.h"
#include "MacroDlg.h"
#include "ConfigFile.h"
#include "PageWork.h"
#include "PageWorkPeers.h"
#include "ProfileRecords.h"
#include "SkinFactory.h"

class CBtnMenu;

// The command buttons of the page, in the order they are declared.
enum PageCommand {
    CMD_MIN,
    CMD_CLOSE,
    CMD_SETTING,
    CMD_OK,
    CMD_CANCEL,
    CMD_APPLY,
    CMD_MACRO,
    CMD_LAUNCH,
    CMD_RESET,
    CMD_BACKLIGHT,
    CMD_IMPORT,
    CMD_EXPORT,
    PAGE_COMMAND_COUNT
};

class CPageInfoDlg : public CDialog, private IPageWorkView {
public:
    CPageInfoDlg();
    ~CPageInfoDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Keeps the host's previous and next device keys; refreshes the key looks
    // when the window exists.
    void StoreDevices(const wchar_t* previous, const wchar_t* next);

    // Creates every control from the skin, language and layout documents.
    void BuildSkin();
    // Re-reads the captions that follow the language.
    void SetCaptions();
    // The PC-mode lock of the key buttons.
    void EnableKeyButtons(BOOL enable);
    // Key looks from the key records, the lighting dialog, the strip repaint.
    void RefreshKeyStates();

    // Writes config.ini and the profile file, then asks Linkward to upload.
    // FALSE, once the user has been told, when either could not be written or
    // the profile could not be read: nothing is sent and the edits stay
    // unsaved. The saved work is marked as not yet on the keyboard until
    // Linkward has sent it (CPageWork).
    BOOL ApplySettings(int resetFlag);
    // Offers to save when the keys differ from the saved profile file or an
    // import is not saved yet; otherwise, when offerNotSent, to send work saved
    // and not yet on the keyboard. FALSE when the user chose to save or send
    // and that failed.
    BOOL AskSaveChanges(bool offerNotSent = true);
    // Loads a slot's profile file and shows it. A file that cannot be read
    // leaves the slot's reset record shown; the user is told, and nothing is
    // saved or sent for it until it has been read.
    void SwitchProfile(int slot);
    // FALSE, once the user has been told, when the new name could not be
    // recorded: the old name keeps working.
    BOOL RenameProfile(const wchar_t* newName);

    // Keys that named a renamed macro file name the new one, in every
    // profile's file and in the live and saved records. FALSE, once the user
    // has been told, when a profile file could not be rewritten.
    BOOL FollowMacroRename(const std::wstring& oldName, const std::wstring& newName);

    // The live settings and the reference copy they are compared with.
    const tagSETTING_INFO& Settings() const { return m_Settings; }
    const tagSETTING_INFO& SavedSettings() const { return m_SavedSettings; }
    // Both become these settings, as after reading them from the files.
    void UseSettings(const tagSETTING_INFO& settings) { m_Settings = m_SavedSettings = settings; }

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnNcLButtonDown(WPARAM, LPARAM);
    LRESULT OnProfileSelected(WPARAM, LPARAM);
    LRESULT OnDeviceToggleChanged(WPARAM, LPARAM);
    LRESULT OnLightingUpload(WPARAM, LPARAM);
    LRESULT OnKeyAssigned(WPARAM, LPARAM);
    LRESULT OnPageEnable(WPARAM, LPARAM);
    LRESULT OnUserActionEnded(WPARAM, LPARAM);
    LRESULT OnProfileReadFailed(WPARAM, LPARAM);
    LRESULT OnLightEffectChanged(WPARAM slot, LPARAM effect);
    LRESULT OnLightDirectionChanged(WPARAM slot, LPARAM direction);
    LRESULT OnLightBrightnessChanged(WPARAM slot, LPARAM brightness);
    LRESULT OnRequestAnswered(WPARAM number, LPARAM how);
    LRESULT OnLinkwardStarted(WPARAM, LPARAM slot);
    LRESULT OnSlotUnrecorded(WPARAM error, LPARAM);
    LRESULT OnKeyboardChangeNotKept(WPARAM slot, LPARAM error);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

private:
    // While it lives the user is in the middle of something on the page (a
    // command, its question or file dialog): a profile the keyboard chooses
    // meanwhile is followed when the last one ends.
    class UserAction {
    public:
        // followWhenEnded: the last one to end lets the page follow the keyboard.
        explicit UserAction(CPageInfoDlg& page, bool followWhenEnded = true);
        ~UserAction();
        UserAction(const UserAction&) = delete;
        UserAction& operator=(const UserAction&) = delete;

    private:
        CPageInfoDlg& m_page;
        bool m_bFollowWhenEnded;
    };

    // A sub-dialog or the lighting dialog is open, or a UserAction lives.
    // A lighting value the keyboard changed and Linkward saved: it is the
    // current slot's stored value, not an edit of the user's.
    void TakeKeyboardLighting(WPARAM slot, BYTE tagLIGHT_SETTING::*field, LPARAM value, BYTE highest);
    // What the page's work (CPageWork) has it show and ask.
    int ShownSlot() const override { return m_Settings.Profile; }
    bool IsUserBusy() const override;
    bool CanShowOtherSlots() const override { return !m_bConfigUnread; }
    bool LeaveShownProfile() override;
    void ShowSlot(int slot) override { SwitchProfile(slot); }
    void TellNotSent(int slot, const NotSentNews& news) override;
    bool CouldGetPast(int slot, const NotSentNews& news) override;
    bool AskSendAgain(int slot) override;
    void TellUnrecorded(DWORD error) override;
    void CloseFrame() override;
    void WantTicks(bool want) override;
    // The file news of a file that could not be read names.
    std::wstring FileAtFault(int slot, const NotSentNews& news) const;
    void UpdateWorkTimer();
    // slot: the profile whose changes or file these were, named in the
    // message; -1 when the file was not one profile's.
    void TellSaveFailure(const std::wstring& path, DWORD error, int slot = -1);
    void TellReadFailure(const std::wstring& path, DWORD error, int slot = -1);
    // The slot's profile as the page names it.
    std::wstring ShownName(int slot) const;
    // The file the page could not read: config.ini, else the current profile.
    void TellUnread();
    // config.ini, read again when it could not be read when the page began.
    // FALSE when it still cannot be read (the user told when tellFailure), and
    // when it could be read now: the settings it holds are then shown in
    // place of the defaults, and the action that asked goes no further.
    BOOL EnsureConfigRead(bool tellFailure, RecordsLook look = LOOK_AS_USUAL);
    // The current profile's file (and config.ini first), read again when it
    // could not be read when it was shown; what the user changed meanwhile is
    // kept over it. FALSE (the user told when tellFailure) when it still
    // cannot be read.
    BOOL EnsureCurrentProfileRead(bool tellFailure = true);

    // An import shown is saved, or given up.
    void ForgetImport();

    // config.ini's language, the slot marked with the work as not yet on the
    // keyboard, then the current slot's profile file: the page's keys and
    // colours, and the lighting values the user changed (all of them after a
    // reset or an import) over what it holds; the page then shows what the
    // file holds. FALSE, once the user has been told and with config.ini as
    // it was, when any of them could not be written.
    BOOL SaveCurrentProfile(PageRequestKind kind, bool reset, CPageWork::SaveTicket& ticket);
    // Each lighting value the user left as shown takes the one the file holds.
    static void KeepLightingNotEdited(const tagLIGHT_SETTING& shown, const tagLIGHT_SETTING& held,
                                      tagLIGHT_SETTING& edited);
    // The record just saved, as the page's live and saved record, its looks refreshed.
    void ShowSavedProfile(tagPROFILE_DATA& saved);
    // The macro file the slot's key plays, as Linkward finds it.
    std::wstring MacroPlayedBy(int slot, int keySlot) const;

    void LoadLanguage();
    void SetPageShape(CSkinPicture& mask);
    void CreatePageButtons(const tagSKIN_LAYOUT& layout);
    void CreateKeyButtons(const tagSKIN_LAYOUT& pageLayout, const std::wstring& stateFolder,
                          const SkinPictureRef& disabledPicture, const SkinPictureRef& setPicture);
    static std::wstring ProfileCaption(int slot);

    // The sub-dialogs are made once: a few steps at a time while the page is
    // idle after its first paint, or what is still missing of one at once
    // when it is first needed. In this order:
    enum SubDialog { SUB_LIGHTING, SUB_KEY_ASSIGNMENT, SUB_MACRO, SUB_DIALOG_COUNT };
    CSteppedDialog& SubDialogWindow(int which);
    // On a thread: the pictures the set-ups not started yet will load.
    void DecodeSubDialogPicturesAhead();
    void EnsureSubDialog(int which);
    void EnsureSubDialogs();
    bool AreSubDialogsMade() const;
    // One idle turn's share of the set-ups.
    void ContinueSubDialogs();
    // Creates the window; its set-up waits for its turns.
    void StartSubDialog(int which);
    // Once its set-up has run: moved into place.
    void EndSubDialogSetUp(int which);
    void DrawPageText(CDC& dc);
    void PostToFrameDrag(LPARAM point);
    void CloseOpenMenus();
    void CloseSettingsMenu();
    void UpdateKeyLook(int slot);
    void ShowKeyButtons(BOOL show);
    void CheckProfileButton(int slot);
    void OnProfileButton(int slot);
    void OpenKeyAssignment(int slot);
    void OpenMacroDialog();
    void ToggleLighting();
    void ShowLightingDialog(BOOL show);
    void ReloadLightingDialog();
    void CloseEffectMenu();
    void TakeTypedLightingColour();
    void ReloadSubDialogCaptions();
    void ResetProfile();
    void PlaceBesidePage(CWnd& dialog);
    void DisableLaunch();
    void EnableRecordingLockedButtons(BOOL enable);

    // Settings menu, import, export, language.
    void ShowSettingsMenu();
    void OnSettingsMenu(int itemCode);
    void ImportProfile();
    void ExportProfile();
    void ReloadLanguage();

    tagSETTING_INFO m_Settings;
    tagSETTING_INFO m_SavedSettings;

    int m_nSelectedKey = -1;
    int m_nUserActions = 0;
    // The page's work with Linkward: its requests, Linkward's word, the marks.
    CLinkwardWindowLink m_linkwardLink;
    CConfigWorkRecords m_workRecords;
    CPageWork m_work;
    // The work's ticks, and config.ini looked at again while it cannot be read.
    static const UINT_PTR kWorkTimer = 0x53;
    static const UINT kWorkTickMs = 500;
    bool m_bWorkTicks = false;
    bool m_bWorkTimerSet = false;
    bool m_bImported = false;  // an import shown and not saved yet
    // Imported while the current slot's file could not be read: goes over it once read.
    std::unique_ptr<tagPROFILE_IMPORT> m_pUnreadImport;
    // config.ini could not be read when the page began: it shows the defaults.
    bool m_bConfigUnread = false;
    DWORD m_dwConfigError = 0;
    // The current slot's file could not be read: the page shows its reset record.
    bool m_bProfileUnread = false;
    bool m_bReadFailureTold = false;
    DWORD m_dwReadError = 0;
    std::wstring m_strPrevDevice;
    std::wstring m_strNextDevice;
    CBtnMenu* m_pSettingMenu = nullptr;

    SkinPictureRef m_pagePicture;       // MAIN_NORMAL: the buttons' normal looks
    GpBitmap* m_pBackground = nullptr;  // MAIN_NORMAL from the Skins folder, painted
    CBitmapBtn m_btnCommand[PAGE_COMMAND_COUNT];
    CBitmapBtn m_btnProfile[PROFILE_SLOT_COUNT];  // index = slot, 0 = PC mode
    CBitmapBtnEx m_btnKey[PROFILE_KEY_COUNT];     // index = key slot
    CBitmapBtn m_lblKeyText;
    CBitmapBtn m_lblFuncText;

    CLightingDlg m_dlgLighting;
    CKeyAssignmentDlg m_dlgKeyAssignment;
    CMacroDlg m_dlgMacro;
    bool m_bSubDialogStarted[SUB_DIALOG_COUNT] = {};
    bool m_bSubDialogMade[SUB_DIALOG_COUNT] = {};
    bool m_bSubDialogTimerSet = false;
    bool m_bPageIdleSeen = false;
    bool m_bInSubDialogTurn = false;

    RECT m_rcProfileIcon = {};
};

// Hands the device keys to the page of g_pPageInfoDlg.
void SetPrevNextDevice(const wchar_t* previous, const wchar_t* next);

// The language document of a language code, relative to the library folder.
const wchar_t* LanguageFileName(int languageCode);
