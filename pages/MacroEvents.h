// The data side of the macro editor: the buffer of 80 events being edited,
// the rows the event list shows for them, the recorder that turns hook reports
// into events, and the editing rules (delete, moves, delay and key edits).
// Nothing here touches a window, so the rules are tested on their own.
#pragma once
#include <windows.h>

#include <string>

#include "HookInput.h"
#include "ProfileRecords.h"

// Bitmap resources of the library shown as the icons of the event rows.
const int MACRO_ICON_BUTTON_UP = 4020;
const int MACRO_ICON_BUTTON_DOWN = 4021;
const int MACRO_ICON_MOVE_X = 4022;
const int MACRO_ICON_MOVE_Y = 4023;
const int MACRO_ICON_KEY_DOWN = 4024;
const int MACRO_ICON_KEY_UP = 4025;

// Device codes of the events that are no keyboard keys.
const BYTE MACRO_CODE_KEYPAD_ENTER = 0x58;
const BYTE MACRO_CODE_LEFT_BUTTON = 0xB7;
const BYTE MACRO_CODE_RIGHT_BUTTON = 0xB8;
const BYTE MACRO_CODE_MIDDLE_BUTTON = 0xB9;
const BYTE MACRO_CODE_MOVE_Y_PLUS = 0xBC;
const BYTE MACRO_CODE_MOVE_Y_MINUS = 0xBD;
const BYTE MACRO_CODE_MOVE_X_MINUS = 0xBE;
const BYTE MACRO_CODE_MOVE_X_PLUS = 0xBF;

const int MACRO_DELAY_MIN = 1;
const int MACRO_DELAY_MAX = 32767;
const int MACRO_FIXED_DELAY = 20;  // every delay in record-delay mode
const int MACRO_REPEAT_MAX = 65534;

// One row of the event list: its text and its icon resource.
struct tagMACRO_ROW {
    std::wstring strText;
    int nIcon;
};

enum MACRO_MOVE { MACRO_MOVE_UP, MACRO_MOVE_DOWN, MACRO_MOVE_TOP, MACRO_MOVE_BOTTOM };

inline bool IsPressEvent(const tagMACRO_EVENT& event) { return (event.attributeH & 0x80) != 0; }
// The delay before the event, or a move's distance.
inline int EventValue(const tagMACRO_EVENT& event) { return (event.attributeH & 0x7F) * 256 + event.attributeL; }
inline bool IsEndEvent(const tagMACRO_EVENT& event) { return !event.attributeH && !event.attributeL && !event.map; }
tagMACRO_EVENT MakeMacroEvent(bool press, int value, BYTE code);

// The row the event list shows for a stored event.
tagMACRO_ROW MacroEventRow(const tagMACRO_EVENT& event);

// The buffer of the macro being edited. Slots after the last event are zero;
// m_nCount is also the number of rows of the event list.
class CMacroEvents {
public:
    CMacroEvents() { Clear(); }

    tagMACRO_EVENT m_Events[MACRO_EVENT_COUNT];
    int m_nCount;

    void Clear();
    // Takes a macro's events up to its end; the slots after it become zero.
    void Load(const tagMACRO_EVENT (&events)[MACRO_EVENT_COUNT]);
    // Events from slot 0 up to the first end event, at most 80.
    int CountStored() const;

    // FALSE while the key is still held in the events recorded so far.
    BOOL CanRecordPress(int virtualKey) const;

    // Deletes event row; newSelection gets the row to select (-1 none).
    // FALSE when there is no such row.
    BOOL Delete(int row, int* newSelection);
    // FALSE when the move is impossible; newSelection gets the moved row.
    BOOL Move(MACRO_MOVE move, int row, int* newSelection);

    // A delay typed into the row editor, held to 1..32767; the press flag stays.
    void SetDelay(int row, int typed);
    void SetKey(int row, BYTE code);
};

// What the recorder did with one hook report.
enum MACRO_RECORD_RESULT {
    MACRO_RECORD_IGNORED,  // not taken: no recording, a repeat, a held key, an excluded click
    MACRO_RECORD_LIMIT,    // the buffer is full: the recording has stopped, warn the user
    MACRO_RECORD_TAKEN,    // taken; a row was added when addedRow says so
};

// Records WM_HOOK_INPUT reports into a CMacroEvents.
class CMacroRecorder {
public:
    BOOL m_bRecording = FALSE;
    BOOL m_bLimitReached = FALSE;
    BOOL m_bFixedDelay = FALSE;  // record-delay mode: every delay is 20 ms
    WPARAM m_lastWParam = 0;
    LPARAM m_lastLParam = 0;
    DWORD m_dwLastEventTime = 0;  // 0: no event recorded yet in this recording

    void Start();
    void Stop();

    // One report at tick count now. excludedClick tells that the cursor was in
    // the dialog's exclusion rectangle (only looked at for mouse-button reports).
    // A stored event's row goes to row and addedRow is set.
    MACRO_RECORD_RESULT Record(CMacroEvents& events, const CHookInput& input, DWORD now, BOOL excludedClick,
                               tagMACRO_ROW* row, BOOL* addedRow);
};
