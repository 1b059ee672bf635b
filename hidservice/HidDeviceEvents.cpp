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
    KeyboardValue taken;
    taken.reported = true;
    taken.value = value;
    // Before config.ini could be read Linkward knows no slot to keep it for.
    if (!m_bSlotKnown) {
        m_lightingOfUnknownSlot[field] = taken;
        ArmRetry();
        return;
    }
    const int slot = m_settings.Profile;
    m_keyboardLighting[slot][field] = taken;
    if (!SaveKeyboardLighting(slot)) ArmRetry();
}

bool CHidWnd::SaveKeyboardLighting(int slot) {
    KeyboardValue(&values)[KEYBOARD_LIGHTING_FIELDS] = m_keyboardLighting[slot];
    bool unsaved = false;
    for (const KeyboardValue& value : values) unsaved = unsaved || (value.reported && !value.saved);
    if (!unsaved) return true;
    // The slot's file as it is now, under its name as it is now, gets the
    // values changed. A file that could not be read is not written over,
    // and the page hears only of what was saved.
    if (!m_bSettingsRead) return false;
    RefreshFromDisk();
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA);
    if (LoadSlotProfile(slot, *data) == STORE_UNREADABLE) return false;
    for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field)
        if (values[field].reported && !values[field].saved)
            data->Lighting.*kLightingFields[field].field = values[field].value;
    if (!WriteProfileFile(*data, ProfileName(slot).c_str(), nullptr)) return false;
    if (slot == m_settings.Profile) m_settings.CurrentData = *data;
    for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field) {
        KeyboardValue& value = values[field];
        if (!value.reported || value.saved) continue;
        value.saved = true;
        const WORD notice = NextNotice();
        value.toldPage = PostToSettingsPage(kLightingFields[field].notice, PackValueNotice(slot, notice), value.value);
        value.told = value.toldPage ? notice : 0;
    }
    return true;
}

bool CHidWnd::KeepKeyboardLighting(int slot, const PageRequestTag& tag, tagLIGHT_SETTING& lighting) {
    const HWND page = FindSettingsPage();
    bool changed = false;
    for (int field = 0; field < KEYBOARD_LIGHTING_FIELDS; ++field) {
        KeyboardValue& value = m_keyboardLighting[slot][field];
        if (!value.reported) continue;
        // Heard of: kept in the file before the asking page could be told, or
        // told to it before it made the request (a request as documented
        // says nothing, and is taken as made). Then the page's value is the
        // later one.
        const bool heard = value.saved && (value.toldPage == nullptr || value.toldPage != page || !tag.Present() ||
                                           !IsOrderedAfter(value.told, tag.heard));
        if (heard) {
            value.reported = false;
            continue;
        }
        BYTE& held = lighting.*kLightingFields[field].field;
        changed = changed || held != value.value;
        held = value.value;
    }
    return changed;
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
