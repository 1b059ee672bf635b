// What the settings page knows of the current profile and of its requests to
// Linkward. Linkward alone decides which profile is current and whether work
// reached the keyboard: this keeps Linkward's word, the page's requests it
// has not answered yet and why work was last not sent, and no guess of its own.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "PageRequests.h"

class CCurrentProfile {
public:
    CCurrentProfile();

    // A request's number, before its work is marked with it.
    PageRequest Prepare(PageRequestKind kind, int slot);
    // Announces the request and posts it as documented: WM_PROFILE_SELECTED,
    // WM_PROFILE_UPLOAD (the loading bar first; reset: the reset command
    // first) or WM_LIGHTING_UPLOAD. False, with nothing posted, when Linkward
    // is not running. A choice posted is Linkward's word from now on: the
    // click is the latest act.
    bool Send(const PageRequest& request, bool reset = false);
    // A choice config.ini recorded while Linkward was not running.
    void ChoiceRecorded(int slot) {
        TakeWord(slot);
        m_lostChoice = PageRequest();
    }
    // The page has opened: Linkward is asked which profile is current.
    void AskWhichIsCurrent(int shownSlot);

    // WM_PROFILE_SELECTED from Linkward. True when Linkward's word changed; a
    // notice Linkward posted before it took the page's latest choice is older
    // than that choice, and changes nothing.
    bool TakeNotice(WPARAM wParam, LPARAM slot);
    // WM_REQUEST_ANSWERED: the page's request it answers (none when it is
    // not one of this page's). Linkward's word is the slot the answer names.
    PageRequest TakeAnswer(const RequestAnswer& answer);
    // A new Linkward started: the requests made of the Linkward before it,
    // which will never be answered. A choice of the user's among them is
    // made again of the new one.
    std::vector<PageRequest> LinkwardStarted(int slot);
    // The requests made of a Linkward that no longer runs.
    std::vector<PageRequest> TakeLost();

    // The slot Linkward last named as current; -1 before it named one.
    int LinkwardSlot() const { return m_linkwardSlot; }
    // Counts the changes of Linkward's word: a new count says it named
    // another slot meanwhile.
    unsigned WordChanges() const { return m_wordChanges; }
    // Linkward's word is a choice made on the keyboard or by the foreground
    // program at `time` or later (message times); one from a Linkward that
    // does not say when counts as later. A slot Linkward named again (an
    // answer, its start) or the page's own choice is no such choice.
    bool ChosenElsewhereSince(DWORD time) const;
    // An upload of the slot's work is on its way: Linkward has not answered it.
    bool UploadUnderWay(int slot) const;
    // Any upload, of whichever slot, on its way.
    bool AnyUploadUnderWay() const;

    // Why the slot's work was last not sent, and what tells that sending it
    // again could succeed now (for a file that could not be read: that it
    // can be read now); none for work sent.
    void NoteNotSent(int slot, RequestOutcome outcome, const std::function<bool()>& couldSucceed = nullptr);
    void NoteSent(int slot);
    // Offering the slot's unsent work again could send it.
    bool CouldSendAgain(int slot) const;

private:
    struct Pending {
        PageRequest request;
        HWND to;  // the Linkward it was posted to
    };
    void TakeWord(int slot);
    bool ChoicePending() const;
    // Removes and returns the requests of a Linkward that is gone.
    std::vector<PageRequest> TakeOrphans();
    struct Reason {
        RequestOutcome outcome = OUTCOME_DONE;
        std::function<bool()> couldSucceed;
    };
    WORD m_instance;
    DWORD m_lastNumber = 0;
    int m_linkwardSlot = -1;
    unsigned m_wordChanges = 0;
    // How Linkward's word came: a choice made elsewhere, and when if told.
    bool m_chosenElsewhere = false;
    bool m_choiceTimeKnown = false;
    DWORD m_choiceTime = 0;
    std::vector<Pending> m_pending;  // announced, not answered yet
    PageRequest m_lostChoice;        // the latest choice of a Linkward that ended before it took it
    Reason m_reason[4];
};
