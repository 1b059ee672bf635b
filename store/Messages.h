// Window messages between the system's programs, the tray program, the hook
// and transport libraries and the controls. The numbers travel between
// processes and libraries that are built apart: never change one.
#pragma once

// To Linkward's hidden window "Orvek RT-P52 Keyboard_Hid".
const unsigned WM_PROFILE_UPLOAD = 0x650;        // wParam lighting flag, lParam 1: reset first
const unsigned WM_SETTINGS_RELOAD = 0x651;       // reload all settings from disk
const unsigned WM_PROFILE_SELECTED = 0x658;      // page -> Linkward wParam slot; Linkward -> page lParam slot
const unsigned WM_LIGHTING_UPLOAD = 0x668;       // wParam slot
const unsigned WM_UPLOAD_PROGRESS_SHOW = 0x670;  // show the loading bar
const unsigned WM_DEVICE_REOPEN = 0x900;         // close and reopen the HID link
const unsigned WM_DEVICE_EVENT = 0x656;          // decoder -> Linkward: wParam value, lParam sub-code << 16 | event
const unsigned WM_LAUNCH_PROGRAM = 0x660;        // Linkward -> itself: lParam key slot
const unsigned WM_DEVICE_STATUS_REPLY = 0x5567;  // decoder -> "Orvek RT-P52 Keyboard_Hid": wParam 1 or 0
// The page announces its next request (PageRequests.h): wParam its number,
// lParam what it asks and for which slot.
const unsigned WM_PAGE_REQUEST = 0x66C;

// Transport library -> the driver's window: wParam 1, lParam four 32-bit values.
const unsigned WM_HID_NOTIFY = 0x502;

// Linkward -> the settings page.
const unsigned WM_LIGHT_EFFECT_CHANGED = 0x65A;      // wParam slot, lParam effect
const unsigned WM_LIGHT_DIRECTION_CHANGED = 0x65C;   // wParam slot, lParam direction
const unsigned WM_LIGHT_BRIGHTNESS_CHANGED = 0x65D;  // wParam slot, lParam brightness
const unsigned WM_DEVICE_TOGGLE_CHANGED = 0x460;     // wParam 1 or 0
// A request the page announced has ended (PageRequests.h): wParam its
// number, lParam how, and the slot current after it.
const unsigned WM_REQUEST_ANSWERED = 0x669;
// Linkward has started (lParam the current slot): requests made of an earlier
// Linkward will never be answered, and config.ini's marks say what is not sent.
const unsigned WM_LINKWARD_STARTED = 0x66D;
// A lighting change made on the keyboard could not be kept in the slot's
// profile file (wParam the slot, lParam the error): Linkward has given up.
// wParam KEYBOARD_CHANGE_SLOT_UNKNOWN: it was made before Linkward could read
// config.ini, which names the slot; lParam is why config.ini could not be read.
const unsigned WM_KEYBOARD_CHANGE_NOT_KEPT = 0x66E;
const unsigned KEYBOARD_CHANGE_SLOT_UNKNOWN = 0xFF;
// config.ini could not be made to name the current slot (wParam the error);
// Linkward tries again until it can.
const unsigned WM_SLOT_UNRECORDED = 0x66B;

// Linkward -> frame and tray window: wParam 1 attached, 0 removed (the
// driver's own notice to Linkward carries the state in lParam instead).
const unsigned WM_DEVICE_PLUG_CHANGED = 0x5401;
const unsigned WM_DEVICE_STEP = 0x5400;  // -> frame: lParam < 0 previous device, else next

// Inside the settings library.
const unsigned WM_HOOK_INPUT = 0x40A;    // hook library -> installhook's window
const unsigned WM_KEY_ASSIGNED = 0x665;  // key assignment dialog -> page, wParam 0x1D1
const unsigned WM_PAGE_ENABLE = 0x664;   // dialogs -> page: wParam 0 recording starts, 1 ends
// Dialogs and the page itself -> page: what the user was in the middle of (a
// sub-dialog, a question) has ended; a profile chosen on the keyboard meanwhile
// is followed now.
const unsigned WM_USER_ACTION_ENDED = 0x666;
// The page to itself: the profile it shows could not be read; told once the
// page runs.
const unsigned WM_PROFILE_READ_FAILED = 0x667;

// Control notifications to their parents.
const unsigned WM_BTNMENU_SELECT = 0x501;
const unsigned WM_RENAME_DONE = 0x503;
const unsigned WM_LIST_DBLCLK = 0x507;
const unsigned WM_SLIDER_POS = 0x470;
const unsigned WM_BTN_PRESSED = 0x4E4;
const unsigned WM_BTN_DRAGOVER = 0x4E3;
const unsigned WM_BTN_DROP = 0x591;
const unsigned WM_CLREDIT_KEYUP = 0x1402;  // wParam virtual key
const unsigned WM_SKINSCROLL_RELAYOUT = 0x464;
const unsigned WM_SETTINGMENU_SELECT = 0x10001;
const unsigned WM_MEDIAMENU_SELECT = 0x10002;
const unsigned WM_MACROMENU_SELECT = 0x10003;

// Drop-target callbacks sent to the registered window: wParam a COleDropInfo*
// (0 for the leave), lParam 0; the window's result goes back to OLE.
const unsigned WM_OLE_DRAGENTER = 3000;
const unsigned WM_OLE_DRAGOVER = 3001;
const unsigned WM_OLE_DROP = 3002;
const unsigned WM_OLE_DROPEX = 3003;
const unsigned WM_OLE_DRAGLEAVE = 3004;

// The skinned button's WM_COMMAND notifications.
const unsigned BTN_NOTIFY_TOGGLE = 23;    // wParam
const unsigned BTN_NOTIFY_REPEAT = 122;   // wParam
const unsigned BTN_NOTIFY_RCLICK = 0xFF;  // high word of wParam, control id in the low word
