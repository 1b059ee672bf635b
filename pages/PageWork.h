// The settings page's work with Linkward, from the save to Linkward's answer.
//
// Linkward alone decides which profile is current and whether work reached
// the keyboard. This object keeps what Linkward last said, whether the
// Linkward running answers the page's requests, the requests it has not
// answered yet, config.ini's marks of saved work not yet on the keyboard and
// what the user was told of them, and decides what the page does: show a
// slot, tell that work was not sent, offer to send it again, close. It makes
// no window: the page shows what it is told through IPageWorkView, and
// Linkward and config.ini are reached through the two interfaces below.
//
// Beside a Linkward that answers nothing (one built to the documented
// messages alone, or an older one) the page works as documented: a request
// posted is a request done, every notice of the keyboard's choice is
// followed, and the frame closes at once.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "ConfigFile.h"
#include "PageRequests.h"

// Linkward as the page reaches it: its window, found by title each time.
class ILinkwardLink {
public:
    virtual ~ILinkwardLink() = default;
    // The running Linkward's window; null when none runs.
    virtual HWND Find() const = 0;
    virtual bool Post(HWND linkward, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window says that this Linkward answers announced requests.
    virtual bool SaysItAnswers(HWND linkward) const = 0;
};

// config.ini's part of the work, each call one read, or one read, change and
// write, under the store's lock. FALSE, with the last error, when config.ini
// could not be read or written.
// A look that is made again on the next tick by itself tries config.ini once:
// the page's window goes on answering while another program holds the file.
enum RecordsLook { LOOK_AS_USUAL, LOOK_ONCE };

class IWorkRecords {
public:
    virtual ~IWorkRecords() = default;
    virtual BOOL ReadState(int slot, NotSentState& state, RecordsLook look) = 0;
    virtual BOOL ChangeState(int slot, const std::function<void(NotSentState&)>& change, RecordsLook look) = 0;
    // [Setting] Profile: the current slot, for whichever program starts next.
    virtual BOOL RecordSlot(int slot) = 0;
};

// Why a slot's work did not reach the keyboard, and what of what the request
// asked (none when no one knows) reached it whole.
struct NotSentNews {
    RequestOutcome outcome = OUTCOME_LEFT_UNSENT;
    SentParts reached;
    SentParts asked;
    int keySlot = 0;  // the key whose macro file could not be read
};

// What the page shows and asks for its work.
class IPageWorkView {
public:
    virtual ~IPageWorkView() = default;
    virtual int ShownSlot() const = 0;
    // The user is in the middle of something on the page: Linkward's choice
    // is shown once it ends (the page calls CPageWork::Follow then).
    virtual bool IsUserBusy() const = 0;
    // The page knows the profiles' names (config.ini has been read).
    virtual bool CanShowOtherSlots() const = 0;
    // The shown profile's edits saved or given up, asking the user; false
    // when they could not be saved: the page stays.
    virtual bool LeaveShownProfile() = 0;
    virtual void ShowSlot(int slot) = 0;
    virtual void TellNotSent(int slot, const NotSentNews& news) = 0;
    // Sending the slot's work again could now get past what stopped it
    // (a file that could not be read can be read now).
    virtual bool CouldGetPast(int slot, const NotSentNews& news) = 0;
    // "Saved, but not yet on the keyboard. Send it now?" for the slot's profile.
    virtual bool AskSendAgain(int slot) = 0;
    // config.ini could not take what the work had to record in it.
    virtual void TellUnrecorded(DWORD error) = 0;
    virtual void CloseFrame() = 0;
    // OnTick is wanted about twice a second, or no longer.
    virtual void WantTicks(bool want) = 0;
};

class CPageWork {
public:
    CPageWork(IPageWorkView& view, ILinkwardLink& linkward, IWorkRecords& records);

    // The page has opened on config.ini's record of the current slot (-1
    // when config.ini could not be read: the page then takes no slot for
    // anyone's word). Linkward is asked which slot is current, and work an
    // earlier page left unsent is told once Linkward has answered.
    void PageOpened(int recordedSlot);
    // config.ini could be read at last: the current slot is its record,
    // unless Linkward named another since, and the page follows it.
    int ConfigReadLate(int recordedSlot);
    // The page is going. Answers still waiting in its queue are taken (they
    // tell nothing now: what they did not send stays marked, and the next
    // page tells it); a choice Linkward has not taken is recorded in
    // config.ini, so that it outlives a Linkward that never takes it.
    void PageEnds(const std::vector<MSG>& waitingAnswers);

    // The slot Linkward last named as current; -1 before it named one.
    int LinkwardSlot() const { return m_word; }
    // Whether the Linkward running answers the page's requests.
    bool LinkwardAnswers() const { return m_answers; }

    // A profile button was clicked at `time` (message time).
    struct ProfileClick {
        DWORD time = 0;
        unsigned words = 0;
    };
    ProfileClick ProfileClicked(DWORD time) const;
    enum ChoiceResult {
        CHOICE_MADE,          // the slot is current: the page shows it
        CHOICE_OVERTAKEN,     // the keyboard chose another after the click: it is followed
        CHOICE_NOT_RECORDED,  // no Linkward, and config.ini could not take it (last error)
    };
    // Once the edits of the profile left are saved or given up.
    ChoiceResult Choose(int slot, const ProfileClick& click);

    // Work to save, numbered before the save: the slot's marks name its
    // request before its profile file is written, so that no save is ever on
    // file unmarked.
    struct SaveTicket {
        PageRequest request;
        bool reset = false;
        NotSentWork set;     // the marks as this save set them
        NotSentWork before;  // and as they were
    };
    // kind: REQUEST_UPLOAD (Apply, OK) or REQUEST_LIGHTING (the lighting
    // dialog's APPLY, which sends the lighting alone: key edits saved with it
    // stay marked). FALSE, with the last error and nothing marked, when
    // config.ini could not take the marks.
    BOOL MarkForSave(PageRequestKind kind, int slot, bool reset, bool keyEdits, SaveTicket& ticket);
    // The profile file could not be written: the marks this save set go back.
    void SaveFailed(const SaveTicket& ticket);
    // The saved work goes to Linkward; without one it is told, and stays marked.
    void Send(const SaveTicket& ticket);

    // Leaving the slot with nothing unsaved: its saved work not yet on the
    // keyboard is offered where sending it could succeed now. FALSE when the
    // user chose to send it and config.ini could not take its new number.
    BOOL OfferUnsent(int slot);

    // Linkward's messages to the page.
    void OnNotice(WPARAM wParam, LPARAM slot);    // WM_PROFILE_SELECTED
    void OnAnswer(WPARAM wParam, LPARAM lParam);  // WM_REQUEST_ANSWERED
    void OnLinkwardStarted(int slot);             // WM_LINKWARD_STARTED
    void OnTick();

    // Shows Linkward's choice when it differs from the page's and the user
    // is not busy.
    void Follow();
    // OK, CLOSE: everything is saved or given up, and the frame closes now.
    // What Linkward then does not send stays marked, for the next page.
    void Close();

private:
    struct Pending {
        PageRequest request;
        HWND to;     // the Linkward it was posted to
        bool reset;  // an upload that sends the reset command first
    };
    struct Reason {
        bool known = false;
        NotSentNews news;
    };
    // A request lost with its Linkward, told once config.ini can say what
    // of it is still marked.
    struct Lost {
        PageRequest request;
        bool reset;
    };

    PageRequest Prepare(PageRequestKind kind, int slot);
    // Posts the request with its announcement; false when no Linkward took it.
    bool Post(const PageRequest& request, bool reset = false);
    // The Linkward running now: when it is another than the one the page
    // talked to, the requests made of that one are lost.
    void LookAtLinkward();
    void TakeWord(int slot);
    bool ChoicePending() const;
    bool UploadUnderWay(int slot) const;
    bool CouldSendAgain(int slot);
    BOOL SendMarkedWork(int slot, const NotSentWork& marks);
    // Tells once why the request's work did not reach the keyboard, and
    // notes what of it was told.
    void Tell(const PageRequest& request, const NotSentNews& news);
    void NoteTold(int slot, RecordsLook look = LOOK_AS_USUAL);
    void RetryLost();
    void RetryToldNotes();
    void RetryClears();
    // Work earlier pages left marked and told nobody of: told (or offered
    // where it could be sent) once Linkward has done what came before.
    void TellLeftUnsent();
    bool OwnNumber(int number) const;
    void UpdateTicks();

    IPageWorkView& m_view;
    ILinkwardLink& m_link;
    IWorkRecords& m_records;
    WORD m_instance;
    DWORD m_lastNumber = 0;

    HWND m_linkward = nullptr;  // the Linkward the page talked to last
    bool m_answers = false;     // and whether it answers
    int m_word = -1;
    unsigned m_wordChanges = 0;
    bool m_chosenElsewhere = false;  // Linkward's word is a choice of the keyboard's
    bool m_choiceTimeKnown = false;
    DWORD m_choiceTime = 0;

    std::vector<Pending> m_pending;  // announced to a Linkward that answers, not answered yet
    PageRequest m_lostChoice;        // the latest choice a Linkward that ended never took
    std::vector<Lost> m_lost;
    std::vector<DWORD> m_toldNumbers;  // requests whose outcome was told
    std::vector<int> m_toldUnnoted;    // slots told of, config.ini could not take it yet
    struct Clear {
        int slot;
        PageRequest request;
        bool reset;
    };
    std::vector<Clear> m_clears;  // posted to a Linkward that answers nothing
    bool m_leftUnsentDue = false;
    PageRequest m_opening;
    bool m_ending = false;
    bool m_closing = false;  // the frame closes: nothing more is told or followed
    bool m_ticking = false;
    Reason m_reason[4];
};
