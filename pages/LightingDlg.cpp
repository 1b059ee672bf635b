/*
 * Builds and runs the lighting editor, a skinned child dialog whose set-up is cut into many small
 * steps and which then shows and edits the lighting part of the profile record reached through
 * m_pData. AddSetUpSteps queues the skin steps first, which create every control from the skin and
 * key layout documents, and then the load steps, which show the record's effect, sliders, preset
 * and per-key colours. After that, input writes into the record directly: the effect menu through
 * DefWindowProc and SetEffect, sliders through OnSliderPos, palette clicks through OnLButtonDown,
 * typed components through the key-release timer and ApplyRgbEdits, and key and mode buttons
 * through OnCommand. m_crCurrent is the colour a key click paints, and m_crInEdits is the last
 * colour written to the edits, which lets the user's typing be told apart from the dialog's own.
 */
#include "LightingDlg.h"

#include <memory>

#include "BtnMenu.h"
#include "Dc.h"
#include "DecimalText.h"
#include "DialogSkin.h"
#include "ImageHelpers.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "PopupMenus.h"
#include "Messages.h"
#include "SkinFactory.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace {

const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard_Lighting_Dlg";
// Skin section for every control's layout key and picture; only the key buttons read theirs from
// the KEYBOARD section.
const wchar_t kSection[] = L"LIGHTING";
// Language section that all captions of this dialog are read from.
const wchar_t kStrings[] = L"LIGHT_STRING";
const COLORREF kGrey = 0xC8C8C8;
// Colour both swatches get at set-up, before any profile is shown.
const COLORREF kSwatchStart = 0x0000FF;
const int kEffectCaptionMargin = 8;
// The key slot whose button is shaped by EnterMask.bmp rather than left rectangular.
const int kKeySlotEnter = 70;
// Mask bitmap whose region becomes the dialog's window shape; it is also listed by SetUpPictures.
const wchar_t kShapeFile[] = L"Lighting_Custom_mask.bmp";
// Palette pixels darker than this are no colour to pick.
const COLORREF kDarkestPick = 350;

// Packs the components like the RGB macro, red in the low byte; each is masked to 8 bits first, so
// 256 would become 0.
COLORREF MakeColour(int red, int green, int blue) {
    return (COLORREF)((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

void Show(CWnd& control, bool visible) { control.ShowWindow(visible ? SW_SHOW : SW_HIDE); }

// Clamps whatever ReadDecimal returns to one component, e.g. a typed "300" gives 255 and a
// negative result gives 0.
int ReadComponent(CEdit& edit) {
    int value = ReadDecimal(edit.GetWindowText(), DECIMAL_TYPED_VALUE);
    if (value > 255) value = 255;
    if (value < 0) value = 0;
    return value;
}

}  // namespace

// What the steps of the skin set-up share: the pictures of the layout, which
// change between its groups of controls, and the keyboard's layout document.
struct tagLIGHTING_SET_UP {
    // Language code, read once by the first step and reused for the brush buttons' font size.
    std::wstring lang;
    // Reused between control groups: each group loads new pictures into these, and the layout
    // points at them, so the shared set-up object must outlive every step that holds it.
    CBitmap normal, over, down, thumb;
    // Layout handed to MakeSkinButton; its picture pointers are swapped from one group to the
    // next.
    tagSKIN_LAYOUT layout{};
    // Key layout document, lent to the layout only while the key button steps run.
    CXmlDoc keyboard;
};

// Eleven effects use the colour preset: 1, 2, 7 and 10 through 17; for these SetEffect shows the
// preset buttons and the colour label.
bool IsPresetEffect(BYTE effect) { return effect == 1 || effect == 2 || effect == 7 || (effect >= 10 && effect <= 17); }

// WM_COMMAND does not appear here; it reaches the OnCommand override, and the effect menu's
// selection reaches the DefWindowProc override.
BEGIN_MESSAGE_MAP(CLightingDlg, CSteppedDialog)
    ON_MESSAGE(WM_PAINT, &CLightingDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CLightingDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CLightingDlg::OnLButtonDown)
    ON_MESSAGE(WM_TIMER, &CLightingDlg::OnTimer)
    ON_MESSAGE(WM_SLIDER_POS, &CLightingDlg::OnSliderPos)
END_MESSAGE_MAP()

CLightingDlg::CLightingDlg() : CSteppedDialog(IDD_PAGE_CHILD) {}

// The menu is closed before the dialog window goes, since the menu was created with this dialog as
// its owner.
CLightingDlg::~CLightingDlg() {
    CloseEffectMenu();
    DestroyWindow();
}

// The notify window is stored before the window exists so it is set whatever the creation runs;
// Apply and Cancel post to it.
BOOL CLightingDlg::Create(CWnd* parent, HWND notifyWindow) {
    m_notifyWindow = notifyWindow;
    return CDialog::Create(IDD_PAGE_CHILD, parent);
}

// SetUp belongs to CSteppedDialog; this class supplies its work through the AddSetUpSteps
// override.
BOOL CLightingDlg::OnInitDialog() {
    SetWindowText(kTitle);
    CDialog::OnInitDialog();
    return SetUp();
}

// Must list the same files, from the same folders and in the same order, as the pictures
// AddSkinSteps loads; a picture added there belongs here too.
std::vector<std::wstring> CLightingDlg::SetUpPictures() {
    const std::wstring folder = StateFolder();
    auto state = [&](const wchar_t* key) { return folder + GetXmlValue(g_docSkins, kSection, key); };
    return {SkinPicturePath(kSection, L"CUSTOMIZE_NORMAL"),
            SkinPicturePath(kSection, L"CUSTOMIZE_OVER"),
            SkinFilePath(kShapeFile),
            state(L"MAIN_BASE"),
            state(L"MAIN_NORMAL"),
            state(L"MAIN_OVER"),
            state(L"MAIN_DOWN"),
            SkinPicturePath(kSection, L"BREATHING_NORMAL"),
            SkinPicturePath(kSection, L"BREATHING_DOWN"),
            SkinPicturePath(kSection, L"SLIDER_NORMAL_JPG")};
}

// The skin steps come first so every control exists before LoadControls shows the record in them.
void CLightingDlg::AddSetUpSteps(CSetUpSteps& steps) {
    AddSkinSteps(steps);
    AddLoadSteps(steps);
}

// Each steps.Add queues one short step; the lambdas share s, so pictures and layout pass from one
// step to the next. Groups use different pictures: customize for the brush, mode, swatch and
// palette buttons, MAIN for the menu, labels, edits and commands, breathing for the presets, and
// the thumb for the sliders.
void CLightingDlg::AddSkinSteps(CSetUpSteps& steps) {
    auto s = std::make_shared<tagLIGHTING_SET_UP>();
    steps.Add([s] {
        s->lang = CaptionText(L"GLOBAL", L"LANG");
        LoadSkinPicture(s->normal, kSection, L"CUSTOMIZE_NORMAL");
        LoadSkinPicture(s->over, kSection, L"CUSTOMIZE_OVER");
        // The over picture is the down look too: one decode serves both.
        s->layout = {&s->normal, nullptr, &s->over, &s->over, &s->normal, 0, nullptr, 0, 0};
    });

    struct tagBRUSH_BUTTON {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* caption;
        BOOL checked;
    };
    // Assign starts checked and Delete unchecked; OnCommand keeps exactly one of the pair checked.
    const tagBRUSH_BUTTON brushButtons[] = {{&m_btnAssign, L"BUTTON_CUS_ASSIGN", L"Assign", TRUE},
                                            {&m_btnDelete, L"BUTTON_CUS_DELETE", L"Delete", FALSE}};
    for (const tagBRUSH_BUTTON& item : brushButtons) {
        steps.Add([this, s, item] {
            CBitmapBtn& button = *item.button;
            MakeSkinButton(s->layout, button, kSection, item.layoutKey, this, FALSE, 0);
            button.ShowWindow(SW_HIDE);
            button.SetCaption(item.caption, 0, TRUE);
            button.m_nAlign = 1;
            button.m_bTextRect = TRUE;
            // The caption is drawn in a band 33 to 46 pixels down the button.
            button.m_rcText = RECT{0, 33, 46, 46};
            // The CS language gets a 14-point caption, every other language 12.
            StyleButton(button, kGrey, kGrey, s->lang == L"CS" ? 14 : 12);
            button.SetChecked(item.checked);
        });
    }
    steps.Add([this, s] {
        MakeSkinButton(s->layout, m_btnAllKeys, kSection, L"BUTTON_CUS_ALLKEY", this, FALSE, 0);
        m_btnAllKeys.ShowWindow(SW_HIDE);
    });
    steps.Add([this, s] {
        MakeSkinButton(s->layout, m_btnSingleKey, kSection, L"BUTTON_CUS_SINGLEKEY", this, FALSE, 0);
        m_btnSingleKey.ShowWindow(SW_HIDE);
    });
    steps.Add(
        [this, s] { MakeSkinButton(s->layout, m_btnAllKeysSwatch, kSection, L"BUTTON_ALLKEYRECT", this, TRUE, 1); });
    steps.Add(
        [this, s] { MakeSkinButton(s->layout, m_btnSingleKeySwatch, kSection, L"BUTTON_SINGLERECT", this, TRUE, 1); });
    steps.Add([this] {
        for (CBitmapBtn* swatch : {&m_btnAllKeysSwatch, &m_btnSingleKeySwatch}) {
            // Swatches start disabled and hidden; SetEffect and SetupKeyColourEffect show one of
            // them under effect 19.
            swatch->SetSwatch(kSwatchStart, m_rcSwatch.left, m_rcSwatch.top, m_rcSwatch.right, m_rcSwatch.bottom);
            swatch->EnableWindow(FALSE);
            swatch->ShowWindow(SW_HIDE);
        }
    });
    steps.Add([this, s] {
        MakeSkinButton(s->layout, m_btnPalette, kSection, L"RECT_COLOR", this, TRUE, 1);
        // Disabled, so the palette takes no clicks of its own; OnLButtonDown reads the picked
        // pixel inside m_rcPalette instead.
        m_btnPalette.EnableWindow(FALSE);
    });

    steps.Add([this] {
        LoadPicture(m_bmpShape, SkinFilePath(kShapeFile));
        HRGN region = BitmapToRegion(m_bmpShape);
        // After a successful SetWindowRgn the system owns the region, so it is deleted only when
        // that call fails.
        if (!region || !SetWindowRgn(region, TRUE)) {
            if (region) DeleteObject(region);
            MessageBox(L"error", nullptr, MB_OK);
        }
    });

    // The MAIN pictures come from StateFolder, so the UK skin can supply its own set.
    steps.Add([this, s] {
        const std::wstring folder = StateFolder();
        auto picture = [&](CBitmap& bitmap, const wchar_t* key, SIZE* size) {
            LoadPicture(bitmap, folder + GetXmlValue(g_docSkins, kSection, key), size);
        };
        SIZE size{0, 0};
        picture(m_bmpBackground, L"MAIN_BASE", nullptr);
        // Only the normal picture's size is kept; it sizes the whole dialog below.
        picture(s->normal, L"MAIN_NORMAL", &size);
        picture(s->over, L"MAIN_OVER", nullptr);
        picture(s->down, L"MAIN_DOWN", nullptr);
        // From here on the down look has its own picture, where the first group reused the over
        // picture.
        s->layout.pDown = &s->down;
        MoveToPictureSize(*this, size);
    });

    steps.Add([this, s] {
        MakeSkinButton(s->layout, m_btnEffectMenu, kSection, L"BUTTON_MENU", this, FALSE, 0);
        StyleButton(m_btnEffectMenu, kGrey, kGrey, 14);
        m_btnEffectMenu.m_nAlign = 0;
    });
    struct tagLABEL {
        CBitmapBtn* button;
        const wchar_t* layoutKey;
        const wchar_t* captionKey;
    };
    const tagLABEL labels[] = {{&m_btnBrightLabel, L"TEXT_BRIGHT", L"BRIGHTNESS"},
                               {&m_btnSpeedLabel, L"TEXT_SPEED", L"SPEED"},
                               {&m_btnColourLabel, L"TEXT_COLOR", L"COLOR"}};
    for (const tagLABEL& label : labels) {
        steps.Add([this, s, label] {
            MakeSkinButton(s->layout, *label.button, kSection, label.layoutKey, this, FALSE, 0);
            SetButtonCaption(*label.button, kStrings, label.captionKey);
            StyleButton(*label.button, kGrey, kGrey, 16);
        });
    }
    struct tagCOLOUR_EDIT {
        CClrEdit* edit;
        const wchar_t* layoutKey;
        UINT id;
    };
    const tagCOLOUR_EDIT edits[] = {
        {&m_editRed, L"EDIT_R", 0x6011}, {&m_editGreen, L"EDIT_G", 0x6012}, {&m_editBlue, L"EDIT_B", 0x6004}};
    for (const tagCOLOUR_EDIT& item : edits) {
        steps.Add([this, item] {
            CreateLayoutEdit(*item.edit, kSection, item.layoutKey, WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_CENTER, this,
                             item.id);
            // Three digits at most, so up to 999 can be typed; ReadComponent brings anything above
            // 255 back to 255.
            item.edit->LimitText(3);
            item.edit->SetWindowText(L"");
            item.edit->m_textColour = 0x000000;
            item.edit->m_backgroundColour = 0xFFFFFF;
        });
    }
    const tagLABEL commands[] = {{&m_btnApply, L"BUTTON_APPLY", L"APPLY"}, {&m_btnCancel, L"BUTTON_CANCEL", L"CANCEL"}};
    for (const tagLABEL& command : commands) {
        steps.Add([this, s, command] {
            MakeSkinButton(s->layout, *command.button, kSection, command.layoutKey, this, FALSE, 0);
            SetButtonCaption(*command.button, kStrings, command.captionKey);
            StyleButton(*command.button, kGrey, kGrey, 16);
            command.button->m_nAlign = 1;
        });
    }

    // The preset buttons use the breathing pictures, with the normal picture also standing for the
    // over look.
    steps.Add([s] {
        LoadSkinPicture(s->normal, kSection, L"BREATHING_NORMAL");
        LoadSkinPicture(s->down, kSection, L"BREATHING_DOWN");
        s->layout = {&s->normal, nullptr, &s->normal, &s->down, &s->normal, 0, nullptr, 0, 0};
    });
    // Preset i uses the layout key RECT_COLORSLIDER_ followed by i + 1, e.g. RECT_COLORSLIDER_1
    // for index 0.
    for (int i = 0; i < LIGHT_PRESET_COUNT; ++i) {
        steps.Add([this, s, i] {
            MakeSkinButton(s->layout, m_btnPresets[i], kSection, FormatText(L"RECT_COLORSLIDER_%d", i + 1).c_str(),
                           this, TRUE, 1);
        });
    }

    // One thumb picture serves all three thumb states of every slider.
    steps.Add([s] { LoadSkinPicture(s->thumb, kSection, L"SLIDER_NORMAL_JPG"); });
    struct tagSLIDER {
        CPngHSliderBar* slider;
        UINT id;
        const wchar_t* layoutKey;
        int maximum;
    };
    // Brightness and speed span 0 to 4 and the colour slider 0 to 7, one position for each of the
    // 8 presets.
    const tagSLIDER sliders[] = {{&m_sliderBright, LIGHT_SLIDER_BRIGHT, L"SLIDER_BRIGHT", 4},
                                 {&m_sliderSpeed, LIGHT_SLIDER_SPEED, L"SLIDER_SPEED", 4},
                                 {&m_sliderColour, LIGHT_SLIDER_COLOUR, L"SLIDER_COLOR", 7}};
    for (const tagSLIDER& item : sliders) {
        steps.Add([this, s, item] {
            CreateSkinSlider(item.slider, item.id, s->layout, kSection, item.layoutKey, this, &s->thumb, &s->thumb,
                             &s->thumb);
            item.slider->SetRange(0, item.maximum);
            // Every slider starts at position 3 until LoadControls moves it to the record's value.
            item.slider->m_nPos = 3;
            item.slider->Invalidate();
        });
    }
    AddKeyButtonSteps(steps, s);
}

void CLightingDlg::AddKeyButtonSteps(CSetUpSteps& steps, const std::shared_ptr<tagLIGHTING_SET_UP>& s) {
    // The key layout always comes from the library folder, also for the UK skin.
    steps.Add([s] {
        LoadXmlFile((std::wstring(g_szLibraryFolder) + L"KeyboardButtons.xml").c_str(), s->keyboard);
        // Key buttons read their positions from this document instead of the skin layout.
        s->layout.pLayoutDoc = &s->keyboard;
    });
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        steps.Add([this, s, i] {
            CBitmapBtn& key = m_btnKeys[i];
            // Key slot i uses the layout key BUTTON_ followed by i + 1 in the KEYBOARD section.
            MakeSkinButton(s->layout, key, L"KEYBOARD", FormatText(L"BUTTON_%d", i + 1).c_str(), this, TRUE, 1);
            if (i == kKeySlotEnter) key.SetRegionFromImage(SkinFilePath(L"EnterMask.bmp").c_str());
            key.ActivateTooltip(FALSE);
            // Only effect 19 shows the keys: hidden one by one here, the load's
            // choice of effect has nothing left to hide.
            if (!m_pData || m_pData->Lighting.byLightEffect != LIGHT_EFFECT_KEY_COLOURS) key.ShowWindow(SW_HIDE);
        });
    }
    // Detaches the layout from the key document once the last key exists.
    steps.Add([s] { s->layout.pLayoutDoc = nullptr; });
}

std::wstring CLightingDlg::StateFolder() {
    // A LANG caption of exactly "UK" picks Skins\Languages\UK\; any other language uses Skins\.
    const bool uk = CaptionText(L"GLOBAL", L"LANG") == L"UK";
    return std::wstring(g_szLibraryFolder) + (uk ? L"Skins\\Languages\\UK\\" : L"Skins\\");
}

// byLightRGBNUM picks one of the record's colour sets; any value from COLOR_SET_COUNT up gives
// null, and callers then leave the keys alone. The returned array lives in the record, so writes
// through it change the profile in place.
COLORREF* CLightingDlg::KeyColours() const {
    if (!m_pData) return nullptr;
    const BYTE set = m_pData->Lighting.byLightRGBNUM;
    if (set >= COLOR_SET_COUNT) return nullptr;
    return m_pData->ColorSet[set].Color;
}

// Effect n is captioned by LIGHT_EFFECT_(n+1), e.g. effect 16 by LIGHT_EFFECT_17; effects 0 to 19
// fill the 20 menu rows.
void CLightingDlg::SetEffectCaption(BYTE effect) {
    // A stored effect 20 has no menu row and so no name.
    const std::wstring text = effect < LIGHT_EFFECT_MENU_ROWS
                                  ? CaptionText(kStrings, FormatText(L"LIGHT_EFFECT_%d", effect + 1).c_str())
                                  : std::wstring();
    m_btnEffectMenu.SetCaption(text.c_str(), kEffectCaptionMargin, TRUE);
}

// Without a record nothing changes. The colour slider is always hidden; the speed label always
// shows but reads COLOR under effect 19, where the speed slider hides. Palette, swatches and edits
// show only under 19, and Assign and Delete only under 19 in single-key mode (bKeyColorType 0).
void CLightingDlg::SetEffect(BYTE effect) {
    if (!m_pData) return;
    const bool preset = IsPresetEffect(effect);
    const bool keyColours = effect == LIGHT_EFFECT_KEY_COLOURS;
    for (CBitmapBtn& button : m_btnPresets) Show(button, preset);
    Show(m_sliderColour, false);
    Show(m_btnColourLabel, preset);
    Show(m_sliderSpeed, !keyColours);
    Show(m_btnSpeedLabel, true);
    SetButtonCaption(m_btnSpeedLabel, kStrings, keyColours ? L"COLOR" : L"SPEED");
    for (CWnd* control : std::initializer_list<CWnd*>{&m_btnPalette, &m_btnAllKeysSwatch, &m_btnSingleKeySwatch,
                                                      &m_editRed, &m_editGreen, &m_editBlue})
        Show(*control, keyColours);
    const bool singleKeyMode = m_pData->Lighting.bKeyColorType == 0;
    Show(m_btnAssign, keyColours && singleKeyMode);
    Show(m_btnDelete, keyColours && singleKeyMode);
    // Stored before SetupKeyColourEffect and before the caption, so the record already holds the
    // new effect when the menu handler then reads it.
    m_pData->Lighting.byLightEffect = effect;
    for (CBitmapBtn& key : m_btnKeys) Show(key, keyColours);
    if (keyColours) SetupKeyColourEffect();
    SetEffectCaption(effect);
    // The panel behind the controls is repainted with erase, so hidden controls leave no image
    // behind.
    RECT panel = {20, 246, 262, 500};
    InvalidateRect(&panel, TRUE);
}

// Example: colour 0x00FF8000 shows as red 0, green 128 and blue 255. With moveCaret the caret goes
// after the last digit so typing goes on at the end.
void CLightingDlg::ShowComponents(COLORREF colour, BOOL moveCaret) {
    const int parts[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    CClrEdit* const edits[] = {&m_editRed, &m_editGreen, &m_editBlue};
    // Remembered before writing, so EditsChanged can tell the dialog's text from the user's
    // typing.
    m_crInEdits = colour & 0xFFFFFF;
    // While set, OnCommand passes the edits' change notices straight to CDialog.
    m_bWritingEdits = true;
    for (int i = 0; i < 3; ++i) {
        const std::wstring text = FormatText(L"%d", parts[i]);
        edits[i]->SetWindowText(text.c_str());
        if (moveCaret) {
            edits[i]->SendMessage(EM_SETSEL, text.size(), text.size());
            edits[i]->SendMessage(EM_SCROLLCARET);
        }
    }
    m_bWritingEdits = false;
}

// A text change alone counts, e.g. "010" differs from the "10" written for 10, so it is taken over
// as 10.
bool CLightingDlg::EditsChanged() {
    const int parts[] = {GetRValue(m_crInEdits), GetGValue(m_crInEdits), GetBValue(m_crInEdits)};
    CClrEdit* const edits[] = {&m_editRed, &m_editGreen, &m_editBlue};
    for (int i = 0; i < 3; ++i)
        if (std::wstring(edits[i]->GetWindowText()) != FormatText(L"%d", parts[i])) return true;
    return false;
}

void CLightingDlg::CommitChangedEdits() {
    // Any key released in the dialog gets here; only the user's own typing
    // may change a colour (effect 19's all-keys mode recolours every key).
    if (EditsChanged()) ApplyRgbEdits();
}

// Assumes a record, which SetEffect checked. The key paint colour starts as the single-key colour,
// and the edits show that colour in both modes; the mode buttons and the visible swatch follow
// bKeyColorType.
void CLightingDlg::SetupKeyColourEffect() {
    tagLIGHT_SETTING& light = m_pData->Lighting;
    m_crCurrent = light.bySingleKeyColor;
    const COLORREF single = light.bySingleKeyColor & 0xFFFFFF, all = light.byAllKeyColor & 0xFFFFFF;
    m_btnSingleKeySwatch.SetSwatch(single, m_rcSwatch.left, m_rcSwatch.top, m_rcSwatch.right, m_rcSwatch.bottom);
    ShowComponents(light.bySingleKeyColor, FALSE);
    m_btnAllKeysSwatch.SetSwatch(all, m_rcSwatch.left, m_rcSwatch.top, m_rcSwatch.right, m_rcSwatch.bottom);
    const bool allKeys = light.bKeyColorType != 0;
    m_btnAllKeys.SetChecked(allKeys);
    m_btnSingleKey.SetChecked(!allKeys);
    Show(m_btnAllKeysSwatch, allKeys);
    Show(m_btnSingleKeySwatch, !allKeys);
}

// A stored colour of 0 means the key has no colour: the key is unchecked and drawn from its first
// bitmap set, so black cannot be kept as a key colour.
void CLightingDlg::LoadKeyColour(int slot) {
    COLORREF* colours = KeyColours();
    if (!colours) return;
    CBitmapBtn& key = m_btnKeys[slot];
    const COLORREF colour = colours[slot];
    if (colour) {
        key.SetChecked(TRUE);
        key.ColorizeButtonBitmaps(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        key.m_bUseSecondSet = TRUE;
        key.Invalidate();
    } else {
        key.ColorizeButtonBitmaps(0, 0, 0);
        key.m_bUseSecondSet = FALSE;
        key.Invalidate();
        key.SetChecked(FALSE);
    }
}

// Does at once what AddLoadSteps spreads over many steps.
void CLightingDlg::LoadFromProfile() {
    if (!LoadControls()) return;
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) LoadKeyColour(slot);
    m_crCurrent = m_pData->Lighting.byLightColor;
}

void CLightingDlg::AddLoadSteps(CSetUpSteps& steps) {
    // LoadFromProfile cut into steps: tinting every key at once takes long.
    auto loaded = std::make_shared<bool>(false);
    // When LoadControls fails (no record or no window), the flag stays false and every later load
    // step does nothing.
    steps.Add([this, loaded] { *loaded = LoadControls(); });
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        steps.Add([this, loaded, slot] {
            if (*loaded) LoadKeyColour(slot);
        });
    }
    steps.Add([this, loaded] {
        if (*loaded) m_crCurrent = m_pData->Lighting.byLightColor;
    });
}

bool CLightingDlg::LoadControls() {
    // Both the record and the window are needed, since SetEffect shows and hides controls.
    if (!m_pData || !GetSafeHwnd()) return false;
    const tagLIGHT_SETTING& light = m_pData->Lighting;
    SetEffect(light.byLightEffect);
    // The edits hold the profile's colour from the start (effect 19's set-up showed its own).
    if (light.byLightEffect != LIGHT_EFFECT_KEY_COLOURS) ShowComponents(light.byLightColor, FALSE);
    struct tagPOSITION {
        CPngHSliderBar* slider;
        int position;
    };
    const tagPOSITION positions[] = {{&m_sliderBright, light.byLightBright},
                                     {&m_sliderSpeed, light.byLightSpeed},
                                     {&m_sliderColour, light.byLightColorType}};
    for (const tagPOSITION& item : positions) {
        // Only sliders whose position differs are moved and redrawn.
        if (item.slider->m_nPos == item.position) continue;
        item.slider->m_nPos = item.position;
        item.slider->Invalidate();
    }
    // A colour type outside 0 to 7 leaves every preset unchecked.
    for (int i = 0; i < LIGHT_PRESET_COUNT; ++i) m_btnPresets[i].SetChecked(i == light.byLightColorType);
    return true;
}

// Called after a language change; the effect caption is renewed only for effects that have a menu
// row.
void CLightingDlg::UpdateCaptions() {
    SetButtonCaption(m_btnApply, kStrings, L"APPLY");
    SetButtonCaption(m_btnCancel, kStrings, L"CANCEL");
    if (m_pData && m_pData->Lighting.byLightEffect < LIGHT_EFFECT_MENU_ROWS)
        SetEffectCaption(m_pData->Lighting.byLightEffect);
    SetButtonCaption(m_btnBrightLabel, kStrings, L"BRIGHTNESS");
    SetButtonCaption(m_btnSpeedLabel, kStrings, L"SPEED");
    SetButtonCaption(m_btnColourLabel, kStrings, L"COLOR");
    Invalidate(TRUE);
}

void CLightingDlg::CloseEffectMenu() { CloseMenu(m_pEffectMenu); }

// Any open menu is closed first, so at most one exists. It sits below the anchor's bottom-left
// corner in screen coordinates and shows 5 of its 20 rows at a time, row i standing for effect i.
void CLightingDlg::ShowEffectMenu(CBitmapBtn& anchor) {
    CloseEffectMenu();
    m_pEffectMenu = new CBtnMenu(this);
    const wchar_t* library = g_szLibraryFolder;
    const std::wstring normal = FormatText(L"%sskins\\%s", library, L"menu_effect_normal.jpg");
    const std::wstring over = FormatText(L"%sskins\\%s", library, L"menu_effect_over.jpg");
    m_pEffectMenu->SetImages(normal.c_str(), over.c_str(), over.c_str(), normal.c_str(), L"", FALSE);
    m_pEffectMenu->SetFontName(L"Arial");
    m_pEffectMenu->m_nRowHeight = 16;
    RECT client{};
    anchor.GetClientRect(&client);
    POINT corner = {client.left, client.bottom};
    anchor.ClientToScreen(&corner);
    m_pEffectMenu->m_nX = corner.x;
    m_pEffectMenu->m_nY = corner.y;
    m_pEffectMenu->m_nVisibleRows = 5;
    for (int i = 0; i < LIGHT_EFFECT_MENU_ROWS; ++i)
        m_pEffectMenu->AddItem(CaptionText(kStrings, FormatText(L"LIGHT_EFFECT_%d", i + 1).c_str()).c_str(), i, 0,
                               FALSE);
    m_pEffectMenu->Create(this);
    m_pEffectMenu->ShowMenu(SW_SHOW);
}

// The edits always change; the record changes only under effect 19. In single-key mode the colour
// becomes both the key paint colour and the single-key colour; in all-keys mode only the all-keys
// colour and its swatch change.
void CLightingDlg::ShowRgb(BYTE red, BYTE green, BYTE blue) {
    const COLORREF colour = MakeColour(red, green, blue);
    ShowComponents(colour, TRUE);
    if (!m_pData || m_pData->Lighting.byLightEffect != LIGHT_EFFECT_KEY_COLOURS) return;
    if (m_btnSingleKey.m_bChecked) {
        m_crCurrent = colour;
        m_pData->Lighting.bySingleKeyColor = colour;
        m_btnSingleKeySwatch.SetSwatch(colour, m_rcSwatch.left, m_rcSwatch.top, m_rcSwatch.right, m_rcSwatch.bottom);
    } else {
        m_pData->Lighting.byAllKeyColor = colour;
        m_btnAllKeysSwatch.SetSwatch(colour, m_rcSwatch.left, m_rcSwatch.top, m_rcSwatch.right, m_rcSwatch.bottom);
    }
}

// Under effect 19 in all-keys mode every key in the colour set takes the typed colour, and a
// colour of 0 clears every key. Effect 16 keeps it as its single colour. ShowRgb then rewrites the
// edits with the clamped values, e.g. a typed "300" comes back as "255".
void CLightingDlg::ApplyRgbEdits() {
    if (!m_pData) return;
    const int red = ReadComponent(m_editRed), green = ReadComponent(m_editGreen), blue = ReadComponent(m_editBlue);
    const COLORREF colour = MakeColour(red, green, blue);
    tagLIGHT_SETTING& light = m_pData->Lighting;
    COLORREF* colours = KeyColours();
    if (light.byLightEffect == LIGHT_EFFECT_KEY_COLOURS && m_btnAllKeys.m_bChecked && colours) {
        for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
            colours[i] = colour;
            m_btnKeys[i].ColorizeButtonBitmaps((BYTE)red, (BYTE)green, (BYTE)blue);
            m_btnKeys[i].m_bUseSecondSet = colour != 0;
            m_btnKeys[i].Invalidate(TRUE);
        }
    }
    m_crCurrent = colour;
    if (light.byLightEffect == LIGHT_EFFECT_SINGLE_COLOUR) light.byLightColor = colour;
    ShowRgb((BYTE)red, (BYTE)green, (BYTE)blue);
}

void CLightingDlg::OnKeyButton(int slot) {
    COLORREF* colours = KeyColours();
    if (!colours) return;
    CBitmapBtn& key = m_btnKeys[slot];
    // A toggle: a key already holding the paint colour, or a click while the paint colour is 0,
    // clears the key; any other click paints it.
    if (colours[slot] != m_crCurrent && m_crCurrent != 0) {
        colours[slot] = m_crCurrent;
        key.ColorizeButtonBitmaps(GetRValue(m_crCurrent), GetGValue(m_crCurrent), GetBValue(m_crCurrent));
        key.m_bUseSecondSet = TRUE;
    } else {
        colours[slot] = 0;
        key.m_bUseSecondSet = FALSE;
    }
    key.Invalidate(TRUE);
}

// Clicking the mode already checked does nothing. A switch stores 1 for all-keys or 0 for
// single-key, clears every key colour in the set and disables the key buttons in all-keys mode.
void CLightingDlg::OnModeButton(BOOL allKeys) {
    CBitmapBtn& clicked = allKeys ? m_btnAllKeys : m_btnSingleKey;
    CBitmapBtn& other = allKeys ? m_btnSingleKey : m_btnAllKeys;
    if (!other.m_bChecked || !m_pData) return;
    m_pData->Lighting.bKeyColorType = allKeys ? 1 : 0;
    clicked.SetChecked(TRUE);
    other.SetChecked(FALSE);
    Show(m_btnAllKeysSwatch, allKeys != FALSE);
    Show(m_btnSingleKeySwatch, !allKeys);
    Show(m_btnAssign, !allKeys);
    Show(m_btnDelete, !allKeys);
    COLORREF* colours = KeyColours();
    for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
        m_btnKeys[i].EnableWindow(!allKeys);
        if (colours) colours[i] = 0;
        m_btnKeys[i].m_bUseSecondSet = FALSE;
        m_btnKeys[i].Invalidate(TRUE);
    }
}

BOOL CLightingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The edits tell of the text the dialog gives them, also when the page
    // reloads the profile at any moment (a plug change): no user's command.
    if (m_bWritingEdits) return CDialog::OnCommand(wParam, lParam);
    // While the effect menu is open, any command only closes it and goes no further.
    if (m_pEffectMenu) {
        CloseEffectMenu();
        return FALSE;
    }
    const HWND control = (HWND)lParam;
    int preset = -1;
    if (!control) {
        // Not from one of the dialog's controls.
    } else if (control == m_btnEffectMenu.GetSafeHwnd()) {
        ShowEffectMenu(m_btnEffectMenu);
    } else if (control == m_btnApply.GetSafeHwnd()) {
        // The upload itself is left to the notify window, which receives WM_LIGHTING_UPLOAD.
        if (m_notifyWindow) ::PostMessageW(m_notifyWindow, WM_LIGHTING_UPLOAD, 0, 0);
    } else if (control == m_btnCancel.GetSafeHwnd()) {
        ShowWindow(SW_HIDE);
        EndSubDialog(m_notifyWindow);
    } else if (control == m_btnAllKeys.GetSafeHwnd()) {
        OnModeButton(TRUE);
    } else if (control == m_btnSingleKey.GetSafeHwnd()) {
        OnModeButton(FALSE);
    } else if (control == m_btnAssign.GetSafeHwnd()) {
        // Assign and Delete act as a pair: clicking the unchecked one swaps them, and clicking the
        // checked one changes nothing.
        if (m_btnDelete.m_bChecked) {
            m_btnDelete.SetChecked(FALSE);
            m_btnAssign.SetChecked(TRUE);
        }
    } else if (control == m_btnDelete.GetSafeHwnd()) {
        if (m_btnAssign.m_bChecked) {
            m_btnAssign.SetChecked(FALSE);
            m_btnDelete.SetChecked(TRUE);
        }
    } else if (SelectRadioButton(control, m_btnPresets, LIGHT_PRESET_COUNT, &preset) >= 0) {
        if (m_pData) m_pData->Lighting.byLightColorType = (BYTE)preset;
    } else {
        // The key buttons are tried last; a control matching nothing is passed on to CDialog
        // unchanged.
        for (int i = 0; i < PROFILE_KEY_COUNT; ++i) {
            if (control == m_btnKeys[i].GetSafeHwnd()) {
                OnKeyButton(i);
                break;
            }
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CLightingDlg::TakeTypedColour() {
    if (!GetSafeHwnd()) return;
    // The timer goes first so the pending delay cannot take the same text over a second time.
    KillTimer(LIGHT_RGB_TIMER);
    CommitChangedEdits();
}

BOOL CLightingDlg::PreTranslateMessage(MSG* msg) {
    // Key presses that IsDialogEndingKeyPress picks out are swallowed, so the child dialog is
    // never ended by them.
    if (IsDialogEndingKeyPress(msg)) return TRUE;
    if (msg->message == WM_KEYUP) {
        // Enter takes the edits over at once; any other key release restarts the timer, since
        // SetTimer with the same id replaces it, so the edits are taken over LIGHT_RGB_DELAY ms
        // after the last release.
        if (msg->wParam == VK_RETURN) CommitChangedEdits();
        else SetTimer(LIGHT_RGB_TIMER, LIGHT_RGB_DELAY);
    }
    // A click in the dialog (a key, another box, APPLY) acts on what was typed before it.
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: TakeTypedColour(); break;
    default: break;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CLightingDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The menu's selection is handled here rather than in the message map, with the chosen effect
    // read from the high word of lParam.
    if (message == WM_BTNMENU_SELECT) {
        const DWORD effect = (DWORD)lParam >> 16;
        // Effects above LIGHT_EFFECT_LAST are ignored, but the menu still closes.
        if (effect <= LIGHT_EFFECT_LAST && m_pData) {
            SetEffect((BYTE)effect);
            const tagLIGHT_SETTING& light = m_pData->Lighting;
            // Effect 16 shows its stored colour, and effect 19 shows the key paint colour, which
            // ShowRgb also writes back as the colour of the current mode.
            if (light.byLightEffect == LIGHT_EFFECT_SINGLE_COLOUR)
                ShowRgb(GetRValue(light.byLightColor), GetGValue(light.byLightColor), GetBValue(light.byLightColor));
            else if (light.byLightEffect == LIGHT_EFFECT_KEY_COLOURS)
                ShowRgb(GetRValue(m_crCurrent), GetGValue(m_crCurrent), GetBValue(m_crCurrent));
        }
        CloseEffectMenu();
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CLightingDlg::OnPaint(WPARAM, LPARAM) {
    // The background picture covers the whole client area; OnEraseBkgnd returns TRUE so nothing is
    // erased before it.
    PaintBackground(*this, m_bmpBackground);
    return 0;
}

LRESULT CLightingDlg::OnLButtonDown(WPARAM, LPARAM point) {
    CloseEffectMenu();
    // Client coordinates are signed 16-bit values in lParam.
    const POINT click = {(short)LOWORD(point), (short)HIWORD(point)};
    if (PtInRect(&m_rcPalette, click)) {
        COLORREF pixel = CLR_INVALID;
        {
            // The device context is scoped to this block so it is released before ShowRgb redraws
            // the controls.
            CClientDC dc(this);
            pixel = dc.GetPixel(click.x, click.y);
        }
        // CLR_INVALID (no pixel could be read) is no colour either.
        if (pixel != CLR_INVALID && pixel >= kDarkestPick) {
            m_crCurrent = pixel;
            ShowRgb(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
            if (m_pData && m_pData->Lighting.byLightEffect == LIGHT_EFFECT_SINGLE_COLOUR)
                m_pData->Lighting.byLightColor = MakeColour(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
        }
    }
    return Default();
}

LRESULT CLightingDlg::OnTimer(WPARAM id, LPARAM) {
    // One-shot: the timer is killed after the edits are taken over.
    if (id == LIGHT_RGB_TIMER) {
        CommitChangedEdits();
        KillTimer(LIGHT_RGB_TIMER);
    }
    return Default();
}

// wParam carries the position and lParam the id of the slider; the id picks the record field,
// stored as a byte. An unknown id changes nothing, and 1 is returned in every case.
LRESULT CLightingDlg::OnSliderPos(WPARAM position, LPARAM id) {
    if (!m_pData) return 1;
    tagLIGHT_SETTING& light = m_pData->Lighting;
    struct tagSLIDER_FIELD {
        UINT id;
        CPngHSliderBar* slider;
        BYTE* field;
    };
    const tagSLIDER_FIELD fields[] = {{LIGHT_SLIDER_BRIGHT, &m_sliderBright, &light.byLightBright},
                                      {LIGHT_SLIDER_SPEED, &m_sliderSpeed, &light.byLightSpeed},
                                      {LIGHT_SLIDER_COLOUR, &m_sliderColour, &light.byLightColorType}};
    for (const tagSLIDER_FIELD& field : fields) {
        if ((UINT)id != field.id) continue;
        if (field.slider->m_nPos != (int)position) {
            field.slider->m_nPos = (int)position;
            field.slider->Invalidate();
        }
        *field.field = (BYTE)position;
    }
    return 1;
}
