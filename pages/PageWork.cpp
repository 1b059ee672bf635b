#include "PageWork.h"

#include <algorithm>

#include "Messages.h"
#include "ProfileRecords.h"

namespace {

bool IsUpload(const PageRequest& request) { return request.kind == REQUEST_UPLOAD || request.kind == REQUEST_LIGHTING; }

bool IsSlot(int slot) { return slot >= 0 && slot < PROFILE_SLOT_COUNT; }

// The parts of a slot's marks: the lighting, the keys and the reset.
template <typename Each>
void ForEachPart(NotSentState& state, Each each) {
    each(state.marks.lighting, state.told.lighting);
    each(state.marks.keys, state.told.keys);
    each(state.marks.reset, state.told.reset);
}

}  // namespace

CPageWork::CPageWork(IPageWorkView& view, ILinkwardLink& linkward, IWorkRecords& records)
    : m_view(view), m_link(linkward), m_records(records), m_instance(NewPageInstance()) {}

PageRequest CPageWork::Prepare(PageRequestKind kind, int slot) {
    m_lastNumber = NextRequestNumber(m_instance, m_lastNumber);
    PageRequest request;
    request.number = m_lastNumber;
    request.kind = kind;
    request.slot = slot;
    return request;
}

bool CPageWork::OwnNumber(int number) const { return HIWORD(DWORD(number)) == m_instance; }

void CPageWork::LookAtLinkward() {
    const HWND found = m_link.Find();
    if (found == m_linkward) {
        if (found && !m_answers) m_answers = m_link.SaysItAnswers(found);
        return;
    }
    // The Linkward the page talked to has ended (or another runs in its
    // place): it will answer nothing more. Pending requests stand in the
    // order they were made, so the last choice among them is the user's latest.
    for (const Pending& pending : m_pending) {
        const PageRequest& request = pending.request;
        if (request.kind == REQUEST_CHOICE) m_lostChoice = request;
        else if (IsUpload(request)) m_lost.push_back({request, pending.reset});
    }
    m_pending.clear();
    m_linkward = found;
    m_answers = found && m_link.SaysItAnswers(found);
    // The user's choice is still the latest act: it is made again of the new one.
    if (found && m_lostChoice.Present()) {
        const int slot = m_lostChoice.slot;
        m_lostChoice = PageRequest();
        Post(Prepare(REQUEST_CHOICE, slot));
    }
}

bool CPageWork::Post(const PageRequest& request, bool reset) {
    LookAtLinkward();
    const HWND linkward = m_linkward;
    auto post = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        return linkward && m_link.Post(linkward, message, wParam, lParam);
    };
    // A Linkward that answers hears of each request just before it comes, to
    // the same window; one that answers nothing gets the documented messages
    // alone. The request itself carries only its documented values.
    auto announce = [&] {
        if (!m_answers) return linkward != nullptr;
        WPARAM number;
        LPARAM what;
        PackAnnouncement(request, number, what);
        return post(WM_PAGE_REQUEST, number, what);
    };
    bool posted = false;
    switch (request.kind) {
    case REQUEST_OPENED: posted = announce(); break;
    case REQUEST_CHOICE: posted = announce() && post(WM_PROFILE_SELECTED, request.slot, 0); break;
    case REQUEST_UPLOAD:
        posted = post(WM_UPLOAD_PROGRESS_SHOW, 0, 0) && announce() && post(WM_PROFILE_UPLOAD, 1, reset ? 1 : 0);
        break;
    case REQUEST_LIGHTING: posted = announce() && post(WM_LIGHTING_UPLOAD, request.slot, 0); break;
    case REQUEST_NONE: break;
    }
    if (!posted) return false;
    // Only a Linkward that answers is waited for; for one that answers
    // nothing, a request posted is a request done.
    if (m_answers) m_pending.push_back({request, linkward, reset});
    if (request.kind == REQUEST_CHOICE) TakeWord(request.slot);
    return true;
}

void CPageWork::TakeWord(int slot) {
    if (slot == m_word) return;
    m_word = slot;
    ++m_wordChanges;
    m_chosenElsewhere = false;
}

bool CPageWork::ChoicePending() const {
    return std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& pending) {
        return pending.request.kind == REQUEST_CHOICE || pending.request.kind == REQUEST_OPENED;
    });
}

bool CPageWork::UploadUnderWay(int slot) const {
    return std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        return IsUpload(pending.request) && pending.request.slot == slot;
    });
}

void CPageWork::PageOpened(int recordedSlot) {
    // config.ini's record is the word until Linkward says otherwise; a
    // config.ini that could not be read records nothing.
    if (IsSlot(recordedSlot)) m_word = recordedSlot;
    m_opening = Prepare(REQUEST_OPENED, recordedSlot);
    Post(m_opening);
    m_leftUnsentDue = true;
    UpdateTicks();
}

int CPageWork::ConfigReadLate(int recordedSlot) {
    if (m_word < 0 && IsSlot(recordedSlot)) TakeWord(recordedSlot);
    Follow();
    return m_word;
}

void CPageWork::PageEnds(const std::vector<MSG>& waitingAnswers) {
    m_ending = true;
    for (const MSG& message : waitingAnswers) {
        if (message.message == WM_REQUEST_ANSWERED) OnAnswer(message.wParam, message.lParam);
        else if (message.message == WM_PROFILE_SELECTED) OnNotice(message.wParam, message.lParam);
    }
    LookAtLinkward();
    // A choice Linkward has not taken (it may hang, or be gone) is recorded
    // for the next start; a Linkward that takes it later records the same.
    PageRequest choice = m_lostChoice;
    for (const Pending& pending : m_pending)
        if (pending.request.kind == REQUEST_CHOICE) choice = pending.request;
    if (choice.Present()) m_records.RecordSlot(choice.slot);
    RetryToldNotes();
    RetryClears();
    m_view.WantTicks(false);
    m_ticking = false;
}

CPageWork::ProfileClick CPageWork::ProfileClicked(DWORD time) const {
    ProfileClick click;
    click.time = time;
    click.words = m_wordChanges;
    return click;
}

CPageWork::ChoiceResult CPageWork::Choose(int slot, const ProfileClick& click) {
    LookAtLinkward();
    // The keyboard chose another profile after the click, while the user was
    // asked about the edits: that is the latest act, followed once the
    // click's command ends. A choice made before the click gives way to it.
    const bool chosenElsewhereAfter =
        m_chosenElsewhere && (!m_choiceTimeKnown || !CameBefore(m_choiceTime, click.time));
    if (m_wordChanges != click.words && m_word != slot && chosenElsewhereAfter) return CHOICE_OVERTAKEN;
    // Older choices give way to this one, also one a Linkward that ended never took.
    m_lostChoice = PageRequest();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [](const Pending& pending) { return pending.request.kind == REQUEST_CHOICE; }),
                    m_pending.end());
    if (!Post(Prepare(REQUEST_CHOICE, slot))) {
        // Without Linkward the page records it for the next start.
        if (!m_records.RecordSlot(slot)) return CHOICE_NOT_RECORDED;
        TakeWord(slot);
    }
    UpdateTicks();
    return CHOICE_MADE;
}

BOOL CPageWork::MarkForSave(PageRequestKind kind, int slot, bool reset, bool keyEdits, SaveTicket& ticket) {
    ticket = SaveTicket();
    ticket.request = Prepare(kind, slot);
    const int number = (int)ticket.request.number;
    const BOOL marked = m_records.ChangeState(
        slot,
        [&](NotSentState& state) {
            ticket.before = state.marks;
            NotSentWork& work = state.marks;
            work.lighting = number;
            if (kind == REQUEST_UPLOAD) {
                work.keys = number;
                if (reset || work.reset) work.reset = number;
            } else if (keyEdits) {
                // Saved with the lighting, which alone is sent.
                work.keys = NotSentWork::UNCARRIED;
            }
            ticket.set = work;
        },
        LOOK_AS_USUAL);
    // A reset saved earlier and not sent yet still goes first.
    ticket.reset = kind == REQUEST_UPLOAD && (reset || ticket.before.reset != 0);
    return marked;
}

void CPageWork::SaveFailed(const SaveTicket& ticket) {
    // Only the marks this save set go back: Linkward may have changed the others meanwhile.
    const NotSentWork &set = ticket.set, &before = ticket.before;
    m_records.ChangeState(
        ticket.request.slot,
        [&](NotSentState& state) {
            NotSentWork& work = state.marks;
            if (work.lighting == set.lighting) work.lighting = before.lighting;
            if (work.keys == set.keys) work.keys = before.keys;
            if (work.reset == set.reset) work.reset = before.reset;
        },
        LOOK_AS_USUAL);
}

void CPageWork::Send(const SaveTicket& ticket) {
    const PageRequest& request = ticket.request;
    if (Post(request, ticket.reset)) {
        // A Linkward that answers nothing does what it was asked: nothing
        // will clear the marks but the page.
        if (!m_answers) m_clears.push_back({request.slot, request, ticket.reset});
        RetryClears();
    } else {
        // Saved and marked: offered again once Linkward runs.
        NotSentNews news;
        news.outcome = OUTCOME_NO_LINKWARD;
        news.asked = PartsAsked(request.kind, request.slot, ticket.reset);
        Tell(request, news);
    }
    RetryLost();
    UpdateTicks();
}

bool CPageWork::CouldSendAgain(int slot) {
    LookAtLinkward();
    // Linkward sends only the profile the keyboard is on.
    if (!m_linkward || (m_word >= 0 && m_word != slot)) return false;
    const Reason& reason = m_reason[slot];
    if (!reason.known) return true;
    switch (reason.news.outcome) {
    case OUTCOME_CONFIG_UNREADABLE:
    case OUTCOME_PROFILE_UNREADABLE:
    case OUTCOME_MACRO_UNREADABLE: return m_view.CouldGetPast(slot, reason.news);
    default: return true;
    }
}

BOOL CPageWork::OfferUnsent(int slot) {
    LookAtLinkward();
    RetryLost();
    NotSentState state;
    if (!IsSlot(slot) || !m_records.ReadState(slot, state, LOOK_AS_USUAL) || !state.marks.Any()) return TRUE;
    if (UploadUnderWay(slot) || !CouldSendAgain(slot)) return TRUE;
    NoteTold(slot);
    if (!m_view.AskSendAgain(slot)) return TRUE;
    return SendMarkedWork(slot, state.marks);
}

BOOL CPageWork::SendMarkedWork(int slot, const NotSentWork& marks) {
    // The marks take the new request's number: Linkward clears each once it
    // has sent that request whole.
    const bool keys = marks.keys != 0 || marks.reset != 0;
    SaveTicket ticket;
    ticket.request = Prepare(keys ? REQUEST_UPLOAD : REQUEST_LIGHTING, slot);
    const int number = (int)ticket.request.number;
    const BOOL renumbered = m_records.ChangeState(
        slot,
        [&](NotSentState& state) {
            NotSentWork& work = state.marks;
            ticket.before = work;
            work.lighting = number;
            if (keys) work.keys = number;
            ticket.reset = work.reset != 0;
            if (ticket.reset) work.reset = number;
            ticket.set = work;
        },
        LOOK_AS_USUAL);
    if (!renumbered) {
        m_view.TellUnrecorded(GetLastError());
        return FALSE;
    }
    Send(ticket);
    return TRUE;
}

void CPageWork::Tell(const PageRequest& request, const NotSentNews& news) {
    const int slot = request.slot;
    const DWORD number = request.number;
    if (!IsSlot(slot) || m_ending || m_closing) return;
    m_reason[slot].known = true;
    m_reason[slot].news = news;
    // One message for one request's outcome, whichever way it came.
    if (std::find(m_toldNumbers.begin(), m_toldNumbers.end(), number) != m_toldNumbers.end()) return;
    m_toldNumbers.push_back(number);
    NoteTold(slot);
    m_view.TellNotSent(slot, news);
}

void CPageWork::NoteTold(int slot, RecordsLook look) {
    // What the user was told of covers every part the slot has marked now:
    // no page tells it again, unless it is saved and not sent anew.
    if (m_records.ChangeState(
            slot, [](NotSentState& state) { state.told = state.marks; }, look))
        return;
    if (std::find(m_toldUnnoted.begin(), m_toldUnnoted.end(), slot) == m_toldUnnoted.end())
        m_toldUnnoted.push_back(slot);
}

void CPageWork::RetryToldNotes() {
    std::vector<int> slots;
    slots.swap(m_toldUnnoted);
    for (int slot : slots) NoteTold(slot, LOOK_ONCE);
}

void CPageWork::RetryClears() {
    std::vector<Clear> clears;
    clears.swap(m_clears);
    for (const Clear& clear : clears) {
        const int number = (int)clear.request.number;
        const bool keys = clear.request.kind == REQUEST_UPLOAD;
        const BOOL cleared = m_records.ChangeState(
            clear.slot,
            [&](NotSentState& state) {
                NotSentWork& work = state.marks;
                if (work.lighting == number) work.lighting = 0;
                if (keys && work.keys == number) work.keys = 0;
                if (keys && clear.reset && work.reset == number) work.reset = 0;
            },
            LOOK_ONCE);
        if (!cleared) m_clears.push_back(clear);
    }
}

void CPageWork::RetryLost() {
    std::vector<Lost> lost;
    lost.swap(m_lost);
    for (const Lost& one : lost) {
        const int slot = one.request.slot;
        NotSentState state;
        if (!IsSlot(slot)) continue;
        // What Linkward sent before it ended is no longer marked; a part that
        // a later request carries is that request's to tell.
        if (!m_records.ReadState(slot, state, LOOK_ONCE)) {
            m_lost.push_back(one);
            continue;
        }
        const int number = (int)one.request.number;
        bool untold = false;
        ForEachPart(state, [&](int mark, int told) { untold = untold || (mark == number && told != mark); });
        if (!untold) continue;
        // What Linkward sent whole before it ended it cleared.
        NotSentNews news;
        news.outcome = OUTCOME_LINKWARD_STOPPED;
        news.asked = PartsAsked(one.request.kind, slot, one.reset);
        news.reached.lighting = news.asked.lighting && state.marks.lighting != number;
        news.reached.keys = news.asked.keys && state.marks.keys != number;
        news.reached.reset = news.asked.reset && state.marks.reset != number;
        Tell(one.request, news);
    }
}

void CPageWork::TellLeftUnsent() {
    // Linkward answers in order: once it has answered the page's opening,
    // it has done all an earlier page asked of it.
    const bool openingPending = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        return pending.request.number == m_opening.number;
    });
    if (!m_leftUnsentDue || openingPending || m_ending || m_closing) return;
    NotSentState states[PROFILE_SLOT_COUNT];
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        if (!m_records.ReadState(slot, states[slot], LOOK_ONCE)) return;
    m_leftUnsentDue = false;
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        bool untold = false;
        ForEachPart(states[slot], [&](int mark, int told) {
            untold = untold || (mark != 0 && mark != NotSentWork::UNCARRIED && !OwnNumber(mark) && told != mark);
        });
        if (!untold) continue;
        if (CouldSendAgain(slot)) {
            NoteTold(slot);
            if (m_view.AskSendAgain(slot)) SendMarkedWork(slot, states[slot].marks);
            continue;
        }
        NotSentNews news;
        news.outcome = OUTCOME_LEFT_UNSENT;
        m_reason[slot].known = false;
        NoteTold(slot);
        m_view.TellNotSent(slot, news);
    }
}

void CPageWork::OnNotice(WPARAM wParam, LPARAM slot) {
    LookAtLinkward();
    if (!IsSlot((int)slot)) return;
    // A Linkward that answers takes the page's requests in order and dates
    // its notices: one that comes before the answer to the page's choice was
    // posted before the choice was taken. A notice as documented (wParam 0),
    // or from a Linkward that answers nothing, is always followed.
    const bool dated = m_answers && IsNoticeOfAnsweringLinkward(wParam);
    if (dated && ChoicePending()) return;
    const unsigned before = m_wordChanges;
    TakeWord((int)slot);
    if (m_wordChanges != before) {
        m_chosenElsewhere = true;
        m_choiceTimeKnown = dated;
        m_choiceTime = dated ? ChoiceTimeOfNotice(wParam) : 0;
    }
    Follow();
    UpdateTicks();
}

void CPageWork::OnAnswer(WPARAM wParam, LPARAM lParam) {
    LookAtLinkward();
    const RequestAnswer answer = UnpackAnswer(wParam, lParam);
    const auto answered = std::find_if(m_pending.begin(), m_pending.end(),
                                       [&](const Pending& pending) { return pending.request.number == answer.number; });
    if (answered == m_pending.end()) return;
    const PageRequest request = answered->request;
    const bool reset = answered->reset;
    m_pending.erase(answered);
    // A choice made after the request is later than what the answer names.
    if (!ChoicePending() && IsSlot(answer.currentSlot)) TakeWord(answer.currentSlot);
    if (IsUpload(request) && IsSlot(request.slot)) {
        if (answer.outcome == OUTCOME_DONE) {
            m_reason[request.slot].known = false;
        } else {
            NotSentNews news;
            news.outcome = answer.outcome;
            news.reached = answer.reached;
            news.asked = PartsAsked(request.kind, request.slot, reset);
            news.keySlot = answer.keySlot;
            Tell(request, news);
        }
    }
    RetryLost();
    Follow();
    UpdateTicks();
}

void CPageWork::OnLinkwardStarted(int slot) {
    LookAtLinkward();
    // It has announced itself: it answers.
    if (m_linkward) m_answers = true;
    if (!ChoicePending() && IsSlot(slot)) TakeWord(slot);
    RetryLost();
    Follow();
    UpdateTicks();
}

void CPageWork::OnTick() {
    LookAtLinkward();
    RetryToldNotes();
    RetryClears();
    // Nothing is told while the user is asked something else.
    if (!m_view.IsUserBusy()) {
        RetryLost();
        TellLeftUnsent();
    }
    UpdateTicks();
}

void CPageWork::Follow() {
    if (m_ending || m_closing || m_word < 0 || m_word == m_view.ShownSlot() || m_view.IsUserBusy() ||
        !m_view.CanShowOtherSlots())
        return;
    // Edits of the profile Linkward left are asked about first; when their
    // save fails the page stays, and follows once they are saved or given up.
    if (!m_view.LeaveShownProfile()) return;
    // Linkward may have named another while the question was open.
    if (m_word >= 0 && m_word != m_view.ShownSlot()) m_view.ShowSlot(m_word);
}

void CPageWork::Close() {
    // A message opened now would run its own loop while the frame closes
    // under it: what is not sent stays marked, and the next page tells it.
    m_closing = true;
    m_view.CloseFrame();
}

void CPageWork::UpdateTicks() {
    const bool want = !m_ending && (!m_pending.empty() || !m_lost.empty() || !m_toldUnnoted.empty() ||
                                    !m_clears.empty() || m_leftUnsentDue || m_lostChoice.Present());
    if (want == m_ticking) return;
    m_ticking = want;
    m_view.WantTicks(want);
}
