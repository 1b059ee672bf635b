// Linkward's hidden service window "Orvek RT-P52 Keyboard_Hid": every request
// from the settings page, every notice of the HID link and every timer lands
// here and runs to its end on the one UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "LinkedPrograms.h"
#include "ProfileRecords.h"
#include "USBDriver.h"
#include "Wnd.h"

class CProgressDlg;

// The hidden window's timers.
const UINT_PTR TIMER_AUTO_SWITCH_PROFILE = 4097;  // every 2000 ms while a keyboard is attached
const UINT_PTR TIMER_LAUNCH_LIMIT = 1673;         // once, 500 ms after a launch-program key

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
    // The first-run files; the step is marked done only once all are there,
    // so that one that failed is tried again at the next start.
    void RunFirstRunStep();
    // config.ini and the program lists into the settings; FALSE, with the
    // settings as they were, when config.ini is there but could not be read.
    BOOL ReadSettings();
    // ReadSettings, then the current profile; FALSE when either could not be read.
    BOOL LoadAllSettings();
    // FALSE as LoadCurrentProfile.
    BOOL SelectProfile(int slot, BOOL forced);
    // The current slot's file into the current data, after a reset; a file that
    // cannot be read is tried again for a moment, a slot without a file loads
    // as the reset record at once. FALSE when the file still cannot be read:
    // the data is then the reset record, which nothing may write or send.
    BOOL LoadCurrentProfile();
    // LoadAllSettings for an upload the page asked for. FALSE too when
    // config.ini names another slot than the one Linkward follows: the keyboard
    // has left the page's profile since, and nothing of it may be sent.
    BOOL LoadSettingsForUpload();
    BOOL PostToSettingsPage(UINT message, WPARAM wParam, LPARAM lParam);
    std::wstring CurrentProfileName() const;
    // config.ini's profile descriptors as they are on disk now, before acting
    // on a keyboard or foreground event.
    void RefreshFromDisk();
    // A slot chosen on the keyboard or by the foreground program.
    void SwitchToSlot(int slot);

    // Requests of the settings page and the plug notices.
    LRESULT OnUploadProgressShow(WPARAM wParam, LPARAM lParam);
    LRESULT OnProfileUpload(WPARAM lightingFlag, LPARAM resetFlag);
    LRESULT OnLightingUpload(WPARAM slot, LPARAM lParam);
    LRESULT OnProfileSelected(WPARAM slot, LPARAM lParam);
    LRESULT OnSettingsReload(WPARAM wParam, LPARAM lParam);
    LRESULT OnDevicePlugChanged(WPARAM wParam, LPARAM state);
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
    void SaveLightingChange(BYTE tagLIGHT_SETTING::*field, BYTE stored, UINT notice);
    // A lighting value the keyboard reported and that could not be saved yet:
    // written with the next save of its slot, and told to the page once saved.
    struct UnsavedLighting {
        BYTE tagLIGHT_SETTING::*field;
        BYTE value;
        UINT notice;
    };
    void KeepUnsavedLighting(int slot, const UnsavedLighting& change);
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
    std::vector<UnsavedLighting> m_unsavedLighting[PROFILE_SLOT_COUNT];
};
