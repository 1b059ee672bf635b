/*
 * Builds and reads the packed macro events, turns them into event-list rows, and keeps the editing
 * and recording rules over the fixed event buffer. Each event holds a press flag in the top bit of
 * attributeH, a 15-bit value (a delay, or a move's distance) across the low seven bits of
 * attributeH and all of attributeL, and a device code in map; an all-zero event ends the macro.
 * CMacroRecorder::Record appends one hook report at a time between Start and Stop, and Delete,
 * Move, SetDelay and SetKey reshape the buffer in place.
 */
#include "MacroEvents.h"

#include <cstring>

#include "KeyCodes.h"
#include "KeyNames.h"
#include "StringFormat.h"

namespace {

// The codes MatrixKeyName names for the three mouse buttons.
const int MATRIX_LEFT_BUTTON = 240;

bool IsMouseButtonCode(BYTE code) {
    return code == MACRO_CODE_LEFT_BUTTON || code == MACRO_CODE_RIGHT_BUTTON || code == MACRO_CODE_MIDDLE_BUTTON;
}

// The three button codes are consecutive, so each maps to an offset from MATRIX_LEFT_BUTTON: the
// right button (0xB8) gives 241.
std::wstring MouseButtonName(BYTE code) { return MatrixKeyName(MATRIX_LEFT_BUTTON + (code - MACRO_CODE_LEFT_BUTTON)); }

}  // namespace

tagMACRO_EVENT MakeMacroEvent(bool press, int value, BYTE code) {
    tagMACRO_EVENT event;
    // Example: a press with value 300 gives attributeH 0x81 (300 >> 8 is 1, plus the press bit)
    // and attributeL 44; bits above 0x7FFF are dropped.
    event.attributeH = (BYTE)(((value >> 8) & 0x7F) | (press ? 0x80 : 0));
    event.attributeL = (BYTE)(value & 0xFF);
    event.map = code;
    return event;
}

tagMACRO_ROW MacroEventRow(const tagMACRO_EVENT& event) {
    const int value = EventValue(event);
    const bool press = IsPressEvent(event);
    switch (event.map) {
    case MACRO_CODE_MOVE_X_PLUS: return {FormatText(L"Relative X:%d", value), MACRO_ICON_MOVE_X};
    case MACRO_CODE_MOVE_X_MINUS: return {FormatText(L"Relative X:-%d", value), MACRO_ICON_MOVE_X};
    case MACRO_CODE_MOVE_Y_MINUS: return {FormatText(L"Relative Y:-%d", value), MACRO_ICON_MOVE_Y};
    case MACRO_CODE_MOVE_Y_PLUS: return {FormatText(L"Relative Y:%d", value), MACRO_ICON_MOVE_Y};
    default: break;
    }
    // Move events show only their distance. Other events add the value as a right-aligned delay; a
    // zero value shows no delay, padded with blanks for buttons.
    const std::wstring delay = FormatText(L"%10d%s", value, L"ms");
    if (IsMouseButtonCode(event.map))
        return {MouseButtonName(event.map) + (value ? delay : L"         "),
                press ? MACRO_ICON_BUTTON_DOWN : MACRO_ICON_BUTTON_UP};
    return {GetKeyName(KeyCodeToVirtualKey(event.map)) + (value ? delay : L""),
            press ? MACRO_ICON_KEY_DOWN : MACRO_ICON_KEY_UP};
}

void CMacroEvents::Clear() {
    memset(m_Events, 0, sizeof(m_Events));
    m_nCount = 0;
}

void CMacroEvents::Load(const tagMACRO_EVENT (&events)[MACRO_EVENT_COUNT]) {
    memcpy(m_Events, events, sizeof(m_Events));
    // Load counts up to the first all-zero event.
    m_nCount = CountStored();
    // What follows the end was never shown; a later recording must not pick it up.
    for (int i = m_nCount; i < MACRO_EVENT_COUNT; ++i) m_Events[i] = tagMACRO_EVENT{};
}

int CMacroEvents::CountStored() const {
    int count = 0;
    while (count < MACRO_EVENT_COUNT && !IsEndEvent(m_Events[count])) ++count;
    return count;
}

BOOL CMacroEvents::CanRecordPress(int virtualKey) const {
    const int code = VirtualKeyToKeyCode(virtualKey & 0xFF);
    int held = 0;
    // Each press of the key counts +1 and each release -1. Example: press, release, press leaves
    // 1, so another press is refused until a release.
    for (int i = 0; i < m_nCount; ++i) {
        if (m_Events[i].map == code) held += IsPressEvent(m_Events[i]) ? 1 : -1;
    }
    return held > 0 ? FALSE : TRUE;
}

BOOL CMacroEvents::Delete(int row, int* newSelection) {
    if (m_nCount <= 0 || row < 0 || row >= m_nCount) return FALSE;
    // Later events shift up one slot, and the freed last slot is zeroed so the slots after the end
    // stay zero.
    for (int i = row; i + 1 < m_nCount; ++i) m_Events[i] = m_Events[i + 1];
    m_Events[m_nCount - 1] = tagMACRO_EVENT{};
    const bool wasLast = row == m_nCount - 1;
    --m_nCount;
    // Deleting the last row selects the one above; deleting the only row gives -1.
    if (newSelection) *newSelection = wasLast ? row - 1 : row;
    return TRUE;
}

BOOL CMacroEvents::Move(MACRO_MOVE move, int row, int* newSelection) {
    const int rows = m_nCount;
    if (rows <= 0 || row < 0 || row >= rows) return FALSE;
    const bool towardTop = move == MACRO_MOVE_UP || move == MACRO_MOVE_TOP;
    // Up or top from row 0, and down or bottom from the last row, are refused, so target always
    // differs from row.
    if ((towardTop && row == 0) || (!towardTop && row == rows - 1)) return FALSE;

    int target = 0;
    switch (move) {
    case MACRO_MOVE_UP: target = row - 1; break;
    case MACRO_MOVE_DOWN: target = row + 1; break;
    case MACRO_MOVE_TOP: target = 0; break;
    case MACRO_MOVE_BOTTOM: target = rows - 1; break;
    }
    // Moving one event to the target shifts the ones between by one slot.
    const tagMACRO_EVENT moved = m_Events[row];
    // Example: TOP from row 3 copies slots 2, 1 and 0 into 3, 2 and 1, then puts the moved event
    // in slot 0.
    if (target < row) {
        for (int i = row; i > target; --i) m_Events[i] = m_Events[i - 1];
    } else {
        for (int i = row; i < target; ++i) m_Events[i] = m_Events[i + 1];
    }
    m_Events[target] = moved;
    if (newSelection) *newSelection = target;
    return TRUE;
}

void CMacroEvents::SetDelay(int row, int typed) {
    if (row < 0 || row >= MACRO_EVENT_COUNT) return;
    int value = typed;
    if (value > MACRO_DELAY_MAX) value = MACRO_DELAY_MAX;
    // Example: typed 0 becomes 1, typed 40000 becomes 32767.
    if (value < MACRO_DELAY_MIN) value = MACRO_DELAY_MIN;
    tagMACRO_EVENT& event = m_Events[row];
    event = MakeMacroEvent(IsPressEvent(event), value, event.map);
}

void CMacroEvents::SetKey(int row, BYTE code) {
    if (row < 0 || row >= MACRO_EVENT_COUNT) return;
    m_Events[row].map = code;
}

void CMacroRecorder::Start() {
    m_dwLastEventTime = 0;
    m_bLimitReached = FALSE;
    m_bRecording = TRUE;
}

void CMacroRecorder::Stop() {
    m_dwLastEventTime = 0;
    m_bLimitReached = FALSE;
    m_bRecording = FALSE;
}

MACRO_RECORD_RESULT CMacroRecorder::Record(CMacroEvents& events, const CHookInput& input, DWORD now, BOOL excludedClick,
                                           tagMACRO_ROW* row, BOOL* addedRow) {
    if (addedRow) *addedRow = FALSE;
    // A report identical to the last one taken is a repeated delivery and is dropped.
    if (!m_bRecording || input.IsSameReport(m_lastWParam, m_lastLParam)) return MACRO_RECORD_IGNORED;

    // The first report after the buffer fills stops the recording and returns MACRO_RECORD_LIMIT;
    // later reports hit the not-recording check above.
    if (events.m_nCount >= MACRO_EVENT_COUNT) {
        if (m_bLimitReached) return MACRO_RECORD_IGNORED;
        m_bLimitReached = TRUE;
        m_bRecording = FALSE;
        return MACRO_RECORD_LIMIT;
    }
    // Starting from an empty list wipes the whole buffer, so no leftover event follows the new
    // ones.
    if (events.m_nCount == 0) events.Clear();

    const bool mouse = input.IsMouse();
    // A press report repeats while its key is held: take it once.
    if (!mouse && input.IsPress() && !events.CanRecordPress(input.VirtualKey())) return MACRO_RECORD_IGNORED;
    if (mouse && excludedClick) return MACRO_RECORD_IGNORED;

    BYTE code = 0;
    std::wstring name;
    if (mouse) {
        const BYTE buttonCodes[] = {0, MACRO_CODE_LEFT_BUTTON, MACRO_CODE_RIGHT_BUTTON, MACRO_CODE_MIDDLE_BUTTON};
        // Button() indexes this table with 1 to 3; index 0 gives code 0.
        code = buttonCodes[input.Button()];
        name = MouseButtonName(code);
    } else {
        code = (BYTE)VirtualKeyToKeyCode(input.VirtualKey());
        name = GetKeyName(KeyCodeToVirtualKey(code));
        // The name comes from the main Enter key; only the stored code becomes the keypad Enter.
        if (input.VirtualKey() == VK_RETURN && input.IsExtended()) code = MACRO_CODE_KEYPAD_ENTER;
    }

    int delay = MACRO_FIXED_DELAY;
    std::wstring text;
    if (m_bFixedDelay) {
        text = FormatText(L"%s%20d ms", name.c_str(), MACRO_FIXED_DELAY);
    } else {
        // The first event of a recording has elapsed 0 and so gets the minimum delay of 1.
        // Example: reports at ticks 1000 and 1250 give 250 ms; the unsigned subtraction stays
        // right across a tick-count wrap.
        if (m_dwLastEventTime == 0) m_dwLastEventTime = now;
        const DWORD elapsed = now - m_dwLastEventTime;
        delay = elapsed >= (DWORD)MACRO_DELAY_MAX ? MACRO_DELAY_MAX : (int)elapsed;
        if (delay < MACRO_DELAY_MIN) delay = MACRO_DELAY_MIN;
        text = name + FormatText(L"%20d%s", delay, L"ms");
    }

    const bool pressed = input.IsPress(), released = input.IsRelease();
    // A report that is neither press nor release adds no event, yet still updates the time and
    // last report and returns MACRO_RECORD_TAKEN.
    if (pressed || released) {
        events.m_Events[events.m_nCount++] = MakeMacroEvent(pressed, delay, code);
        if (row) {
            row->strText = text;
            row->nIcon = pressed ? (mouse ? MACRO_ICON_BUTTON_DOWN : MACRO_ICON_KEY_DOWN)
                                 : (mouse ? MACRO_ICON_BUTTON_UP : MACRO_ICON_KEY_UP);
        }
        if (addedRow) *addedRow = TRUE;
    }
    m_dwLastEventTime = now;
    m_lastWParam = input.ReportWParam();
    // A button is kept as the press or release code it was stored with.
    m_lastLParam = mouse ? (pressed ? 1 : 0x81) : input.ReportLParam();
    return MACRO_RECORD_TAKEN;
}
