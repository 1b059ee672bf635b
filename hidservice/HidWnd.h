// Linkward's hidden service window "Orvek RT-P52 Keyboard_Hid": every request
// from the settings page, every notice of the HID link and every timer lands
// here and runs to its end on the one UI thread.
#pragma once
#include <windows.h>

#include <string>

#include "LinkedPrograms.h"
#include "ProfileRecords.h"
#include "RequestOrder.h"
#include "StoreRead.h"
#include "USBDriver.h"
#include "Wnd.h"

class CProgressDlg;

// The hidden window's timers.
const UINT_PTR TIMER_AUTO_SWITCH_PROFILE = 4097;  // every 2000 ms while a keyboard is attached
const UINT_PTR TIMER_LAUNCH_LIMIT = 1673;         // once, 500 ms after a launch-program key
const UINT_PTR TIMER_RETRY_SAVES = 4099;          // every 250 ms while something waits to be saved

class CHidWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CHidWnd();
    ~CHidWnd() override;

    // The hidden popup window, 1 x 1 at (1, 1), no parent.
    BOOL CreateServiceWindow();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Start-up and settings.
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM timerId, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    // config.ini's settings, once it can be read: at start-up, or on the
    // retry timer while it could not be read then. Until then nothing is
    // saved or sent.
    void StartWithSettings();
    // The first-run files; the step is marked done only once all are there,
    // so that one that failed is tried again at the next start.
    void RunFirstRunStep();
    // config.ini's settings and the program lists; the current slot as
    // config.ini records it only when takeSlot. FALSE, with the settings as
    // they were, when config.ini is there but could not be read.
    BOOL ReadSettings(bool takeSlot);
    // WM_SETTINGS_RELOAD: everything from disk, config.ini's slot included.
    BOOL LoadAllSettings();
    // A slot chosen on the keyboard, by the foreground program or by a mode
    // key; loads the current profile (forced: also when it stays current).
    // FALSE as LoadCurrentProfile.
    BOOL SelectProfile(int slot, BOOL forced);
    // The current slot's file into the current data, after a reset; a file that
    // cannot be read is tried again for a moment, a slot without a file loads
    // as the reset record at once. FALSE when the file still cannot be read:
    // the data is then the reset record, which nothing may write or send.
    BOOL LoadCurrentProfile();
    // A slot's file as LoadCurrentProfile reads it, into data.
    StoreReadResult LoadSlotProfile(int slot, tagPROFILE_DATA& data) const;
    // The page the message was posted to; null when there is none.
    HWND PostToSettingsPage(UINT message, WPARAM wParam, LPARAM lParam);
    std::wstring ProfileName(int slot) const;
    std::wstring CurrentProfileName() const { return ProfileName(m_settings.Profile); }
    // config.ini's profile descriptors as they are on disk now, before acting
    // on a keyboard or foreground event or an upload. FALSE, with the names
    // Linkward knows, when config.ini could not be read.
    BOOL RefreshFromDisk();
    // A slot chosen on the keyboard or by the foreground program.
    void SwitchToSlot(int slot);
    // The current slot is one chosen here: recorded in config.ini and told to the page.
    void TakeKeyboardChoice(int slot);
    // config.ini names the current slot. When it cannot be written it is
    // tried again on the retry timer, and the page told once.
    void RecordCurrentSlot();

    // The one order (RequestOrder.h): each notice to the page gets the next number.
    WORD NextNotice();
    // The current slot, to the page: a choice it has not heard of.
    void TellChoice();
    // The page made the request before it had heard of the latest choice
    // made here: that choice came after it.
    bool MadeBeforeLatestChoice(const PageRequestTag& tag) const;
    void TellUploadEnded(const PageRequestTag& tag, bool sent);

    // Retrying what could not be saved yet: the settings at start-up, the
    // current slot in config.ini, the keyboard's lighting values.
    void ArmRetry();
    void RetryPending();
    bool AnythingPending() const;

    // Requests of the settings page and the plug notices.
    LRESULT OnUploadProgressShow(WPARAM wParam, LPARAM lParam);
    LRESULT OnProfileUpload(WPARAM wParam, LPARAM lParam);
    LRESULT OnLightingUpload(WPARAM slot, LPARAM tag);
    LRESULT OnProfileSelected(WPARAM slot, LPARAM tag);
    LRESULT OnSettingsReload(WPARAM wParam, LPARAM lParam);
    LRESULT OnDevicePlugChanged(WPARAM wParam, LPARAM state);
    // Whether every report reached the keyboard.
    bool UploadProfile(const ProfileUploadRequest& request);
    bool UploadSlotLighting(int slot, const PageRequestTag& tag);
    // An upload is sent for the slot it was made for, from files read now,
    // with the keyboard's values its maker had not heard of. FALSE when the
    // keyboard is on another profile or something could not be read: nothing
    // may then be sent.
    bool PrepareUpload(int slot, const PageRequestTag& tag);
    void UploadKeyMapAndMacros(const tagPROFILE_DATA& data);
    void UploadLighting(const tagPROFILE_DATA& data, BYTE slot, int progressBeforeLighting);
    BOOL NotifyFramePlug(int state);
    void EndUpload();

    // The loading bar.
    void ShowLoadingBar();
    void SetProgress(int position);
    void CloseLoadingBar();

    // The keyboard's own events.
    LRESULT OnDeviceEvent(WPARAM wParam, LPARAM lParam);
    // A lighting value the keyboard reported: saved into the current slot's
    // file, told to the page once saved.
    void TakeKeyboardLighting(int field, BYTE value);
    // The keyboard's lighting values of one slot and field: kept until the
    // slot's file holds them, and over every upload whose maker had not heard
    // of them.
    struct KeyboardValue {
        bool reported = false;
        BYTE value = 0;
        bool saved = false;
        WORD told = 0;  // the notice that told the page, 0 when none did
        HWND toldPage = nullptr;
    };
    static const int KEYBOARD_LIGHTING_FIELDS = 3;
    // Saves the slot's unsaved values into its file and tells the page of
    // them. False when they could not be saved yet.
    bool SaveKeyboardLighting(int slot);
    // Puts over the lighting the slot's values the request's maker had not
    // heard of; the others give way to the page's. TRUE when it changed any.
    bool KeepKeyboardLighting(int slot, const PageRequestTag& tag, tagLIGHT_SETTING& lighting);
    // KeepKeyboardLighting over data, and into the slot's file when it changed.
    void KeepKeyboardLightingInFile(int slot, const PageRequestTag& tag, tagPROFILE_DATA& data);
    // What the keyboard reported during an upload, over the lighting it sends.
    void TakePendingLighting(tagLIGHT_SETTING& lighting) const;
    void HandleKeyFunction(int matrixIndex, BOOL pressed);
    int FindKeySlot(int matrixIndex) const;

    // Foreground program and launching.
    void AutoSwitchProfile();
    LRESULT OnLaunchProgram(WPARAM wParam, LPARAM lParam);

    CProgressDlg* m_pProgress = nullptr;
    BOOL m_bLaunchLimit = FALSE;
    CUSBDriver m_driver;
    tagSETTING_INFO m_settings;
    tagLINKEXE_INFO m_linkExe[PROFILE_SLOT_COUNT];
    KeyboardValue m_keyboardLighting[PROFILE_SLOT_COUNT][KEYBOARD_LIGHTING_FIELDS];
    // Reported before Linkward knew the current slot: kept for the slot
    // config.ini names once it can be read.
    KeyboardValue m_lightingOfUnknownSlot[KEYBOARD_LIGHTING_FIELDS];
    bool m_bSettingsRead = false;    // config.ini has been read
    bool m_bSlotKnown = false;       // read from config.ini, or chosen since
    bool m_bSlotUnrecorded = false;  // config.ini does not name the current slot yet
    bool m_bSlotFailureTold = false;
    bool m_bRetryArmed = false;
    WORD m_lastNotice = 0;
    WORD m_lastChoiceNotice = 0;  // the notice of the latest choice made here
    HWND m_choiceToldPage = nullptr;
};
