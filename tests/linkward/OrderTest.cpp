// One order for the page's requests and the keyboard's own acts: Linkward
// takes them as its queue gives them, knows which slot each request was made
// for and what the page had heard of when it made it, and sends nothing for a
// profile the keyboard left.
#include <gtest/gtest.h>

#include <memory>

#include "ConfigFile.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "Messages.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "StringFormat.h"

using namespace linkward;

namespace {

// Every slot's key 44 produces a code of its own, so that a key map tells
// whose profile it came from.
const int kMarkedKey = 44;
BYTE MarkedCode(int slot) { return BYTE(0x04 + slot); }  // A, B, C, D

std::wstring SlotName(int slot) { return FormatText(L"Profile %d", slot); }

std::unique_ptr<tagPROFILE_DATA> SlotProfile(int slot, BYTE effect) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(slot, *data, TRUE);
    tagKEY_SETTING& key = data->ButtonSet[kMarkedKey];
    key.bySelFunc = KEYCLASS_KEYBOARD;
    key.byBtnFun = KEYFUNC_SINGLE_KEY;
    key.byKeyNumber = MarkedCode(slot);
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
    void MarkWork(int slot, WORD request) {
        NotSentWork work;
        work.mark = request;
        work.keys = true;
        ASSERT_TRUE(MarkNotSent(slot, work));
    }

    FakeWindows windows;
    std::unique_ptr<LinkwardSession> session;
};

}  // namespace

// While Linkward sends a long upload (profile 1, per-key colours) the page
// chooses profile 2, applies it and chooses profile 3. Queued behind the
// upload, each runs after it in the order made: profile 2 is sent whole, and
// config.ini ends on profile 3.
TEST_F(LinkwardOrder, RequestsMadeDuringAnUploadRunAfterItInOrder) {
    ASSERT_NO_FATAL_FAILURE(WriteSlot(1, 19));
    const size_t from = session->WirebayLog().size();
    ASSERT_NO_FATAL_FAILURE(MarkWork(1, 1));
    ASSERT_TRUE(PostUpload(*session, 1, Request(1, 0)));
    ASSERT_NE(WaitForWrite(from, 0x0A, 0x04), 0u) << "the first upload did not begin";

    ASSERT_TRUE(session->Post(WM_PROFILE_SELECTED, 2, PackRequestTag(Request(2, 0))));
    ASSERT_NO_FATAL_FAILURE(MarkWork(2, 3));
    ASSERT_TRUE(PostUpload(*session, 2, Request(3, 0)));
    ASSERT_TRUE(session->Post(WM_PROFILE_SELECTED, 3, PackRequestTag(Request(4, 0))));

    bool firstSent = false, secondSent = false;
    ASSERT_TRUE(WaitForUploadEnd(*session, windows, 1, firstSent));
    ASSERT_TRUE(WaitForUploadEnd(*session, windows, 3, secondSent));
    EXPECT_TRUE(firstSent);
    EXPECT_TRUE(secondSent) << "profile 2's upload was dropped";
    EXPECT_EQ(KeyMapsSent(session->Reports(from)), (std::vector<int>{MarkedCode(1), MarkedCode(2)}));
    EXPECT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 3; }, 5000)) << ConfigInt(L"Profile");
    EXPECT_EQ(ReadNotSent(1).mark, 0) << "profile 1 was sent: its mark goes";
    EXPECT_EQ(ReadNotSent(2).mark, 0);
}

// The keyboard reports profile 2 while profile 1 is being sent (an Apply's
// key map, a lighting APPLY's key colours): not one more report of profile 1
// goes out after it, the page hears that the upload was not sent whole, and
// its work stays marked as not yet on the keyboard.
TEST_F(LinkwardOrder, TheKeyboardsChoiceStopsAnUploadBeforeItsNextReport) {
    ASSERT_NO_FATAL_FAILURE(WriteSlot(1, 19));
    const struct {
        const char* what;
        bool lightingOnly;
        BYTE first, second;  // a report well inside the upload
    } uploads[] = {{"Apply", false, 0x0A, 0x04}, {"lighting APPLY", true, 0x0A, 0x0C}};
    WORD request = 6;
    for (const auto& upload : uploads) {
        SCOPED_TRACE(upload.what);
        SetCurrentSlot(1);
        ASSERT_TRUE(session->WaitFor([] { return ConfigInt(L"Profile") == 1; }, 5000));
        windows.Clear();
        ASSERT_NO_FATAL_FAILURE(MarkWork(1, ++request));
        const size_t from = session->WirebayLog().size();
        if (upload.lightingOnly) ASSERT_TRUE(session->Post(WM_LIGHTING_UPLOAD, 1, PackRequestTag(Request(request, 0))));
        else ASSERT_TRUE(PostUpload(*session, 1, Request(request, 0)));
        ASSERT_NE(WaitForWrite(from, upload.first, upload.second), 0u);
        ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));

        bool sent = true;
        ASSERT_TRUE(WaitForUploadEnd(*session, windows, request, sent));
        EXPECT_FALSE(sent);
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
        EXPECT_EQ(ReadNotSent(1).mark, request) << "what was not sent whole stays offered";
    }
}

// The keyboard chooses profile 2 a moment before the page's Apply of profile 1
// reaches Linkward: the Apply was made before the page heard of the choice,
// for a profile the keyboard has left. Nothing of it is sent (profile 2's
// file neither), and it stays marked for profile 1.
TEST_F(LinkwardOrder, AnApplyForAProfileTheKeyboardLeftSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(MarkWork(1, 4));
    const size_t from = session->WirebayLog().size();
    ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(PostUpload(*session, 1, Request(4, 0)));
    bool sent = true;
    ASSERT_TRUE(WaitForUploadEnd(*session, windows, 4, sent));
    EXPECT_FALSE(sent);
    const std::vector<WirebayLine> reports = session->Reports(from);
    EXPECT_TRUE(reports.empty()) << reports.front().text;
    EXPECT_EQ(ReadNotSent(1).mark, 4);
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
}

// A profile chosen on the page before it heard of the keyboard's choice came
// before that one: the keyboard's stays, in Linkward and config.ini, and a
// lighting change goes to its file. Chosen after the page heard of it, or
// asked as documented, it is taken.
TEST_F(LinkwardOrder, APageChoiceMadeBeforeItHeardOfTheKeyboardsGivesWay) {
    ASSERT_TRUE(Input("0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return LastNotice(windows) != 0; }, 5000));
    const WORD choice = LastNotice(windows);
    const struct {
        const char* what;
        LPARAM tag;
        int slot;
        int current;  // afterwards
    } cases[] = {
        {"made before it heard", PackRequestTag(Request(1, WORD(choice - 1))), 3, 2},
        {"made after it heard", PackRequestTag(Request(2, choice)), 3, 3},
        {"as documented", 0, 0, 0},
    };
    BYTE effect = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(session->Post(WM_PROFILE_SELECTED, c.slot, c.tag));
        char report[32];
        snprintf(report, sizeof report, "0D 00 01 01 %02X 00 00 00", effect);
        ASSERT_TRUE(Input(report));
        ASSERT_TRUE(session->WaitFor([&] { return SavedEffect(c.current) == effect; }, 5000))
            << "saved into profile " << c.current << "? " << (int)SavedEffect(c.current);
        EXPECT_EQ(ConfigInt(L"Profile"), c.current);
        ++effect;
    }
}

// The keyboard changes the effect to 3 and Linkward saves it; the page, not
// having heard of it, then saves profile 1 with its old effect 5 and applies
// it. The Apply does not undo the keyboard's change: effect 3 is sent and
// back in the file. An effect the page set after hearing of it is the page's.
TEST_F(LinkwardOrder, AnApplyMadeBeforeItHeardOfAKeyboardChangeDoesNotUndoIt) {
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    ASSERT_TRUE(session->WaitFor([&] { return !windows.Messages(L"page", WM_LIGHT_EFFECT_CHANGED).empty(); }, 5000));
    ASSERT_EQ(SavedEffect(1), 3);
    const WORD change = LastNotice(windows);
    const struct {
        const char* what;
        WORD heard;
        BYTE pagesEffect;
        BYTE kept;
    } cases[] = {
        {"made before the page heard", WORD(change - 1), 5, 3},
        {"made after the page heard", change, 7, 7},
    };
    WORD request = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(WriteSlot(1, c.pagesEffect));
        const size_t from = session->WirebayLog().size();
        ASSERT_TRUE(PostUpload(*session, 1, Request(++request, c.heard)));
        bool sent = false;
        ASSERT_TRUE(WaitForUploadEnd(*session, windows, request, sent));
        EXPECT_TRUE(sent);
        const auto lighting = LightingSent(session->Reports(from));
        ASSERT_EQ(lighting.size(), 1u);
        EXPECT_EQ(lighting[0][2], c.kept);
        EXPECT_EQ(SavedEffect(1), c.kept);
    }
}

// The keyboard changes the effect while the key map is being sent: the
// lighting report that follows carries the keyboard's effect, and the file
// holds it afterwards.
TEST_F(LinkwardOrder, ALightingValueTheKeyboardReportsDuringAnUploadIsKept) {
    const size_t from = session->WirebayLog().size();
    ASSERT_TRUE(PostUpload(*session, 1, Request(1, 0)));
    ASSERT_NE(WaitForWrite(from, 0x0A, 0x04), 0u);
    ASSERT_TRUE(Input("0D 00 01 01 03 00 00 00"));
    bool sent = false;
    ASSERT_TRUE(WaitForUploadEnd(*session, windows, 1, sent));
    EXPECT_TRUE(sent);
    const auto lighting = LightingSent(session->Reports(from));
    ASSERT_EQ(lighting.size(), 1u);
    EXPECT_EQ(lighting[0][2], 3) << "the upload undid the keyboard's effect";
    EXPECT_TRUE(session->WaitFor([] { return SavedEffect(1) == 3; }, 5000));
}
