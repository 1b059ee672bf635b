// The page's work with Linkward, without windows: against a Linkward stand-in
// that answers as this release's does, one that answers nothing (built to the
// documented messages alone), and one that is killed; config.ini's marks in
// memory, where another program may hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "Messages.h"
#include "PageWork.h"

namespace {

struct Records : IWorkRecords {
    NotSentState state[4];
    int recordedSlot = -1;
    bool held = false;  // another program holds config.ini

    BOOL Refused() {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    std::vector<RecordsLook> heldLooks;  // how each look config.ini refused was made

    BOOL Refused(RecordsLook look) {
        heldLooks.push_back(look);
        return Refused();
    }
    BOOL ReadState(int slot, NotSentState& read, RecordsLook look) override {
        if (held) return Refused(look);
        read = state[slot];
        return TRUE;
    }
    BOOL ChangeState(int slot, const std::function<void(NotSentState&)>& change, RecordsLook look) override {
        if (held) return Refused(look);
        change(state[slot]);
        return TRUE;
    }
    BOOL RecordSlot(int slot) override {
        if (held) return Refused();
        recordedSlot = slot;
        return TRUE;
    }
    bool Marked(int slot) const { return state[slot].marks.Any(); }
};

struct View : IPageWorkView {
    int shown = 1;
    bool busy = false;
    bool namesKnown = true;
    bool sendAgain = false;  // the user's answer to the offer
    struct Told {
        int slot;
        NotSentNews news;
    };
    std::vector<Told> told;
    std::vector<int> offered;
    std::vector<int> followed;
    int closes = 0;
    bool ticks = false;
    CPageWork* work = nullptr;

    int ShownSlot() const override { return shown; }
    bool IsUserBusy() const override { return busy; }
    bool CanShowOtherSlots() const override { return namesKnown; }
    bool LeaveShownProfile() override { return true; }
    void ShowSlot(int slot) override {
        shown = slot;
        followed.push_back(slot);
    }
    void TellNotSent(int slot, const NotSentNews& news) override { told.push_back({slot, news}); }
    bool CouldGetPast(int, const NotSentNews&) override { return true; }
    bool AskSendAgain(int slot) override {
        offered.push_back(slot);
        return sendAgain;
    }
    void TellUnrecorded(DWORD) override {}
    void CloseFrame() override { ++closes; }
    void WantTicks(bool want) override { ticks = want; }
};

// Linkward's window as the page finds it, and what it does with what the
// page posts once it takes its queue.
class LinkwardStandIn : public ILinkwardLink {
public:
    enum Kind { ANSWERS, ANSWERS_NOTHING };
    LinkwardStandIn(Kind kind, Records& records) : m_kind(kind), m_records(records) {}

    HWND Find() const override { return m_running ? m_window : nullptr; }
    bool Post(HWND to, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (!m_running || to != m_window) return false;
        m_queue.push_back({to, message, wParam, lParam});
        return true;
    }
    bool SaysItAnswers(HWND) const override { return m_kind == ANSWERS; }

    int current = 1;  // the keyboard's profile
    // How the uploads it takes end, and what of them reaches the keyboard.
    RequestOutcome outcome = OUTCOME_DONE;
    SentParts reached;
    std::vector<UINT> taken;

    // Takes everything queued, in order, answering as it goes.
    void Take(CPageWork& work) {
        while (!m_queue.empty()) {
            const MSG message = m_queue.front();
            m_queue.pop_front();
            taken.push_back(message.message);
            Handle(work, message);
        }
    }
    // The keyboard switched to slot; a Linkward that answers dates its notice.
    void KeyboardChose(CPageWork& work, int slot, DWORD time = 1000) {
        current = slot;
        work.OnNotice(m_kind == ANSWERS ? NoticeOfChoiceMadeAt(time) : 0, slot);
    }
    void Kill() {
        m_running = false;
        m_queue.clear();
    }
    // Started again: a new window, with config.ini's slot.
    void Start(CPageWork* tell) {
        m_running = true;
        m_window = HWND(UINT_PTR(m_window) + 0x10);
        if (m_records.recordedSlot >= 0) current = m_records.recordedSlot;
        if (tell && m_kind == ANSWERS) tell->OnLinkwardStarted(current);
    }
    size_t Queued(UINT message) const {
        size_t count = 0;
        for (const MSG& queued : m_queue) count += queued.message == message;
        return count;
    }

private:
    void Answer(CPageWork& work, const PageRequest& request, RequestOutcome how, SentParts what = SentParts()) {
        if (m_kind != ANSWERS || !request.Present()) return;
        RequestAnswer answer;
        answer.number = request.number;
        answer.outcome = how;
        answer.currentSlot = current;
        answer.reached = what;
        WPARAM wParam;
        LPARAM lParam;
        PackAnswer(answer, wParam, lParam);
        work.OnAnswer(wParam, lParam);
    }
    void Handle(CPageWork& work, const MSG& message) {
        const PageRequest announced = m_announced;
        if (message.message == WM_PAGE_REQUEST) {
            m_announced = UnpackAnnouncement(message.wParam, message.lParam);
            if (m_announced.kind == REQUEST_OPENED) Answer(work, m_announced, OUTCOME_DONE);
            return;
        }
        m_announced = PageRequest();
        if (message.message == WM_PROFILE_SELECTED) {
            current = int(message.wParam);
            m_records.recordedSlot = current;
            Answer(work, announced, OUTCOME_DONE);
        } else if (message.message == WM_PROFILE_UPLOAD || message.message == WM_LIGHTING_UPLOAD) {
            const int slot = announced.slot >= 0 ? announced.slot : current;
            const bool sent = outcome == OUTCOME_DONE && slot == current;
            // As Linkward: what reached the keyboard whole is no longer marked.
            if (sent && m_kind == ANSWERS) {
                NotSentWork& marks = m_records.state[slot].marks;
                const int number = int(announced.number);
                if (marks.lighting == number) marks.lighting = 0;
                if (marks.keys == number && message.message == WM_PROFILE_UPLOAD) marks.keys = 0;
                if (marks.reset == number) marks.reset = 0;
            }
            Answer(work, announced, sent ? OUTCOME_DONE : slot == current ? outcome : OUTCOME_OTHER_PROFILE, reached);
        }
    }

    Kind m_kind;
    Records& m_records;
    bool m_running = true;
    HWND m_window = HWND(0x1000);
    std::deque<MSG> m_queue;
    PageRequest m_announced;
};

// A page on its profile, beside a Linkward of one kind.
struct Page {
    Records& records;
    LinkwardStandIn& linkward;
    View view;
    CPageWork work;
    Page(Records& records, LinkwardStandIn& linkward, int recordedSlot = 1)
        : records(records), linkward(linkward), work(view, linkward, records) {
        view.shown = recordedSlot < 0 ? 0 : recordedSlot;
        view.work = &work;
        work.PageOpened(recordedSlot);
    }
    // The save of an Apply (or, with REQUEST_LIGHTING, of the lighting dialog's APPLY), then its send.
    void Apply(PageRequestKind kind = REQUEST_UPLOAD) {
        CPageWork::SaveTicket ticket;
        ASSERT_TRUE(work.MarkForSave(kind, view.shown, false, false, ticket));
        work.Send(ticket);
    }
    void Click(int slot) {
        const CPageWork::ProfileClick click = work.ProfileClicked(5000);
        if (work.Choose(slot, click) == CPageWork::CHOICE_MADE) view.shown = slot;
    }
};

// A page opened beside a Linkward, which has taken the page's opening.
struct Opened {
    Records records;
    LinkwardStandIn linkward;
    Page page;
    explicit Opened(LinkwardStandIn::Kind kind = LinkwardStandIn::ANSWERS)
        : linkward(kind, records), page(records, linkward) {
        linkward.Take(page.work);
    }
};

}  // namespace

// Beside a Linkward that answers, an upload it sent whole is told nothing and
// leaves nothing marked; one it did not send is told once, with what reached
// the keyboard, and stays marked.
TEST(PageWork, AnUploadIsToldOnlyWhenLinkwardAnswersThatItWasNotSentWhole) {
    const struct {
        const char* what;
        RequestOutcome outcome;
        bool keysReached;
    } cases[] = {
        {"sent whole", OUTCOME_DONE, false},
        {"unplugged after the key map", OUTCOME_UNPLUGGED, true},
        {"the keyboard unplugged before anything", OUTCOME_UNPLUGGED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened opened;
        Records& records = opened.records;
        LinkwardStandIn& linkward = opened.linkward;
        Page& page = opened.page;
        linkward.outcome = c.outcome;
        linkward.reached.keys = c.keysReached;
        page.Apply();
        EXPECT_TRUE(records.Marked(1)) << "sent unmarked";
        linkward.Take(page.work);
        for (int tick = 0; tick < 3; ++tick) page.work.OnTick();
        if (c.outcome == OUTCOME_DONE) {
            EXPECT_TRUE(page.view.told.empty());
            EXPECT_FALSE(records.Marked(1));
            continue;
        }
        ASSERT_EQ(page.view.told.size(), 1u);
        EXPECT_EQ(page.view.told[0].news.outcome, c.outcome);
        EXPECT_EQ(page.view.told[0].news.reached.keys, c.keysReached);
        EXPECT_TRUE(page.view.told[0].news.asked.keys && page.view.told[0].news.asked.lighting);
        EXPECT_TRUE(records.Marked(1));
        EXPECT_FALSE(page.view.ticks) << "ticks on after everything was answered";
    }
}

// A Linkward that answers nothing does what each documented message means: a
// request posted is done. Nothing waits for it, nothing of what it sent stays
// marked, every notice of the keyboard's choice is followed (whatever its
// wParam holds: the previous release numbered its notices there), and the
// frame closes at once.
TEST(PageWork, BesideALinkwardThatAnswersNothingThePageWorksAsDocumented) {
    Records records;
    LinkwardStandIn linkward(LinkwardStandIn::ANSWERS_NOTHING, records);
    Page page(records, linkward);
    EXPECT_FALSE(page.work.LinkwardAnswers());
    // Right after the page opened, before Linkward took anything.
    page.work.OnNotice(0x1234, 2);
    EXPECT_EQ(page.view.shown, 2) << "a numbered notice was not followed";
    page.Click(1);
    ASSERT_EQ(page.view.shown, 1);
    page.work.OnNotice(0, 3);
    EXPECT_EQ(page.view.shown, 3) << "a notice as documented was not followed while the choice was unanswered";

    page.Apply();
    page.Apply(REQUEST_LIGHTING);
    EXPECT_FALSE(records.Marked(3)) << "work posted stays marked as not on the keyboard";
    linkward.Take(page.work);
    page.work.OnTick();
    EXPECT_TRUE(page.view.told.empty());
    EXPECT_TRUE(page.view.offered.empty());
    EXPECT_EQ(page.work.OfferUnsent(3), TRUE);
    EXPECT_TRUE(page.view.offered.empty()) << "work posted was offered again";
    page.work.Close();
    EXPECT_EQ(page.view.closes, 1);
    EXPECT_FALSE(page.view.ticks) << "something is waited for";
    // The documented messages alone.
    const std::vector<UINT> expected = {WM_PROFILE_SELECTED, WM_UPLOAD_PROGRESS_SHOW, WM_PROFILE_UPLOAD,
                                        WM_LIGHTING_UPLOAD};
    EXPECT_EQ(linkward.taken, expected);
}

// Linkward killed while it sends: the upload it never answered is told once,
// as ended before it sent it, when the page next looks. Work saved again
// meanwhile carries the marks: then only that request's outcome is told. A
// config.ini held when the loss is due delays the telling, each tick looking
// once; nothing is lost.
TEST(PageWork, AnUploadALinkwardThatEndedNeverAnsweredIsToldOnce) {
    const struct {
        const char* what;
        bool appliedAgain;
        bool configHeld;
        RequestOutcome told;
    } cases[] = {
        {"told at the next look", false, false, OUTCOME_LINKWARD_STOPPED},
        {"saved again while Linkward is gone", true, false, OUTCOME_NO_LINKWARD},
        {"config.ini held when it is due", false, true, OUTCOME_LINKWARD_STOPPED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened opened;
        Records& records = opened.records;
        LinkwardStandIn& linkward = opened.linkward;
        Page& page = opened.page;
        page.Apply();
        linkward.Kill();
        if (c.appliedAgain) page.Apply();
        records.held = c.configHeld;
        for (int tick = 0; tick < 3; ++tick) page.work.OnTick();
        if (c.configHeld) {
            EXPECT_TRUE(page.view.told.empty()) << "told with no marks read";
            EXPECT_TRUE(page.view.ticks) << "given up";
            // A tick's look is made again by the next one: it waits for no holder.
            EXPECT_FALSE(records.heldLooks.empty());
            EXPECT_EQ(std::count(records.heldLooks.begin(), records.heldLooks.end(), LOOK_AS_USUAL), 0);
            records.held = false;
            for (int tick = 0; tick < 3; ++tick) page.work.OnTick();
        }
        EXPECT_EQ(page.work.OfferUnsent(1), TRUE);  // nothing to offer without Linkward, nothing told
        ASSERT_EQ(page.view.told.size(), 1u);
        EXPECT_EQ(page.view.told[0].news.outcome, c.told);
        EXPECT_TRUE(records.Marked(1));
        // Once told, a new Linkward and a new page tell it no more; leaving the profile offers it.
        linkward.Start(&page.work);
        page.work.OnTick();
        linkward.Take(page.work);
        EXPECT_EQ(page.view.told.size(), 1u);
        page.view.sendAgain = true;
        page.work.OfferUnsent(1);
        EXPECT_EQ(page.view.offered.size(), 1u);
        linkward.Take(page.work);
        EXPECT_FALSE(records.Marked(1)) << "sent again, still marked";
    }
}

// Work not sent is told once, also across pages: a later page does not tell
// again what an earlier one told, and tells (or offers, where it could be
// sent) what no page told, once Linkward has answered its opening, so that an
// upload of the page before that is still under way is not taken for lost.
TEST(PageWork, WorkAnEarlierPageLeftUnsentIsToldOnceByTheNextPage) {
    Records records;
    LinkwardStandIn linkward(LinkwardStandIn::ANSWERS, records);
    linkward.outcome = OUTCOME_UNPLUGGED;
    {
        Page told(records, linkward);
        linkward.Take(told.work);
        told.Apply();
        linkward.Take(told.work);
        ASSERT_EQ(told.view.told.size(), 1u);
        told.work.PageEnds({});
    }
    {
        Page next(records, linkward);
        for (int tick = 0; tick < 2; ++tick) next.work.OnTick();
        linkward.Take(next.work);
        next.work.OnTick();
        EXPECT_TRUE(next.view.told.empty()) << "told again by the next page";
        EXPECT_TRUE(next.view.offered.empty());
        // OK: the frame closes at once, before Linkward's answer.
        next.Apply();
        next.work.Close();
        EXPECT_EQ(next.view.closes, 1);
        next.work.PageEnds({});
    }
    Page after(records, linkward);
    after.work.OnTick();
    EXPECT_TRUE(after.view.told.empty()) << "told while the page before's upload is under way";
    linkward.Take(after.work);  // the closed page's upload, not sent, then the opening
    after.work.OnTick();
    after.work.OnTick();
    ASSERT_EQ(after.view.told.size() + after.view.offered.size(), 1u) << "the closed page's work was never told";
    Page last(records, linkward);
    linkward.Take(last.work);
    last.work.OnTick();
    EXPECT_TRUE(last.view.told.empty() && last.view.offered.empty()) << "told twice";
}

// While config.ini cannot be read the page takes no slot as anyone's word:
// once it can, the page follows its record, unless Linkward named another since.
TEST(PageWork, WithConfigUnreadThePageKeepsNoSlotOfItsOwn) {
    for (int named : {-1, 3}) {
        SCOPED_TRACE(named);
        Records records;
        LinkwardStandIn linkward(LinkwardStandIn::ANSWERS_NOTHING, records);
        Page page(records, linkward, -1);
        page.view.namesKnown = false;
        EXPECT_EQ(page.work.LinkwardSlot(), -1);
        if (named >= 0) linkward.KeyboardChose(page.work, named);
        EXPECT_TRUE(page.view.followed.empty()) << "followed without the profiles' names";
        page.view.namesKnown = true;
        EXPECT_EQ(page.work.ConfigReadLate(2), named >= 0 ? named : 2);
        EXPECT_EQ(page.view.followed, std::vector<int>{named >= 0 ? named : 2});
    }
}

// A choice Linkward has not taken when the page ends (it hangs, and may be
// killed) is recorded in config.ini for the next start; one it took is not
// recorded again by the page, nor is an older choice made again of the next
// Linkward once a later one was recorded.
TEST(PageWork, TheUsersLatestChoiceOutlastsALinkwardThatNeverTookIt) {
    {
        SCOPED_TRACE("hung");
        Opened hung;
        hung.page.Click(3);
        hung.page.work.PageEnds({});
        EXPECT_EQ(hung.records.recordedSlot, 3);
    }
    {
        SCOPED_TRACE("taken");
        Records records;
        LinkwardStandIn linkward(LinkwardStandIn::ANSWERS, records);
        Page page(records, linkward);
        page.Click(2);
        linkward.Take(page.work);
        records.recordedSlot = -1;
        linkward.KeyboardChose(page.work, 3, 9000);
        page.work.PageEnds({});
        EXPECT_EQ(records.recordedSlot, -1) << "the page recorded a choice Linkward had taken";
    }
    {
        SCOPED_TRACE("an older choice");
        Opened opened;
        Records& records = opened.records;
        LinkwardStandIn& linkward = opened.linkward;
        Page& page = opened.page;
        page.Click(3);
        linkward.Kill();
        page.work.OnTick();
        page.Click(2);
        EXPECT_EQ(records.recordedSlot, 2);
        linkward.Start(&page.work);
        page.work.OnTick();
        EXPECT_EQ(linkward.Queued(WM_PROFILE_SELECTED), 0u) << "the older choice was made again";
        EXPECT_EQ(page.view.shown, 2);
    }
}

// Beside a Linkward that answers, a notice that comes before the answer to the
// user's click was posted before Linkward took the click: it is older, and
// not followed. One after the answer is.
TEST(PageWork, ANoticeOlderThanTheUsersChoiceIsNotFollowed) {
    Opened opened;
    LinkwardStandIn& linkward = opened.linkward;
    Page& page = opened.page;
    page.Click(2);
    linkward.KeyboardChose(page.work, 3, 4000);
    EXPECT_EQ(page.view.shown, 2);
    linkward.Take(page.work);
    EXPECT_EQ(page.work.LinkwardSlot(), 2);
    linkward.KeyboardChose(page.work, 3, 6000);
    EXPECT_EQ(page.view.shown, 3);
}
