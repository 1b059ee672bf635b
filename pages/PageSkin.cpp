// The page's looks: its shape, the skinned buttons cut from the state images,
// the keyboard picture and the key looks that tell each key's function class.
#include "PageInfoDlg.h"

#include "DialogSkin.h"
#include "ImageHelpers.h"
#include "KeyFunctions.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "SkinFactory.h"
#include "SkinLookup.h"
#include "StartupTrace.h"
#include "StringFormat.h"

namespace {

// Key slots without a key on this keyboard; their buttons exist, hidden.
const int kMissingKeys[] = {92, 96, 108};
const int kEnterKeySlot = 70;

// Frames of a key button: 0 the disabled look, 1 the assigned look; 2 is
// past both, so the button draws its normal image.
const int kFrameDisabled = 0, kFrameAssigned = 1, kFrameDefault = 2;

// Repainted on every refresh of the key looks.
const RECT kRefreshStrip = {4, 172, 201, 185};

const int kOwnFontHeight = -1;
const int kCaptionFontHeight = 14;

int KeyFrameFor(BYTE functionClass) {
    if (functionClass == KEYCLASS_DEFAULT) return kFrameDefault;
    if (functionClass == KEYCLASS_DISABLE) return kFrameDisabled;
    return kFrameAssigned;
}

bool IsMissingKey(int slot) {
    for (int missing : kMissingKeys)
        if (missing == slot) return true;
    return false;
}

std::wstring KeyEntryName(int slot) { return FormatText(L"BUTTON_%d", slot + 1); }

bool UsesUkImages() { return CaptionText(L"GLOBAL", L"LANG") == L"UK"; }

std::wstring SkinImageName(const wchar_t* key) { return GetXmlValue(g_docSkins, L"MAIN", key); }

// A command-row control: where it is, what it says, how it looks.
struct PageControlSpec {
    const wchar_t* layoutKey;
    const wchar_t* captionKey;  // in MAIN of the language document; null: none
    const wchar_t* tooltipKey;  // in MAIN; null: the layout name the factory set
    int alignment;              // 1 centred, 0 left
    int fontHeight;
    bool whiteText;
};

}  // namespace

void CPageInfoDlg::SetPageShape(CSkinPicture& mask) {
    CBitmap* bitmap = mask.Bitmap();
    HRGN region = BitmapToRegion((HBITMAP)bitmap->GetSafeHandle());
    if (!region || !SetWindowRgn(region, TRUE)) {
        if (region) DeleteObject(region);
        MessageBox(L"error");
    }
    // Decoded pictures are bottom-up sections: their height is positive.
    const SIZE size = bitmap->GetSize();
    if (bitmap->GetSafeHandle()) MoveWindow(0, 0, size.cx, size.cy, TRUE);
}

void CPageInfoDlg::BuildSkin() {
    const std::wstring stateFolder =
        FormatText(UsesUkImages() ? L"%sSkins\\Languages\\UK\\" : L"%sSkins\\", g_szLibraryFolder);
    auto statePath = [&](const wchar_t* key) {
        return FormatText(L"%s%s", stateFolder.c_str(), SkinImageName(key).c_str());
    };
    // The page's shape and picture decode on a thread of their own while the
    // buttons are made (which takes far longer under Wine); every other state
    // picture is decoded when a button first shows one of its looks, and the
    // buttons drop them once cut. The first paint shows the checked profile
    // button, and in PC mode or for assigned keys the disabled and assigned
    // looks: those decode meanwhile too.
    auto statePicture = [&](const wchar_t* key) { return std::make_shared<CSkinPicture>(statePath(key)); };
    CSkinPicture mask(SkinPicturePath(L"MAIN", L"MAIN_MASK"));
    m_pagePicture = statePicture(L"MAIN_NORMAL");
    const SkinPictureRef overPicture = statePicture(L"MAIN_OVER"), downPicture = statePicture(L"MAIN_DOWN"),
                         disabledPicture = statePicture(L"MAIN_DISABLE"), setPicture = statePicture(L"MAIN_SET");
    CSkinPicture::DecodeInBackground(
        {&mask, m_pagePicture.get(), downPicture.get(), disabledPicture.get(), setPicture.get()});
    StartupMark("pictures decoding");

    tagSKIN_LAYOUT layout = {};
    layout.pictures[CBitmapBtn::LOOK_NORMAL] = m_pagePicture;
    layout.pictures[CBitmapBtn::LOOK_OVER] = overPicture;
    layout.pictures[CBitmapBtn::LOOK_DOWN] = downPicture;
    layout.pictures[CBitmapBtn::LOOK_DISABLED] = disabledPicture;
    CreatePageButtons(layout);
    StartupMark("command and profile buttons");

    tagSKIN_RECT iconRect = {};
    ParseSkinRect(GetXmlValue(g_docButtons, L"MAIN", L"PROFILE_ICON").c_str(), iconRect);
    m_rcProfileIcon = iconRect.rcPos;

    CreateKeyButtons(layout, stateFolder, disabledPicture, setPicture);
    StartupMark("key buttons");

    SetPageShape(mask);
    StartupMark("page mask and shape");
    if (m_pBackground) {
        GdipDisposeImage(m_pBackground);
        m_pBackground = nullptr;
    }
    // The picture is always the one in Skins; outside the UK skin it is the
    // page picture decoded above, and copying that spares a second decode.
    HBITMAP pageBitmap = (HBITMAP)m_pagePicture->Bitmap()->GetSafeHandle();
    if (!UsesUkImages() && pageBitmap) GdipCreateBitmapFromHBITMAP(pageBitmap, nullptr, &m_pBackground);
    if (!m_pBackground) GdipCreateBitmapFromFile(SkinPicturePath(L"MAIN", L"MAIN_NORMAL").c_str(), &m_pBackground);
    StartupMark("background picture");
}

void CPageInfoDlg::CreatePageButtons(const tagSKIN_LAYOUT& layout) {
    static const PageControlSpec kCommandSpecs[PAGE_COMMAND_COUNT] = {
        /* CMD_MIN */ {L"BUTTON_MIN", L"BUTTON_MIN", nullptr, 1, kOwnFontHeight, false},
        /* CMD_CLOSE */ {L"BUTTON_CLOSE", L"BUTTON_CLOSE", nullptr, 1, kOwnFontHeight, false},
        /* CMD_SETTING */ {L"BUTTON_SETTING", L"BUTTON_SETTING", nullptr, 1, kOwnFontHeight, false},
        /* CMD_OK */ {L"BUTTON_OK", L"OK", nullptr, 1, kCaptionFontHeight, true},
        /* CMD_CANCEL */ {L"BUTTON_CANCEL", L"CANCEL", nullptr, 1, kCaptionFontHeight, true},
        /* CMD_APPLY */ {L"BUTTON_APPLY", L"APPLY", nullptr, 1, kCaptionFontHeight, true},
        /* CMD_MACRO */ {L"BUTTON_MACRO", L"MACRO", nullptr, 1, kCaptionFontHeight, true},
        /* CMD_LAUNCH */ {L"BUTTON_LAUNCH", L"LAUNCH", nullptr, 1, kCaptionFontHeight, true},
        /* CMD_RESET */ {L"BUTTON_RESET", L"RESETPROFILE", L"DEFAULT", 1, kCaptionFontHeight, true},
        /* CMD_BACKLIGHT */ {L"BUTTON_BACKLIGHT", nullptr, nullptr, 1, kOwnFontHeight, false},
        /* CMD_IMPORT */ {L"BUTTON_IMPORT", L"IMPORT", L"IMPORT", 1, kCaptionFontHeight, true},
        /* CMD_EXPORT */ {L"BUTTON_EXPORT", L"EXPORT", L"EXPORT", 1, kCaptionFontHeight, true},
    };
    static const PageControlSpec kFuncTextSpec = {L"BUTTON_FUNC_TEXT", nullptr, nullptr, 0, kOwnFontHeight, true};
    static const PageControlSpec kKeyTextSpec = {L"BUTTON_KEY_TEXT", nullptr, nullptr, 1, kOwnFontHeight, true};

    auto create = [&](CBitmapBtn& button, const PageControlSpec& spec, const std::wstring& layoutKey,
                      const std::wstring& caption) {
        CreateSkinButton(layout, &button, L"MAIN", layoutKey.c_str(), this, FALSE, spec.alignment, 0, spec.fontHeight);
        if (!caption.empty()) button.SetCaption(caption.c_str(), 0, TRUE);
        if (spec.tooltipKey) button.SetTooltipText(CaptionText(L"MAIN", spec.tooltipKey).c_str());
        if (spec.whiteText) SetTextColours(button, kWhite, kWhite);
    };
    auto captionOf = [&](const PageControlSpec& spec) {
        return spec.captionKey ? CaptionText(L"MAIN", spec.captionKey) : std::wstring();
    };

    // Creation order is the z-order the skin was drawn for.
    for (int command : {CMD_SETTING, CMD_MIN, CMD_CLOSE, CMD_OK, CMD_APPLY, CMD_CANCEL}) {
        create(m_btnCommand[command], kCommandSpecs[command], kCommandSpecs[command].layoutKey,
               captionOf(kCommandSpecs[command]));
    }
    create(m_lblFuncText, kFuncTextSpec, kFuncTextSpec.layoutKey, L"");
    create(m_lblKeyText, kKeyTextSpec, kKeyTextSpec.layoutKey, L"");
    static const PageControlSpec kProfileSpec = {nullptr, nullptr, nullptr, 1, kCaptionFontHeight, true};
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        create(m_btnProfile[slot], kProfileSpec, FormatText(L"BUTTON_PROFILE_%d", slot), ProfileCaption(slot));
    for (int command : {CMD_MACRO, CMD_LAUNCH, CMD_BACKLIGHT, CMD_RESET, CMD_EXPORT, CMD_IMPORT}) {
        create(m_btnCommand[command], kCommandSpecs[command], kCommandSpecs[command].layoutKey,
               captionOf(kCommandSpecs[command]));
    }
}

std::wstring CPageInfoDlg::ProfileCaption(int slot) {
    if (slot == 0) return CaptionText(L"MAIN", L"PCMODE");
    return FormatText(L"%s%d", CaptionText(L"MAIN", L"PROFILE").c_str(), slot);
}

void CPageInfoDlg::CreateKeyButtons(const tagSKIN_LAYOUT& pageLayout, const std::wstring& stateFolder,
                                    const SkinPictureRef& disabledPicture, const SkinPictureRef& setPicture) {
    CXmlDoc keyboardLayout;
    LoadXmlFile(
        FormatText(L"%s%s", UsesUkImages() ? stateFolder.c_str() : g_szLibraryFolder, L"KeyboardButtons.xml").c_str(),
        keyboardLayout);
    tagSKIN_LAYOUT layout = pageLayout;
    layout.pLayoutDoc = &keyboardLayout;

    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        CBitmapBtnEx& key = m_btnKey[slot];
        const std::wstring entry = KeyEntryName(slot);
        CreateSkinButton(layout, &key, L"KEYBOARD", entry.c_str(), this, TRUE, 1, 0, kOwnFontHeight);
        if (slot == kEnterKeySlot) key.SetRegionFromImage(SkinFilePath(L"EnterMask.bmp").c_str());
        key.ActivateTooltip(FALSE);

        tagSKIN_RECT place = {};
        ParseSkinRect(GetXmlValue(keyboardLayout, L"KEYBOARD", entry.c_str()).c_str(), place);
        const RECT& r = place.rcPos;
        key.AddFrame(disabledPicture, r.left, r.top, r.right, r.bottom);
        key.AddFrame(setPicture, r.left, r.top, r.right, r.bottom);
    }
    for (int missing : kMissingKeys) m_btnKey[missing].ShowWindow(SW_HIDE);
}

void CPageInfoDlg::SetCaptions() {
    struct {
        int command;
        const wchar_t* key;
    } const captions[] = {
        {CMD_OK, L"OK"},       {CMD_CANCEL, L"CANCEL"},      {CMD_APPLY, L"APPLY"},
        {CMD_MACRO, L"MACRO"}, {CMD_RESET, L"RESETPROFILE"},
    };
    for (const auto& caption : captions)
        m_btnCommand[caption.command].SetCaption(CaptionText(L"MAIN", caption.key).c_str(), 0, TRUE);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        m_btnProfile[slot].SetCaption(ProfileCaption(slot).c_str(), 0, TRUE);

    ReloadSubDialogCaptions();
    Invalidate();
}

void CPageInfoDlg::EnableKeyButtons(BOOL enable) {
    for (CBitmapBtnEx& key : m_btnKey) key.EnableWindow(enable);
    if (m_nSelectedKey >= 0 && m_btnKey[m_nSelectedKey].m_bChecked) {
        m_btnKey[m_nSelectedKey].SetChecked(FALSE);
    }
    m_lblFuncText.SetCaption(L"", 5, TRUE);
    m_lblKeyText.SetCaption(L"", 0, TRUE);
}

void CPageInfoDlg::UpdateKeyLook(int slot) {
    CBitmapBtnEx& key = m_btnKey[slot];
    int frame = KeyFrameFor(m_Settings.CurrentData.ButtonSet[slot].bySelFunc);
    if (frame != key.m_nCurFrame) {
        key.m_nCurFrame = frame;
        key.Invalidate();
    }
}

void CPageInfoDlg::RefreshKeyStates() {
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) UpdateKeyLook(slot);
    if (m_btnCommand[CMD_BACKLIGHT].m_bChecked) ReloadLightingDialog();
    InvalidateRect(&kRefreshStrip);
}

void CPageInfoDlg::ShowKeyButtons(BOOL show) {
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot) {
        if (show && IsMissingKey(slot)) continue;
        m_btnKey[slot].ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CPageInfoDlg::CheckProfileButton(int slot) {
    for (int other = 0; other < PROFILE_SLOT_COUNT; ++other) m_btnProfile[other].SetChecked(other == slot);
}
