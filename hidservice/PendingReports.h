// What the keyboard has reported that Linkward's window has not handled yet.
// The report thread notes each profile choice and lighting value as it posts
// it, the window each one as it handles it: an upload, which holds the
// window's thread, sees from here what the keyboard did after it began.
#pragma once
#include <windows.h>

#include <mutex>

class CPendingReports {
public:
    enum Kind { PROFILE, EFFECT, DIRECTION, BRIGHTNESS, KIND_COUNT };

    // The kind of a device event (WM_DEVICE_EVENT's code, sub-code and value)
    // and its value as noted: a profile choice as its slot 0..3, or 0xFF when
    // it names none. False for the events of no kind here.
    static bool KindOf(BYTE code, BYTE subCode, BYTE value, Kind& kind, BYTE& noted);

    // The report thread, as it posts the event; Withdrawn when the post failed.
    void Reported(Kind kind, BYTE value);
    void Withdrawn(Kind kind);
    // The window's thread, as it takes the event from its queue.
    void Handled(Kind kind);

    // The latest value of the kind that was reported and not handled yet.
    bool Pending(Kind kind, BYTE& value) const;
    // The keyboard has reported, and the window not handled yet, that it is on
    // another profile than slot.
    bool OtherProfilePending(int slot) const;

private:
    struct Entry {
        unsigned reported = 0;
        unsigned handled = 0;
        BYTE latest = 0;
    };
    mutable std::mutex m_mutex;
    Entry m_entries[KIND_COUNT];
};
