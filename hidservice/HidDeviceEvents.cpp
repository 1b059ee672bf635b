// What Linkward does with the keyboard's own reports: lighting changed on the
// keyboard is saved, a profile chosen there becomes current, and keys that
// launch programs are carried out on the PC.
#include "HidWnd.h"
#include "DeviceReports.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "Messages.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"

namespace {

// Event codes of WM_DEVICE_EVENT's low byte; any other code is a key's matrix index.
const BYTE DEVICE_EVENT_PROFILE = 0xDA;
const BYTE DEVICE_EVENT_DIRECTION = 0xDB;
const BYTE DEVICE_EVENT_BRIGHTNESS = 0xDC;
const BYTE DEVICE_EVENT_EFFECT = 0xDF;
const BYTE DEVICE_EVENT_FUNCTION = 0xFE;
const BYTE DEVICE_FUNCTION_CHOOSE_PROFILE = 4;

}  // namespace

void CHidWnd::KeepUnsavedLighting(int slot, const UnsavedLighting& change) {
    for (UnsavedLighting& kept : m_unsavedLighting[slot]) {
        if (kept.field != change.field) continue;
        kept = change;
        return;
    }
    m_unsavedLighting[slot].push_back(change);
}

void CHidWnd::SaveLightingChange(BYTE tagLIGHT_SETTING::*field, BYTE stored, UINT notice) {
    // The change belongs to the current slot: its file as it is now, under its
    // name as it is now, gets this value changed, with those the keyboard
    // reported before and that could not be saved then. A file that could not
    // be read is not written over, and the page hears only of what was saved.
    RefreshFromDisk();
    const int slot = m_settings.Profile;
    KeepUnsavedLighting(slot, {field, stored, notice});
    if (!SelectProfile(slot, TRUE)) return;
    std::vector<UnsavedLighting>& unsaved = m_unsavedLighting[slot];
    for (const UnsavedLighting& change : unsaved) m_settings.CurrentData.Lighting.*change.field = change.value;
    if (!WriteProfileFile(m_settings.CurrentData, CurrentProfileName().c_str(), nullptr)) return;
    for (const UnsavedLighting& change : unsaved) PostToSettingsPage(change.notice, slot, change.value);
    unsaved.clear();
}

LRESULT CHidWnd::OnDeviceEvent(WPARAM wParam, LPARAM lParam) {
    const BYTE code = (BYTE)(lParam & 0xFF);
    const BYTE subCode = (BYTE)((lParam >> 16) & 0xFF);
    BYTE value = (BYTE)(wParam & 0xFF);
    switch (code) {
    case DEVICE_EVENT_EFFECT:
        if (value <= 9) SaveLightingChange(&tagLIGHT_SETTING::byLightEffect, value, WM_LIGHT_EFFECT_CHANGED);
        break;
    case DEVICE_EVENT_DIRECTION:
        if (value <= 1) SaveLightingChange(&tagLIGHT_SETTING::byLightEffectDirect, value, WM_LIGHT_DIRECTION_CHANGED);
        break;
    case DEVICE_EVENT_BRIGHTNESS:
        // Reported on the scale the lighting report sends (0..4): stored as it
        // is, so that every level, the top one included, survives the next read.
        if (value <= 4) SaveLightingChange(&tagLIGHT_SETTING::byLightBright, value, WM_LIGHT_BRIGHTNESS_CHANGED);
        break;
    case DEVICE_EVENT_PROFILE:
        if (value == 6) value = 0;
        if (value < PROFILE_SLOT_COUNT && value != m_settings.Profile) SwitchToSlot(value);
        break;
    case DEVICE_EVENT_FUNCTION:
        // The value is the slot plus one.
        if (subCode == DEVICE_FUNCTION_CHOOSE_PROFILE && value >= 1 && value - 1 < PROFILE_SLOT_COUNT &&
            value - 1 != m_settings.Profile)
            SwitchToSlot(value - 1);
        break;
    default: {
        // Media and Windows keys are carried out by the keyboard itself.
        const tagFUNCTION_DEVICE_CODE* row = FindFunctionByDeviceCode(value);
        if (!row || row->nFunction == KEYFUNC_LAUNCH_PROGRAM) HandleKeyFunction(code, subCode != 0);
        break;
    }
    }
    return 1;
}

int CHidWnd::FindKeySlot(int matrixIndex) const {
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot)
        if (KeyMatrixIndex(slot) == (matrixIndex & 0xFF)) return slot;
    return 255;
}

void CHidWnd::HandleKeyFunction(int matrixIndex, BOOL pressed) {
    int slot = FindKeySlot(matrixIndex);
    if (slot == 255 || !pressed) return;
    RefreshFromDisk();
    if (!SelectProfile(m_settings.Profile, TRUE)) return;
    switch (m_settings.CurrentData.ButtonSet[slot].byBtnFun) {
    case KEYFUNC_LAUNCH_DIRECT: ::PostMessageW(m_hWnd, WM_LAUNCH_PROGRAM, 0, slot); break;
    case KEYFUNC_LAUNCH_PROGRAM:
        if (m_bLaunchLimit) break;
        m_bLaunchLimit = TRUE;
        SetTimer(TIMER_LAUNCH_LIMIT, 500);
        ::PostMessageW(m_hWnd, WM_LAUNCH_PROGRAM, 0, slot);
        break;
    case KEYFUNC_MODE_SWITCH1:
    case KEYFUNC_MODE_SWITCH2:
    case KEYFUNC_MODE_SWITCH3: {
        // Each mode key names one profile (1, 2, 3); on the current one it goes to PC mode.
        int target = m_settings.CurrentData.ButtonSet[slot].byBtnFun - KEYFUNC_MODE_SWITCH1 + 1;
        if (target == m_settings.Profile) target = 0;
        if (!m_driver.IsOpen()) m_driver.OpenDevice();
        SelectProfile(target, FALSE);
        break;
    }
    }
}
