// The lighting editor: a hidden child of the page shown over the keyboard
// picture while the page's BACKLIGHT button is checked. It edits the page's
// current profile data in place through the profile-data pointer: the effect,
// brightness, speed and colour preset, the single colour of effect 16 and the
// per-key colours of effect 19.
#pragma once
#include "BitmapBtn.h"
#include "ClrEdit.h"
#include "GdiObjects.h"
#include "PngHSliderBar.h"
#include "ProfileRecords.h"
#include "SteppedDialog.h"

#include <memory>
#include <string>
#include <vector>

class CBtnMenu;
struct tagLIGHTING_SET_UP;

const int LIGHT_PRESET_COUNT = 8;
const int LIGHT_EFFECT_MENU_ROWS = 20;
const BYTE LIGHT_EFFECT_SINGLE_COLOUR = 16;
const BYTE LIGHT_EFFECT_KEY_COLOURS = 19;
const BYTE LIGHT_EFFECT_LAST = 20;  // the highest stored effect accepted
const UINT LIGHT_SLIDER_BRIGHT = 10001;
const UINT LIGHT_SLIDER_SPEED = 10002;
const UINT LIGHT_SLIDER_COLOUR = 10003;
const UINT_PTR LIGHT_RGB_TIMER = 152;  // takes the colour edits over after the last key release
const UINT LIGHT_RGB_DELAY = 500;

// Effects that use the colour preset.
bool IsPresetEffect(BYTE effect);

class CLightingDlg : public CSteppedDialog {
public:
    CLightingDlg();
    ~CLightingDlg() override;

    // Set before Create and before every LoadFromProfile; not owned.
    void SetProfileData(tagPROFILE_DATA* data) { m_pData = data; }
    // Creates the hidden child from template 4000; WM_LIGHTING_UPLOAD goes to notifyWindow.
    BOOL Create(CWnd* parent, HWND notifyWindow) override;
    // The picture files its set-up loads, in that order (for decoding them ahead).
    static std::vector<std::wstring> SetUpPictures();
    // Shows the lighting of the record behind the profile-data pointer.
    void LoadFromProfile();
    // Re-reads the captions after a language change.
    void UpdateCaptions();
    // Destroys and deletes the open effect menu, if any (the page closes it on
    // every click and command of its own).
    void CloseEffectMenu();
    // Takes the colour edits over now when the user changed them, without
    // waiting for the edit timer (the page does before each of its commands).
    void TakeTypedColour();

    // What the dialog shows, for the tests.
    COLORREF CurrentColour() const { return m_crCurrent; }
    BOOL IsEffectMenuOpen() const { return m_pEffectMenu != nullptr; }
    CBtnMenu* EffectMenu() const { return m_pEffectMenu; }
    const CBitmap& Background() const { return m_bmpBackground; }
    const CBitmapBtn& EffectMenuButton() const { return m_btnEffectMenu; }
    const CBitmapBtn& ApplyButton() const { return m_btnApply; }
    const CBitmapBtn& CancelButton() const { return m_btnCancel; }
    const CBitmapBtn& Preset(int index) const { return m_btnPresets[index]; }
    const CBitmapBtn& KeyButton(int slot) const { return m_btnKeys[slot]; }
    const CBitmapBtn& AssignButton() const { return m_btnAssign; }
    const CBitmapBtn& DeleteButton() const { return m_btnDelete; }
    const CBitmapBtn& AllKeysButton() const { return m_btnAllKeys; }
    const CBitmapBtn& AllKeysSwatch() const { return m_btnAllKeysSwatch; }
    const CBitmapBtn& SingleKeySwatch() const { return m_btnSingleKeySwatch; }
    const CBitmapBtn& PaletteButton() const { return m_btnPalette; }
    const CBitmapBtn& BrightLabel() const { return m_btnBrightLabel; }
    const CBitmapBtn& SpeedLabel() const { return m_btnSpeedLabel; }
    const CBitmapBtn& ColourLabel() const { return m_btnColourLabel; }
    const CClrEdit& RedEdit() const { return m_editRed; }
    const CClrEdit& GreenEdit() const { return m_editGreen; }
    const CClrEdit& BlueEdit() const { return m_editBlue; }
    const CPngHSliderBar& BrightSlider() const { return m_sliderBright; }
    const CPngHSliderBar& SpeedSlider() const { return m_sliderSpeed; }
    const CPngHSliderBar& ColourSlider() const { return m_sliderColour; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnLButtonDown(WPARAM flags, LPARAM point);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnSliderPos(WPARAM position, LPARAM id);

private:
    void SetEffect(BYTE effect);
    void ShowEffectMenu(CBitmapBtn& anchor);
    // Shows the components in the edits; for effect 19 they become the colour of the current mode.
    void ShowRgb(BYTE red, BYTE green, BYTE blue);
    // Takes the three edits over (each held to 0..255).
    void ApplyRgbEdits();
    void AddSetUpSteps(CSetUpSteps& steps) override;
    // The controls from the skin; AddLoadSteps then shows the profile in them.
    void AddSkinSteps(CSetUpSteps& steps);
    void AddKeyButtonSteps(CSetUpSteps& steps, const std::shared_ptr<tagLIGHTING_SET_UP>& setUp);
    void AddLoadSteps(CSetUpSteps& steps);
    // The state pictures' folder: the UK skin has its own.
    static std::wstring StateFolder();
    // The colour set the key buttons edit; null when the record names none.
    COLORREF* KeyColours() const;
    void SetupKeyColourEffect();
    // LoadFromProfile but the key colours; false when there is nothing to load.
    bool LoadControls();
    void LoadKeyColour(int slot);
    void OnKeyButton(int slot);
    void OnModeButton(BOOL allKeys);
    void ShowComponents(COLORREF colour, BOOL moveCaret);
    // The edits no longer read the colour last shown in them.
    bool EditsChanged();
    // A key release: takes the edits over when the user changed them.
    void CommitChangedEdits();
    void SetEffectCaption(BYTE effect);

    COLORREF m_crCurrent = 0;
    COLORREF m_crInEdits = 0;      // the colour the edits were last given
    bool m_bWritingEdits = false;  // the edits' notices are of the dialog's own text
    CBtnMenu* m_pEffectMenu = nullptr;
    HWND m_notifyWindow = nullptr;
    tagPROFILE_DATA* m_pData = nullptr;
    CBitmap m_bmpBackground;
    CBitmap m_bmpShape;
    CBitmapBtn m_btnPalette;
    CClrEdit m_editRed, m_editGreen, m_editBlue;
    CBitmapBtn m_btnApply, m_btnCancel, m_btnEffectMenu;
    CBitmapBtn m_btnPresets[LIGHT_PRESET_COUNT];
    CBitmapBtn m_btnAssign, m_btnDelete, m_btnAllKeys, m_btnSingleKey;
    CBitmapBtn m_btnAllKeysSwatch, m_btnSingleKeySwatch;
    CBitmapBtn m_btnBrightLabel, m_btnSpeedLabel, m_btnColourLabel;
    RECT m_rcPalette = {25, 401, 257, 433};
    RECT m_rcSwatch = {0, 0, 30, 30};
    CPngHSliderBar m_sliderBright, m_sliderSpeed, m_sliderColour;
    CBitmapBtn m_btnKeys[PROFILE_KEY_COUNT];
};
