// The lighting editor: a hidden child of the page shown over the keyboard
// picture while the page's BACKLIGHT button is checked. It edits the page's
// current profile data in place through the profile-data pointer.
#pragma once
#include "Dialog.h"
#include "ProfileRecords.h"

class CLightingDlg : public CDialog {
public:
    CLightingDlg();
    ~CLightingDlg() override;

    // Set before Create and before every LoadFromProfile; not owned.
    void SetProfileData(tagPROFILE_DATA* data);
    // Creates the hidden child from template 4000; WM_LIGHTING_UPLOAD goes to notifyWindow.
    virtual BOOL Create(CWnd* parent, HWND notifyWindow);
    // Shows the lighting of the record behind the profile-data pointer.
    void LoadFromProfile();
    // Re-reads the captions after a language change.
    void UpdateCaptions();
    // Destroys and deletes the open effect menu, if any (the page closes it on
    // every click and command of its own).
    void CloseEffectMenu();
};
