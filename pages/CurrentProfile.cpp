#include "CurrentProfile.h"

#include <algorithm>

#include "LinkwardWindow.h"
#include "Messages.h"
#include "ProfileRecords.h"

CCurrentProfile::CCurrentProfile() : m_instance(NewPageInstance()) {}

PageRequest CCurrentProfile::Prepare(PageRequestKind kind, int slot) {
    m_lastNumber = NextRequestNumber(m_instance, m_lastNumber);
    PageRequest request;
    request.number = m_lastNumber;
    request.kind = kind;
    request.slot = slot;
    return request;
}

bool CCurrentProfile::Send(const PageRequest& request, bool reset) {
    // All to the one Linkward: its announcement and the request go together.
    const HWND linkward = FindLinkward();
    auto post = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        return linkward && PostMessageW(linkward, message, wParam, lParam);
    };
    WPARAM number;
    LPARAM what;
    PackAnnouncement(request, number, what);
    bool posted = false;
    switch (request.kind) {
    case REQUEST_OPENED: posted = post(WM_PAGE_REQUEST, number, what); break;
    case REQUEST_CHOICE:
        posted = post(WM_PAGE_REQUEST, number, what) && post(WM_PROFILE_SELECTED, request.slot, 0);
        break;
    case REQUEST_UPLOAD:
        posted = post(WM_UPLOAD_PROGRESS_SHOW, 0, 0) && post(WM_PAGE_REQUEST, number, what) &&
                 post(WM_PROFILE_UPLOAD, 1, reset ? 1 : 0);
        break;
    case REQUEST_LIGHTING:
        posted = post(WM_PAGE_REQUEST, number, what) && post(WM_LIGHTING_UPLOAD, request.slot, 0);
        break;
    case REQUEST_NONE: break;
    }
    if (!posted) return false;
    m_pending.push_back({request, linkward});
    if (request.kind == REQUEST_CHOICE) {
        TakeWord(request.slot);
        m_lostChoice = PageRequest();
    }
    return true;
}

void CCurrentProfile::AskWhichIsCurrent(int shownSlot) {
    // config.ini's record until Linkward answers.
    TakeWord(shownSlot);
    Send(Prepare(REQUEST_OPENED, shownSlot));
}

void CCurrentProfile::TakeWord(int slot) {
    if (slot == m_linkwardSlot) return;
    m_linkwardSlot = slot;
    ++m_wordChanges;
    m_chosenElsewhere = false;
}

bool CCurrentProfile::ChosenElsewhereSince(DWORD time) const {
    return m_chosenElsewhere && (!m_choiceTimeKnown || !CameBefore(m_choiceTime, time));
}

bool CCurrentProfile::ChoicePending() const {
    return std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& pending) {
        return pending.request.kind == REQUEST_CHOICE || pending.request.kind == REQUEST_OPENED;
    });
}

bool CCurrentProfile::TakeNotice(WPARAM wParam, LPARAM slot) {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) return false;
    // Linkward answers in the order it takes the page's requests: a notice
    // that comes before the answer to a choice was posted before the choice
    // was taken. A Linkward that answers nothing marks its notices with nothing.
    const bool answering = IsNoticeOfAnsweringLinkward(wParam);
    if (answering && ChoicePending()) return false;
    const unsigned before = m_wordChanges;
    TakeWord((int)slot);
    if (m_wordChanges == before) return false;
    m_chosenElsewhere = true;
    m_choiceTimeKnown = answering;
    m_choiceTime = answering ? ChoiceTimeOfNotice(wParam) : 0;
    return true;
}

PageRequest CCurrentProfile::TakeAnswer(const RequestAnswer& answer) {
    const auto answered = std::find_if(m_pending.begin(), m_pending.end(),
                                       [&](const Pending& pending) { return pending.request.number == answer.number; });
    if (answered == m_pending.end()) return PageRequest();
    const PageRequest request = answered->request;
    m_pending.erase(answered);
    // A choice made after the request is later than what the answer names.
    if (!ChoicePending() && answer.currentSlot >= 0 && answer.currentSlot < PROFILE_SLOT_COUNT)
        TakeWord(answer.currentSlot);
    return request;
}

std::vector<PageRequest> CCurrentProfile::TakeOrphans() {
    const HWND linkward = FindLinkward();
    std::vector<PageRequest> orphans;
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (pending->to == linkward) {
            ++pending;
            continue;
        }
        // Pending requests stand in the order they were made: the last
        // choice lost is the user's latest.
        if (pending->request.kind == REQUEST_CHOICE) m_lostChoice = pending->request;
        orphans.push_back(pending->request);
        pending = m_pending.erase(pending);
    }
    return orphans;
}

std::vector<PageRequest> CCurrentProfile::LinkwardStarted(int slot) {
    // Requests already made of the new Linkward are still answered.
    std::vector<PageRequest> orphans = TakeOrphans();
    // A choice the Linkward before never took is still the user's latest
    // act: the new Linkward's slot is only what config.ini recorded before it.
    const PageRequest lost = m_lostChoice;
    if (lost.Present() && Send(Prepare(REQUEST_CHOICE, lost.slot))) return orphans;
    if (!ChoicePending() && slot >= 0 && slot < PROFILE_SLOT_COUNT) TakeWord(slot);
    return orphans;
}

std::vector<PageRequest> CCurrentProfile::TakeLost() { return TakeOrphans(); }

bool CCurrentProfile::UploadUnderWay(int slot) const {
    const HWND linkward = FindLinkward();
    return std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        const PageRequestKind kind = pending.request.kind;
        return pending.to == linkward && (slot < 0 || pending.request.slot == slot) &&
               (kind == REQUEST_UPLOAD || kind == REQUEST_LIGHTING);
    });
}

bool CCurrentProfile::AnyUploadUnderWay() const { return UploadUnderWay(-1); }

void CCurrentProfile::NoteNotSent(int slot, RequestOutcome outcome, const std::function<bool()>& couldSucceed) {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT) return;
    m_reason[slot].outcome = outcome;
    m_reason[slot].couldSucceed = couldSucceed;
}

void CCurrentProfile::NoteSent(int slot) { NoteNotSent(slot, OUTCOME_DONE); }

bool CCurrentProfile::CouldSendAgain(int slot) const {
    if (slot < 0 || slot >= PROFILE_SLOT_COUNT || !FindLinkward()) return false;
    const Reason& reason = m_reason[slot];
    // Sent again for a profile the keyboard has left, it would be refused again.
    if (reason.outcome == OUTCOME_OTHER_PROFILE) return m_linkwardSlot == slot;
    return !reason.couldSucceed || reason.couldSucceed();
}
