/*
 * Counts, for each kind, the events the report thread posted and the events the window handled,
 * all under one mutex, and keeps the latest posted value. A kind is pending while its two counts
 * differ. KindOf sorts device events into kinds and turns profile choices into slot numbers.
 */
#include "PendingReports.h"

#include "DeviceEvents.h"
#include "ProfileRecords.h"

namespace {

const BYTE kNoSlot = 0xFF;

}  // namespace

bool CPendingReports::KindOf(BYTE code, BYTE subCode, BYTE value, Kind& kind, BYTE& noted) {
    noted = value;
    switch (code) {
    case DEVICE_EVENT_PROFILE:
        kind = PROFILE;
        if (value == 6) noted = 0;  // PC mode
        if (noted >= PROFILE_SLOT_COUNT) noted = kNoSlot;
        return true;
    case DEVICE_EVENT_FUNCTION:
        if (subCode != DEVICE_FUNCTION_CHOOSE_PROFILE) return false;
        kind = PROFILE;
        // The value is the slot plus one.
        noted = value >= 1 && value <= PROFILE_SLOT_COUNT ? BYTE(value - 1) : kNoSlot;
        return true;
    case DEVICE_EVENT_EFFECT: kind = EFFECT; return true;
    case DEVICE_EVENT_DIRECTION: kind = DIRECTION; return true;
    case DEVICE_EVENT_BRIGHTNESS: kind = BRIGHTNESS; return true;
    default: return false;
    }
}

void CPendingReports::Reported(Kind kind, BYTE value) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Only the newest value is kept: three effect reports in a row leave one pending value, the
    // third.
    ++m_entries[kind].reported;
    m_entries[kind].latest = value;
}

void CPendingReports::Withdrawn(Kind kind) {
    std::lock_guard<std::mutex> hold(m_mutex);
    --m_entries[kind].reported;
}

void CPendingReports::Handled(Kind kind) {
    std::lock_guard<std::mutex> hold(m_mutex);
    Entry& entry = m_entries[kind];
    // Handled is capped at reported, so handling an event that was never noted cannot make later
    // reports look handled.
    if (entry.handled != entry.reported) ++entry.handled;
}

bool CPendingReports::Pending(Kind kind, BYTE& value) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    const Entry& entry = m_entries[kind];
    // Equal counts mean every noted report was handled, and latest no longer matters.
    if (entry.handled == entry.reported) return false;
    value = entry.latest;
    return true;
}

bool CPendingReports::OtherProfilePending(int slot) const {
    BYTE reported = 0;
    // A choice that names no slot is ignored when it is handled.
    return Pending(PROFILE, reported) && reported != kNoSlot && reported != slot;
}
