// What Linkward does with the keyboard's own reports: lighting changed on the
// keyboard is saved, a profile chosen there becomes current, and keys that
// launch programs are carried out on the PC.
#include <memory>

#include "HidWnd.h"
#include "DeviceEvents.h"
#include "DeviceReports.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "Messages.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "ProfileFile.h"
#include "WindowLookup.h"

namespace {

// The lighting values the keyboard reports, in the order of CHidWnd's
// KeyboardValue fields, with the page's notice of each.
struct KeyboardLightingField {
    BYTE tagLIGHT_SETTING::*field;
    UINT notice;
};
const KeyboardLightingField kLightingFields[] = {
    {&tagLIGHT_SETTING::byLightEffect, WM_LIGHT_EFFECT_CHANGED},
    {&tagLIGHT_SETTING::byLightEffectDirect, WM_LIGHT_DIRECTION_CHANGED},
    {&tagLIGHT_SETTING::byLightBright, WM_LIGHT_BRIGHTNESS_CHANGED},
};
enum { FIELD_EFFECT, FIELD_DIRECTION, FIELD_BRIGHTNESS };

}  // namespace

void CHidWnd::TakeKeyboardLighting(int field, BYTE value) {
    // Before config.ini could be read Linkward knows no slot to keep it for.
    UnsavedLighting& unsaved = m_bSlotKnown ? m_unsavedLighting[m_settings.Profile] : m_lightingOfUnknownSlot;
    unsaved.pending[field] = true;
    unsaved.value[field] = value;
    // Tried once: the retry timer tries again soon, while the keyboard's next
    // events are answered.
    CStoreReadsTriedOnce once;
    if (!m_bSlotKnown || !SaveKeyboardLighting(m_settings.Profile)) ArmRetry();
}

bool CHidWnd::SaveKeyboardLighting(int slot) {
    UnsavedLighting& unsaved = m_unsavedLighting[slot];
    if (!unsaved.Any()) return true;
    if (!m_bSettingsRead) return false;
    // The slot's file, under its name as it is now, gets the fields the
    // keyboard changed and nothing else, in one hold of the data folder's
    // lock: a save of the page's meanwhile keeps its own. A file that could
    // not be read is not written over, and the page hears only of what was
    // saved.
    RefreshFromDisk();
    const UnsavedLighting saving = unsaved;
    std::unique_ptr<tagPROFILE_DATA> saved(new tagPROFILE_DATA);
    BOOL writeFailed = FALSE;
    const StoreReadResult read = ChangeProfileFile(
        ProfileName(slot).c_str(), slot,
        [&](tagPROFILE_DATA& data, StoreReadResult) {
            for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field)
                if (saving.pending[field]) data.Lighting.*kLightingFields[field].field = saving.value[field];
            *saved = data;
            return true;
        },
        &writeFailed);
    if (read == STORE_UNREADABLE || writeFailed) {
        unsaved.error = GetLastError();
        return false;
    }
    unsaved = UnsavedLighting();
    if (slot == m_settings.Profile) {
        ClampProfileData(*saved, 0);
        m_settings.CurrentData = *saved;
    }
    for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field)
        if (saving.pending[field]) PostToSettingsPage(kLightingFields[field].notice, slot, saving.value[field]);
    return true;
}

LRESULT CHidWnd::OnDeviceEvent(WPARAM wParam, LPARAM lParam) {
    const BYTE code = (BYTE)(lParam & 0xFF);
    const BYTE subCode = (BYTE)((lParam >> 16) & 0xFF);
    BYTE value = (BYTE)(wParam & 0xFF);
    // From here on an upload no longer counts it as reported and not handled.
    m_driver.NoteEventHandled(code, subCode, value);
    switch (code) {
    case DEVICE_EVENT_EFFECT:
        if (value <= 9) TakeKeyboardLighting(FIELD_EFFECT, value);
        break;
    case DEVICE_EVENT_DIRECTION:
        if (value <= 1) TakeKeyboardLighting(FIELD_DIRECTION, value);
        break;
    case DEVICE_EVENT_BRIGHTNESS:
        // Reported on the scale the lighting report sends (0..4): stored as it
        // is, so that every level, the top one included, survives the next read.
        if (value <= 4) TakeKeyboardLighting(FIELD_BRIGHTNESS, value);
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
    if (slot == 255 || !pressed || !m_bSettingsRead) return;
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
