// One order for the page's requests and the keyboard's own acts: Linkward
// takes them as its queue gives them, knows which slot each request was made
// for, sends nothing for a profile the keyboard left, and answers each
// announced request once.
#include <gtest/gtest.h>

#include <memory>

#include "ConfigFile.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "MacroFile.h"
#include "LinkwardSession.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "StringFormat.h"
#include "TestSupport.h"

using namespace linkward;

namespace {

std::wstring SlotName(int slot) { return FormatText(L"Profile %d", slot); }

std::unique_ptr<tagPROFILE_DATA> SlotProfile(int slot, BYTE effect) {
    std::unique_ptr<tagPROFILE_DATA> data = MarkedProfile(slot);
    data->Lighting.byLightEffect = effect;
    return data;
}

void WriteSlot(int slot, BYTE effect) {
    ASSERT_TRUE(WriteProfileFile(*SlotProfile(slot, effect), SlotName(slot).c_str(), nullptr));
}

BYTE SavedEffect(int slot) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    EXPECT_TRUE(ReadProfileFile(SlotName(slot).c_str(), nullptr, *data));
    return data->Lighting.byLightEffect;
}

bool IsWrite(const WirebayLine& line, BYTE first, BYTE second) {
    return line.kind == "W" && line.bytes.size() == 8 && line.bytes[0] == first && line.bytes[1] == second;
}

// The code at key 44's matrix position in each key map sent, in order.
std::vector<int> KeyMapsSent(const std::vector<WirebayLine>& reports) {
    const int index = KeyMatrixIndex(kMarkedKey);
    std::vector<int> maps;
    for (const WirebayLine& line : reports) {
        if (IsWrite(line, 0x0A, 0x04)) maps.push_back(-1);
        if (!maps.empty() && line.kind == "W" && line.usage == 3 && line.bytes.size() == 8 && line.bytes[0] == 0x0B &&
            line.bytes[1] == index / 6 + 1)
            maps.back() = line.bytes[2 + index % 6];
    }
    return maps;
}

// The lighting reports sent (0A 0A effect brightness ...), in order.
std::vector<std::vector<BYTE>> LightingSent(const std::vector<WirebayLine>& reports) {
    std::vector<std::vector<BYTE>> sent;
    for (const WirebayLine& line : reports)
        if (IsWrite(line, 0x0A, 0x0A)) sent.push_back(line.bytes);
    return sent;
}

class LinkwardOrder : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<LinkwardSession>(L"lw-order");
        ASSERT_TRUE(session->Start());
        for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) ASSERT_NO_FATAL_FAILURE(WriteSlot(slot, 5));
        // The command and key-map channels: no profile here holds a macro.
        ASSERT_TRUE(session->Attach({2, 3}));
        SetCurrentSlot(1);
        ASSERT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 1; }, 5000));
    }
    bool Input(const char* report) { return session->Control(std::string("input 2 ") + report); }
    // The log's line count once the report was written; 0 when it never was.
    size_t WaitForWrite(size_t from, BYTE first, BYTE second) {
        size_t at = 0;
        session->WaitFor(
            [&] {
                const std::vector<WirebayLine> log = session->WirebayLog();
                for (size_t i = from; i < log.size(); ++i)
                    if (IsWrite(log[i], first, second)) at = i + 1;
                return at != 0;
            },
            20000);
        return at;
    }
    // The page marks its work before it asks for it to be sent.
    void MarkWork(const PageRequest& request) {
        ASSERT_TRUE(ChangeNotSent(request.slot, [&](NotSentWork& work) {
            work.lighting = (int)request.number;
            if (request.kind == REQUEST_UPLOAD) work.keys = (int)request.number;
        }));
    }
    RequestOutcome AnswerTo(const PageRequest& request, int* currentSlot = nullptr) {
        RequestAnswer answer;
        if (!WaitForAnswer(*session, windows, request, answer)) return RequestOutcome(0);
        if (currentSlot) *currentSlot = answer.currentSlot;
        return answer.outcome;
    }

    FakeWindows windows;
    std::unique_ptr<LinkwardSession> session;
};

}  // namespace

// While Linkward sends a long upload (profile 1, per-key colours) the page
// chooses profile 2, applies it and chooses profile 3. Queued behind the
// upload, each runs after it in the order made: profile 2 is sent whole, and
// config.ini ends on profile 3. Each request is answered once, in order.
TEST_F(LinkwardOrder, RequestsMadeDuringAnUploadRunAfterItInOrder) {
    ASSERT_NO_FATAL_FAILURE(WriteSlot(1, 19));
    const size_t from = session->WirebayLog().size();
    const PageRequest first = Request(REQUEST_UPLOAD, 1, 1);
    ASSERT_NO_FATAL_FAILURE(MarkWork(first));
    ASSERT_TRUE(PostRequest(*session, first));
    ASSERT_NE(WaitForWrite(from, 0x0A, 0x04), 0u) << "the first upload did not begin";

    const PageRequest choice2 = Request(REQUEST_CHOICE, 2, 2), second = Request(REQUEST_UPLOAD, 2, 3),
                      choice3 = Request(REQUEST_CHOICE, 3, 4);
    ASSERT_TRUE(PostRequest(*session, choice2));
    ASSERT_NO_FATAL_FAILURE(MarkWork(second));
    ASSERT_TRUE(PostRequest(*session, second));
    ASSERT_TRUE(PostRequest(*session, choice3));

    int current = -1;
    EXPECT_EQ(AnswerTo(first), OUTCOME_DONE);
    EXPECT_EQ(AnswerTo(choice2, &current), OUTCOME_DONE);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(AnswerTo(second), OUTCOME_DONE) << "profile 2's upload was dropped";
    EXPECT_EQ(AnswerTo(choice3, &current), OUTCOME_DONE);
    EXPECT_EQ(current, 3);
    std::vector<DWORD> answered;
    for (const Received& r : windows.Messages(L"page", WM_REQUEST_ANSWERED)) answered.push_back(DWORD(r.wParam));
    EXPECT_EQ(answered, (std::vector<DWORD>{first.number, choice2.number, second.number, choice3.number}));
    EXPECT_EQ(KeyMapsSent(session->Reports(from)), (std::vector<int>{MarkedCode(1), MarkedCode(2)}));
    EXPECT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 3; }, 5000)) << ConfigInt(L"Profile");
    EXPECT_FALSE(ReadNotSent(1).Any()) << "profile 1 was sent: its mark goes";
    EXPECT_FALSE(ReadNotSent(2).Any());
}

// The keyboard reports profile 2 while profile 1 is being sent (an Apply's
// key map, a lighting APPLY's key colours): not one more report of profile 1
// goes out after it, the page hears that the keyboard is on another profile,
// and its work stays marked as not yet on the keyboard.
TEST_F(LinkwardOrder, TheKeyboardsChoiceStopsAnUploadBeforeItsNextReport) {
    ASSERT_NO_FATAL_FAILURE(WriteSlot(1, 19));
    const struct {
        const char* what;
        PageRequestKind kind;
        BYTE first, second;  // a report well inside the upload
        bool keysSent;       // the key map had reached the keyboard whole
    } uploads[] = {{"Apply, in its key map", REQUEST_UPLOAD, 0x0A, 0x04, false},
                   {"Apply, after its key map", REQUEST_UPLOAD, 0x0A, 0x0A, true},
                   {"lighting APPLY", REQUEST_LIGHTING, 0x0A, 0x0C, false}};
    WORD count = 6;
    for (const auto& upload : uploads) {
        SCOPED_TRACE(upload.what);
        SetCurrentSlot(1);
        ASSERT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 1; }, 5000));
        windows.Clear();
        const PageRequest request = Request(upload.kind, 1, ++count);
        ASSERT_NO_FATAL_FAILURE(MarkWork(request));
        const size_t from = session->WirebayLog().size();
        ASSERT_TRUE(PostRequest(*session, request));
        ASSERT_NE(WaitForWrite(from, upload.first, upload.second), 0u);
        ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));

        int current = -1;
        EXPECT_EQ(AnswerTo(request, &current), OUTCOME_OTHER_PROFILE);
        const std::vector<WirebayLine> log = session->WirebayLog();
        size_t input = 0;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].kind == "INPUT") input = i;
        ASSERT_NE(input, 0u);
        int after = 0;
        for (size_t i = input; i < log.size(); ++i) after += log[i].kind == "W";
        // A report already on its way when the keyboard spoke may still land.
        EXPECT_LE(after, 1) << "profile 1 went on to the keyboard on profile 2";
        // config.ini records the choice before the page is told of it.
        EXPECT_TRUE(session->WaitFor([&] { return !windows.Messages(L"page", WM_PROFILE_SELECTED).empty(); }, 5000));
        EXPECT_EQ(ConfigInt(L"Profile"), 2);
        const NotSentWork marks = ReadNotSent(1);
        EXPECT_EQ(marks.lighting, (int)request.number) << "what was not sent whole stays offered";
        if (upload.kind == REQUEST_UPLOAD) {
            EXPECT_EQ(marks.keys, upload.keysSent ? 0 : (int)request.number)
                << "the key map's mark says it is " << (upload.keysSent ? "not " : "") << "on the keyboard";
        }
    }
}

// The keyboard chooses profile 2 a moment before the page's Apply of profile 1
// reaches Linkward: nothing of it is sent (profile 2's file neither), the
// answer says the keyboard is on profile 2, and the work stays marked for
// profile 1. The refusal is no new choice: the page's choice of profile 3
// made next is taken, and the keyboard's was told once.
TEST_F(LinkwardOrder, AnApplyForAProfileTheKeyboardLeftIsRefusedAndChoosesNothing) {
    const PageRequest apply = Request(REQUEST_UPLOAD, 1, 4), choice = Request(REQUEST_CHOICE, 3, 5);
    ASSERT_NO_FATAL_FAILURE(MarkWork(apply));
    const size_t from = session->WirebayLog().size();
    ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(PostRequest(*session, apply));
    ASSERT_TRUE(PostRequest(*session, choice));
    int current = -1;
    EXPECT_EQ(AnswerTo(apply, &current), OUTCOME_OTHER_PROFILE);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(AnswerTo(choice, &current), OUTCOME_DONE);
    EXPECT_EQ(current, 3);
    const std::vector<WirebayLine> reports = session->Reports(from);
    EXPECT_TRUE(reports.empty()) << reports.front().text;
    EXPECT_EQ(ReadNotSent(1).keys, (int)apply.number);
    EXPECT_EQ(ConfigInt(L"Profile"), 3);
    const std::vector<Received> notices = windows.Messages(L"page", WM_PROFILE_SELECTED);
    ASSERT_EQ(notices.size(), 1u) << "the refusal was told as another choice";
    EXPECT_EQ(notices[0].lParam, 2);
    EXPECT_TRUE(IsNoticeOfAnsweringLinkward(notices[0].wParam));
}

// Linkward is busy (a newly attached collection's 3 s sequence) when the
// keyboard chooses profile 3 and, a moment later, the page chooses profile 2:
// the page's choice is the later one in Linkward's queue, so it is the current
// slot, in Linkward and config.ini, and a lighting change then goes to its
// file. The keyboard's notice reaches the page before the answer to its choice,
// and says when the keyboard chose: before the page did, however long Linkward
// kept it waiting.
TEST_F(LinkwardOrder, APageChoiceQueuedAfterTheKeyboardsIsTheCurrentSlot) {
    windows.Clear();
    const PageRequest choice = Request(REQUEST_CHOICE, 2, 1);
    ASSERT_TRUE(session->Control("attach 4"));
    const DWORD beforeTheKeyboard = GetTickCount();
    ASSERT_TRUE(Input("0D 03 03 00 00 00 00 00"));
    const DWORD pageChose = GetTickCount();
    ASSERT_TRUE(PostRequest(*session, choice));
    int current = -1;
    ASSERT_EQ(AnswerTo(choice, &current), OUTCOME_DONE);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
    const std::vector<Received> page = windows.Messages(L"page");
    size_t notice = page.size(), answer = page.size();
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i].message == WM_PROFILE_SELECTED && page[i].lParam == 3) notice = i;
        if (page[i].message == WM_REQUEST_ANSWERED) answer = i;
    }
    ASSERT_LT(notice, page.size()) << "the keyboard's choice was not told";
    EXPECT_LT(notice, answer);
    // Message times and this clock may be a tick apart.
    const DWORD told = ChoiceTimeOfNotice(page[notice].wParam);
    EXPECT_TRUE(IsNoticeOfAnsweringLinkward(page[notice].wParam));
    EXPECT_FALSE(CameBefore(told, beforeTheKeyboard - 50)) << told - beforeTheKeyboard;
    EXPECT_TRUE(CameBefore(told, pageChose + 50))
        << "told as chosen " << told - pageChose << " ms after the page's choice";
    ASSERT_TRUE(Input("0D 00 01 01 07 00 00 00"));
    ASSERT_TRUE(session->WaitFor([] { return SavedEffect(2) == 7; }, 5000)) << (int)SavedEffect(3);
    EXPECT_NE(SavedEffect(3), 7);
}

// The keyboard changes the effect while the key map is being sent: the
// lighting report that follows carries the keyboard's effect, and the file
// holds it afterwards.
TEST_F(LinkwardOrder, ALightingValueTheKeyboardReportsDuringAnUploadIsKept) {
    const size_t from = session->WirebayLog().size();
    const PageRequest upload = Request(REQUEST_UPLOAD, 1, 1);
    ASSERT_TRUE(PostRequest(*session, upload));
    ASSERT_NE(WaitForWrite(from, 0x0A, 0x04), 0u);
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    EXPECT_EQ(AnswerTo(upload), OUTCOME_DONE);
    const auto lighting = LightingSent(session->Reports(from));
    ASSERT_EQ(lighting.size(), 1u);
    EXPECT_EQ(lighting[0][2], 3) << "the upload undid the keyboard's effect";
    EXPECT_TRUE(session->WaitFor([] { return SavedEffect(1) == 3; }, 5000));
}

// The end of an upload while config.ini cannot be written (a program has made
// it read-only): the answer says it was sent, the mark stays meanwhile, and
// Linkward clears it once config.ini takes it.
TEST_F(LinkwardOrder, AMarkConfigCannotClearWhenAnUploadEndsIsClearedOnceItCan) {
    ASSERT_NO_FATAL_FAILURE(WriteSlot(1, 19));
    const PageRequest upload = Request(REQUEST_UPLOAD, 1, 1);
    ASSERT_NO_FATAL_FAILURE(MarkWork(upload));
    const size_t from = session->WirebayLog().size();
    ASSERT_TRUE(PostRequest(*session, upload));
    ASSERT_NE(WaitForWrite(from, 0x0A, 0x0C), 0u) << "the key colours never began";
    {
        testsupport::ReadOnlyFile unwritable(ConfigFilePath());
        ASSERT_TRUE(unwritable.Ok());
        EXPECT_EQ(AnswerTo(upload), OUTCOME_DONE);
        EXPECT_TRUE(ReadNotSent(1).Any());
    }
    EXPECT_TRUE(session->WaitFor([] { return !ReadNotSent(1).Any(); }, 10000)) << "the clearing was never tried again";
}

// Each upload is answered with why it was not sent whole, and its marks stay
// for what did not reach the keyboard: a keyboard that takes no report, a
// profile file another program holds, and a macro file it holds (the rest is
// sent; the answer names the key, and only the lighting's mark goes).
TEST_F(LinkwardOrder, EachUploadIsAnsweredWithWhyItWasNotSentWhole) {
    std::unique_ptr<tagMACRO_INFO> macro(new tagMACRO_INFO{});
    ASSERT_TRUE(WriteMacroFile(*macro, L"Held"));
    std::unique_ptr<tagPROFILE_DATA> data = SlotProfile(1, 5);
    const int macroKey = 7;
    data->ButtonSet[macroKey].bySelFunc = KEYCLASS_MACRO;
    data->ButtonSet[macroKey].byBtnFun = KEYFUNC_MACRO;
    CopyTextField(data->ButtonSet[macroKey].MacroName, L"Held");
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    std::wstring macroPath;
    ASSERT_TRUE(MacroFilePath(macroPath, L"Held"));

    const struct {
        const char* what;
        const char* control;  // the keyboard's state for it, then back
        std::wstring held;
        RequestOutcome outcome;
        int keySlot;
        bool keysMarked, lightingMarked;
    } cases[] = {
        {"writes fail", "fail write", L"", OUTCOME_UNPLUGGED, 0, true, true},
        {"profile held", nullptr, ProfileFilePath(L"Profile 1"), OUTCOME_PROFILE_UNREADABLE, 0, true, true},
        {"macro held", nullptr, macroPath, OUTCOME_MACRO_UNREADABLE, macroKey, true, false},
    };
    WORD count = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PageRequest upload = Request(REQUEST_UPLOAD, 1, ++count);
        ASSERT_NO_FATAL_FAILURE(MarkWork(upload));
        if (c.control) ASSERT_TRUE(session->Control(std::string(c.control) + " on"));
        RequestAnswer answer;
        {
            std::unique_ptr<testsupport::HeldFile> held;
            if (!c.held.empty()) held.reset(new testsupport::HeldFile(c.held, 0));
            ASSERT_TRUE(!held || held->Open());
            ASSERT_TRUE(PostRequest(*session, upload));
            ASSERT_TRUE(WaitForAnswer(*session, windows, upload, answer));
        }
        if (c.control) ASSERT_TRUE(session->Control(std::string(c.control) + " off"));
        EXPECT_EQ(answer.outcome, c.outcome);
        if (c.outcome == OUTCOME_MACRO_UNREADABLE) EXPECT_EQ(answer.keySlot, c.keySlot);
        EXPECT_EQ(answer.currentSlot, 1);
        const NotSentWork left = ReadNotSent(1);
        EXPECT_EQ(left.keys != 0, c.keysMarked);
        EXPECT_EQ(left.lighting != 0, c.lightingMarked);
    }
}

// Requests as documented, from a page that announces nothing: each does what
// its message always meant (the reset command only when lParam asks for it)
// and gets no answer; an announcement of another request is no announcement
// of it.
TEST_F(LinkwardOrder, ARequestAsDocumentedIsAnsweredByNothing) {
    const struct {
        const char* what;
        bool announceOther;
        LPARAM reset;
    } cases[] = {{"plain", false, 0}, {"after a reset", false, 1}, {"after another's announcement", true, 0}};
    WORD count = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        windows.Clear();
        const size_t from = session->WirebayLog().size();
        if (c.announceOther) {
            WPARAM number;
            LPARAM what;
            PackAnnouncement(Request(REQUEST_LIGHTING, 1, ++count), number, what);
            ASSERT_TRUE(session->Post(WM_PAGE_REQUEST, number, what));
        }
        ASSERT_TRUE(session->Post(WM_UPLOAD_PROGRESS_SHOW));
        ASSERT_TRUE(session->Post(WM_PROFILE_UPLOAD, 1, c.reset));
        ASSERT_TRUE(
            session->WaitFor([&] { return !windows.Messages(L"DLGLoading", WM_PROFILE_UPLOAD).empty(); }, 30000));
        const std::vector<WirebayLine> reports = session->Reports(from);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(IsWrite(reports.front(), 0x0A, 0x0F), c.reset != 0) << reports.front().text;
        EXPECT_EQ(KeyMapsSent(reports), std::vector<int>{MarkedCode(1)});
        EXPECT_TRUE(windows.Messages(L"page", WM_REQUEST_ANSWERED).empty()) << "answered a request no one announced";
    }
}
