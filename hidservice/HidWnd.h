// Linkward's hidden service window "Orvek RT-P52 Keyboard_Hid": every request
// from the settings page, every notice of the HID link and every timer lands
// here and runs to its end on the one UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ConfigFile.h"
#include "LinkedPrograms.h"
#include "PageRequests.h"
#include "ProfileRecords.h"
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
    // config.ini records it only when takeSlot, and into recordedSlot (may be
    // null) always. FALSE, with the settings as they were and the reason as
    // the last error, when config.ini is there but could not be read.
    BOOL ReadSettings(bool takeSlot, int* recordedSlot = nullptr);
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
    // The current slot, to the page.
    void TellChoice();

    // The page's requests (PageRequests.h). WM_PAGE_REQUEST: the announcement
    // of the page's next request, kept until that request comes.
    LRESULT OnPageRequest(WPARAM number, LPARAM what);
    // The announcement of the request that came, when it announced one of
    // this kind (and slot, unless -1); a request no announcement matches is
    // one as documented, answered by nothing.
    PageRequest TakeAnnouncement(PageRequestKind kind, int slot);
    void Answer(const PageRequest& request, RequestOutcome outcome, int keySlot = 0,
                const SentParts& reached = SentParts());
    // The pages that asked which slot is current while Linkward knew none.
    void AnswerOpenings();

    // Retrying what could not be saved yet: the settings at start-up, the
    // current slot in config.ini, the marks of work sent, the keyboard's
    // lighting values. Each try comes later than the one before, so that a
    // file that stays unwritable never keeps Linkward busy; the keyboard's
    // values are given up after a while, and the page told.
    void ArmRetry();
    void RetryPending();
    bool AnythingPending() const;
    bool AnyUnsavedLighting() const;
    // The keyboard's values that waited too long are dropped, and the page told.
    void GiveUpOldLighting(ULONGLONG now);

    // Requests of the settings page and the plug notices.
    LRESULT OnUploadProgressShow(WPARAM wParam, LPARAM lParam);
    LRESULT OnProfileUpload(WPARAM wParam, LPARAM lParam);
    LRESULT OnLightingUpload(WPARAM slot, LPARAM lParam);
    LRESULT OnProfileSelected(WPARAM slot, LPARAM lParam);
    LRESULT OnSettingsReload(WPARAM wParam, LPARAM lParam);
    LRESULT OnDevicePlugChanged(WPARAM wParam, LPARAM state);
    // How an upload ended, and what of the work it carried reached the keyboard.
    struct UploadResult {
        RequestOutcome outcome = OUTCOME_DONE;
        int keySlot = 0;  // the key whose macro could not be read
        SentParts sent;   // the parts that reached the keyboard whole
    };
    UploadResult UploadProfile(int slot, bool lighting, bool reset);
    UploadResult UploadSlotLighting(int slot);
    // An upload is sent for the slot it was made for, from files read now.
    // Anything but OUTCOME_DONE when the keyboard is on another profile or
    // something could not be read: nothing may then be sent.
    RequestOutcome PrepareUpload(int slot);
    // OUTCOME_DONE, OUTCOME_OTHER_PROFILE or OUTCOME_UNPLUGGED, as the driver saw the upload end.
    RequestOutcome EndDriverUpload();
    // The macros of the macro keys and the key map; the key whose macro file
    // could not be read, or -1.
    int UploadKeyMapAndMacros(const tagPROFILE_DATA& data);
    void UploadLighting(const tagPROFILE_DATA& data, BYTE slot, int progressBeforeLighting);
    // Clears in config.ini the marks of what the request sent; retried until done.
    void ClearSentMarks(int slot, const PageRequest& request, const SentParts& sent);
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
    static const int KEYBOARD_LIGHTING_FIELDS = 3;
    // The keyboard's lighting values of one slot not saved yet.
    struct UnsavedLighting {
        bool pending[KEYBOARD_LIGHTING_FIELDS] = {};
        BYTE value[KEYBOARD_LIGHTING_FIELDS] = {};
        DWORD error = ERROR_SUCCESS;  // why the last save failed
        bool Any() const { return pending[0] || pending[1] || pending[2]; }
    };
    // Saves the slot's unsaved values into its file, changing those fields
    // alone, and tells the page of them. False when they could not be saved yet.
    bool SaveKeyboardLighting(int slot);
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
    UnsavedLighting m_unsavedLighting[PROFILE_SLOT_COUNT];
    // Reported before Linkward knew the current slot: kept for the slot
    // config.ini names once it can be read, whichever was chosen meanwhile;
    // its error is why config.ini could not be read.
    UnsavedLighting m_lightingOfUnknownSlot;
    // Marks of work sent that config.ini could not clear yet.
    struct SentMarks {
        int slot;
        int request;
        SentParts sent;
    };
    std::vector<SentMarks> m_uncleared;
    PageRequest m_announced;
    // Pages that opened before Linkward knew the current slot.
    std::vector<PageRequest> m_unansweredOpenings;
    bool m_bSettingsRead = false;    // config.ini has been read
    bool m_bSlotKnown = false;       // read from config.ini, or chosen since
    bool m_bSlotUnrecorded = false;  // config.ini does not name the current slot yet
    bool m_bSlotFailureTold = false;
    bool m_bRetryArmed = false;
    ULONGLONG m_retryDue = 0;       // the next try, in GetTickCount64's time
    DWORD m_retryGapMs = 0;         // and the gap after it
    ULONGLONG m_lightingSince = 0;  // the keyboard's values have waited since; 0 none
};
