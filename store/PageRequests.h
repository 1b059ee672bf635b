// The settings page's requests to Linkward and Linkward's answers.
//
// The page announces each request with WM_PAGE_REQUEST, which carries the
// request's number and what it asks, and then posts the request itself as
// its message is documented, with the documented values only: a Linkward
// that knows nothing of announcements does what that message always meant.
// Linkward pairs an announcement with the page's next request and answers it
// once, with WM_REQUEST_ANSWERED, saying how it ended and which slot is
// current after it. A request that came unannounced is answered by nothing.
#pragma once
#include <windows.h>

#include "ConfigFile.h"

// Linkward's window carries this property from its creation: that Linkward
// answers every announced request. A Linkward without it (one built to the
// documented messages alone, or an older one) answers nothing, and the page
// relies on no answer from it.
const wchar_t LINKWARD_ANSWERS_PROPERTY[] = L"Orvek RT-P52 Keyboard_Hid.Answers";

enum PageRequestKind : BYTE {
    REQUEST_NONE = 0,
    REQUEST_OPENED = 1,    // the page opened: no message follows, the answer tells the current slot
    REQUEST_CHOICE = 2,    // WM_PROFILE_SELECTED follows
    REQUEST_UPLOAD = 3,    // WM_PROFILE_UPLOAD follows
    REQUEST_LIGHTING = 4,  // WM_LIGHTING_UPLOAD follows
};

// Request numbers carry the page instance that made them in their high word,
// so that no other page's request, and no request of an earlier page, is
// ever taken for one of this page's. Never 0.
struct PageRequest {
    DWORD number = 0;
    PageRequestKind kind = REQUEST_NONE;
    int slot = -1;  // the slot the request was made for
    bool Present() const { return number != 0; }
};

// A page instance's number: never 0, and hardly ever that of another page.
WORD NewPageInstance();
// The page's next request number after number (0 for its first).
DWORD NextRequestNumber(WORD instance, DWORD number);

// WM_PAGE_REQUEST: wParam the number, lParam the kind and the slot.
void PackAnnouncement(const PageRequest& request, WPARAM& wParam, LPARAM& lParam);
PageRequest UnpackAnnouncement(WPARAM wParam, LPARAM lParam);

// How Linkward ended a request.
enum RequestOutcome : BYTE {
    OUTCOME_DONE = 1,            // the choice is taken; the upload reached the keyboard whole
    OUTCOME_OTHER_PROFILE,       // not sent: the keyboard is on another profile, or went to one meanwhile
    OUTCOME_UNPLUGGED,           // not sent whole: the keyboard could not be reached
    OUTCOME_CONFIG_UNREADABLE,   // not sent: config.ini could not be read
    OUTCOME_PROFILE_UNREADABLE,  // not sent: the slot's profile file could not be read
    OUTCOME_MACRO_UNREADABLE,    // sent but for the macro of one key, whose file could not be read
    // The page's own, never Linkward's: not sent because Linkward is not
    // running, or because it ended before it answered.
    OUTCOME_NO_LINKWARD = 0x80,
    OUTCOME_LINKWARD_STOPPED,
    // Found when the page opens: work an earlier page saved is still marked as
    // not on the keyboard, and nobody has told why (the page had closed, or
    // ended, before the answer came).
    OUTCOME_LEFT_UNSENT = 0x82,
};

// What a request of that kind for the slot asks to reach the keyboard: an
// upload the reset (when asked), the keys (not in PC mode) and the lighting;
// a lighting upload the lighting.
SentParts PartsAsked(PageRequestKind kind, int slot, bool reset);

// WM_REQUEST_ANSWERED: wParam the number, lParam the outcome, the slot
// current after the request and, for an unread macro, the key slot.
// The parts that reached the keyboard whole ride in the top byte (an older
// Linkward leaves it 0).
struct RequestAnswer {
    DWORD number = 0;
    RequestOutcome outcome = OUTCOME_DONE;
    int currentSlot = 0;
    int keySlot = 0;
    SentParts reached;
};
void PackAnswer(const RequestAnswer& answer, WPARAM& wParam, LPARAM& lParam);
RequestAnswer UnpackAnswer(WPARAM wParam, LPARAM lParam);

// WM_PROFILE_SELECTED from a Linkward that answers announced requests
// carries in wParam (0 as the notice is documented) when the choice it tells
// of was made: the message time of the keyboard's report or of the timer
// that chose, never 0. The page then knows that a notice posted before the
// answer to its choice is older than that choice, and whether a choice it
// heard of while the user was answering a question came before the click
// that asked it.
WPARAM NoticeOfChoiceMadeAt(DWORD time);
// Whether a notice came from a Linkward that answers announced requests.
inline bool IsNoticeOfAnsweringLinkward(WPARAM wParam) { return wParam != 0; }
// The time a notice's choice was made (message times), for a notice of an
// answering Linkward.
inline DWORD ChoiceTimeOfNotice(WPARAM wParam) { return DWORD(wParam); }
// Whether a time (message times, which wrap) came before another.
inline bool CameBefore(DWORD time, DWORD other) { return LONG(time - other) < 0; }
