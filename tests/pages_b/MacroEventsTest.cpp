// The macro editor's data side: the rows of stored events, the recorder fed
// with hook reports, and the editing rules of the event buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "KeyCodes.h"
#include "MacroEvents.h"
#include "PagesTestUtil.h"

namespace {

// Device codes are USB HID usage IDs for the main keyboard, so kCodeEnter (0x28) is the main Enter
// key, not the keypad one.
const BYTE kCodeA = 0x04;  // device code (USB usage) of A
const BYTE kCodeB = 0x05;
const BYTE kCodeEnter = 0x28;

// One hook report as the recorder sees it. In these tests an lParam of 0 is a press and 0x80 a
// release, and bit 0 set on VK_RETURN marks the keypad Enter; now is the tick count the report
// arrived at.
struct Report {
    WPARAM wParam;
    LPARAM lParam;
    DWORD now;
};

// Feeds reports to a running recorder; returns the rows it added.
std::vector<tagMACRO_ROW> RecordAll(CMacroRecorder& recorder, CMacroEvents& events, const std::vector<Report>& reports,
                                    std::vector<MACRO_RECORD_RESULT>* results = nullptr) {
    std::vector<tagMACRO_ROW> rows;
    for (const Report& report : reports) {
        tagMACRO_ROW row{};
        BOOL added = FALSE;
        const CHookInput input(report.wParam, report.lParam);
        // FALSE tells Record the report lies outside the exclusion rectangle. Record fills row and
        // sets added only when it stores an event.
        MACRO_RECORD_RESULT result = recorder.Record(events, input, report.now, FALSE, &row, &added);
        if (results) results->push_back(result);
        // Only stored events yield rows, so the result can be shorter than reports, since ignored
        // repeats give none.
        if (added) rows.push_back(row);
    }
    return rows;
}

std::wstring Blanks(int count) { return std::wstring(count, L' '); }

// Events with codes 1, 2, 3, ... so that their order can be read back.
CMacroEvents NumberedEvents(int count) {
    CMacroEvents events;
    // Each event's map holds its start index plus one, so Order can recover where every event came
    // from after a Delete or Move.
    for (int i = 0; i < count; ++i) events.m_Events[i] = MakeMacroEvent(true, 10, (BYTE)(i + 1));
    events.m_nCount = count;
    return events;
}

std::vector<int> Order(const CMacroEvents& events) {
    std::vector<int> order;
    for (int i = 0; i < events.m_nCount; ++i) order.push_back(events.m_Events[i].map - 1);
    return order;
}

}  // namespace

TEST(MacroRecorder, KeysAndClicksGiveRowsAndEvents) {
    pagestest::UseFixtureLibraryFolder();
    CMacroEvents events;
    // This stale event in a far slot shows that recording empties the whole buffer, not just the
    // slots it writes.
    events.m_Events[50] = MakeMacroEvent(true, 5, 0x30);  // left over from an earlier macro
    CMacroRecorder recorder;
    recorder.Start();
    // The delays are the gaps between reports: 5120-5000=120, 5300-5120=180 and 5345-5300=45. The
    // first event has no earlier report and gets 1.
    std::vector<tagMACRO_ROW> rows = RecordAll(
        recorder, events, {{'A', 0, 5000}, {'A', 0x80, 5120}, {WM_LBUTTONDOWN, 0, 5300}, {WM_LBUTTONUP, 0, 5345}});

    ASSERT_EQ(4u, rows.size());
    // After the name, the blanks and the delay with "ms" fill 22 characters: 19+3 for "1ms", 17+5
    // for "120ms", 18+4 for "45ms".
    EXPECT_EQ(L"A" + Blanks(19) + L"1ms", rows[0].strText);
    EXPECT_EQ(MACRO_ICON_KEY_DOWN, rows[0].nIcon);
    EXPECT_EQ(L"A" + Blanks(17) + L"120ms", rows[1].strText);
    EXPECT_EQ(MACRO_ICON_KEY_UP, rows[1].nIcon);
    EXPECT_EQ(L"LB" + Blanks(17) + L"180ms", rows[2].strText);
    EXPECT_EQ(MACRO_ICON_BUTTON_DOWN, rows[2].nIcon);
    EXPECT_EQ(L"LB" + Blanks(18) + L"45ms", rows[3].strText);
    EXPECT_EQ(MACRO_ICON_BUTTON_UP, rows[3].nIcon);

    ASSERT_EQ(4, events.m_nCount);
    struct Expected {
        BYTE h, l, map;
    };
    // attributeH bit 7 (0x80) marks a press and attributeL holds the low byte of the delay. The
    // left button is stored under its own macro code, not a device usage.
    const Expected expected[] = {{0x80, 0x01, kCodeA},
                                 {0x00, 120, kCodeA},
                                 {0x80, 180, MACRO_CODE_LEFT_BUTTON},
                                 {0x00, 45, MACRO_CODE_LEFT_BUTTON}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].h, events.m_Events[i].attributeH) << i;
        EXPECT_EQ(expected[i].l, events.m_Events[i].attributeL) << i;
        EXPECT_EQ(expected[i].map, events.m_Events[i].map) << i;
    }
    EXPECT_TRUE(IsEndEvent(events.m_Events[50])) << "the first event clears the whole buffer";
    // The recorded mouse button keeps the press code it was given.
    EXPECT_EQ((WPARAM)WM_LBUTTONUP, recorder.m_lastWParam);
    EXPECT_EQ((LPARAM)0x81, recorder.m_lastLParam);
}

TEST(MacroRecorder, HeldKeysAreRecordedOnce) {
    pagestest::UseFixtureLibraryFolder();
    CMacroEvents events;
    CMacroRecorder recorder;
    recorder.Start();
    std::vector<MACRO_RECORD_RESULT> results;
    // A press of a key that is already down counts as auto-repeat and is ignored, even when
    // another key was pressed in between. Only after the release is the next press taken again.
    RecordAll(recorder, events,
              {{'A', 0, 100},
               {'A', 0, 130},
               {'A', 0, 160},  // held: repeats
               {'B', 0, 200},
               {'A', 0, 230},
               {'B', 0, 240},  // B pressed meanwhile, A still repeats
               {'A', 0x80, 300},
               {'A', 0, 400}},  // released, then pressed again
              &results);
    const std::vector<MACRO_RECORD_RESULT> expected = {MACRO_RECORD_TAKEN, MACRO_RECORD_IGNORED, MACRO_RECORD_IGNORED,
                                                       MACRO_RECORD_TAKEN, MACRO_RECORD_IGNORED, MACRO_RECORD_IGNORED,
                                                       MACRO_RECORD_TAKEN, MACRO_RECORD_TAKEN};
    EXPECT_EQ(expected, results);
    ASSERT_EQ(4, events.m_nCount);
    EXPECT_EQ(kCodeA, events.m_Events[0].map);
    EXPECT_EQ(kCodeB, events.m_Events[1].map);
    EXPECT_EQ(kCodeA, events.m_Events[2].map);
    // Event 2 is A's release and event 3 its fresh press; the two ignored repeats left no trace.
    EXPECT_FALSE(IsPressEvent(events.m_Events[2]));
    EXPECT_TRUE(IsPressEvent(events.m_Events[3]));
}

TEST(MacroRecorder, KeypadEnterHasItsOwnCodeAndTheSameName) {
    pagestest::UseFixtureLibraryFolder();
    CMacroEvents events;
    CMacroRecorder recorder;
    recorder.Start();
    std::vector<tagMACRO_ROW> rows = RecordAll(
        recorder, events, {{VK_RETURN, 1, 10}, {VK_RETURN, 0x81, 20}, {VK_RETURN, 0, 30}, {VK_RETURN, 0x80, 40}});
    ASSERT_EQ(4, events.m_nCount);
    const BYTE codes[] = {MACRO_CODE_KEYPAD_ENTER, MACRO_CODE_KEYPAD_ENTER, kCodeEnter, kCodeEnter};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(codes[i], events.m_Events[i].map) << i;
        // A find result of 0 means the row text begins with "Enter ", so both keys show the same
        // name.
        EXPECT_EQ(0u, rows[i].strText.find(L"Enter ")) << rows[i].strText;
    }
}

TEST(MacroRecorder, DelaysFixedMeasuredAndHeld) {
    pagestest::UseFixtureLibraryFolder();
    struct Case {
        const char* what;
        BOOL fixed;
        std::vector<Report> reports;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"record-delay mode", TRUE, {{'A', 0, 1}, {'A', 0x80, 9000}, {'B', 0, 9001}}, {20, 20, 20}},
        {"a pause of 40 s", FALSE, {{'A', 0, 1000}, {'A', 0x80, 41000}}, {1, 32767}},
        {"exactly the limit", FALSE, {{'A', 0, 1000}, {'A', 0x80, 33767}}, {1, 32767}},
        {"same tick", FALSE, {{'A', 0, 1000}, {'A', 0x80, 1000}}, {1, 1}},
        {"tick count wraps", FALSE, {{'A', 0, 0xFFFFFFF0u}, {'A', 0x80, 0x10}}, {1, 32}},
    };
    for (const Case& c : cases) {
        CMacroEvents events;
        CMacroRecorder recorder;
        recorder.m_bFixedDelay = c.fixed;
        recorder.Start();
        std::vector<tagMACRO_ROW> rows = RecordAll(recorder, events, c.reports);
        ASSERT_EQ((int)c.delays.size(), events.m_nCount) << c.what;
        for (int i = 0; i < events.m_nCount; ++i) {
            EXPECT_EQ(c.delays[i], EventValue(events.m_Events[i])) << c.what << " event " << i;
            if (c.fixed) {
                // Fixed-delay rows end in 18 blanks and "20 ms" with a space, unlike the "ms" of
                // measured rows.
                const std::wstring tail = Blanks(18) + L"20 ms";
                EXPECT_EQ(tail, rows[i].strText.substr(rows[i].strText.size() - tail.size())) << c.what;
            }
        }
    }
}

TEST(MacroRecorder, ReportsThatAreNotTaken) {
    pagestest::UseFixtureLibraryFolder();
    CMacroEvents events;
    CMacroRecorder recorder;
    tagMACRO_ROW row{};
    // Starting at TRUE lets the check below show that Record writes FALSE when it stores nothing.
    BOOL added = TRUE;
    EXPECT_EQ(MACRO_RECORD_IGNORED, recorder.Record(events, CHookInput('A', 0), 10, FALSE, &row, &added))
        << "not recording";
    EXPECT_FALSE(added);

    recorder.Start();
    // The TRUE argument means inside the exclusion rectangle, which drops mouse buttons but not
    // keys.
    EXPECT_EQ(MACRO_RECORD_IGNORED, recorder.Record(events, CHookInput(WM_RBUTTONDOWN, 0), 20, TRUE, &row, &added))
        << "a click inside the exclusion rectangle";
    EXPECT_EQ(MACRO_RECORD_TAKEN, recorder.Record(events, CHookInput('A', 0), 30, TRUE, &row, &added))
        << "the rectangle concerns mouse buttons only";
    EXPECT_EQ(MACRO_RECORD_IGNORED, recorder.Record(events, CHookInput('A', 0), 40, FALSE, &row, &added))
        << "the same report";
    // An lParam of 2 is neither press nor release: Record still answers TAKEN, but m_nCount stays
    // 1.
    EXPECT_EQ(MACRO_RECORD_TAKEN, recorder.Record(events, CHookInput('B', 2), 50, FALSE, &row, &added))
        << "an unknown flag value is taken";
    EXPECT_FALSE(added) << "but stores nothing";
    EXPECT_EQ(1, events.m_nCount);
    recorder.Stop();
    EXPECT_EQ(MACRO_RECORD_IGNORED, recorder.Record(events, CHookInput('C', 0), 60, FALSE, &row, &added));
    EXPECT_EQ(1, events.m_nCount);
}

TEST(MacroRecorder, TheEightyFirstEventStopsTheRecording) {
    pagestest::UseFixtureLibraryFolder();
    CMacroEvents events;
    CMacroRecorder recorder;
    recorder.Start();
    std::vector<Report> reports;
    for (int i = 0; i < MACRO_EVENT_COUNT / 2; ++i) {
        // Ticks advance by one per report, and MACRO_EVENT_COUNT/2 press-release pairs fill the
        // buffer exactly.
        reports.push_back({'A', 0, (DWORD)(100 + 2 * i)});
        reports.push_back({'A', 0x80, (DWORD)(101 + 2 * i)});
    }
    RecordAll(recorder, events, reports);
    ASSERT_EQ(MACRO_EVENT_COUNT, events.m_nCount);
    const tagMACRO_EVENT last = events.m_Events[MACRO_EVENT_COUNT - 1];

    // The report past the last slot answers MACRO_RECORD_LIMIT, clears m_bRecording and sets
    // m_bLimitReached. Null row and added pointers are accepted here.
    EXPECT_EQ(MACRO_RECORD_LIMIT, recorder.Record(events, CHookInput('B', 0), 500, FALSE, nullptr, nullptr));
    EXPECT_FALSE(recorder.m_bRecording);
    EXPECT_TRUE(recorder.m_bLimitReached);
    EXPECT_EQ(MACRO_RECORD_IGNORED, recorder.Record(events, CHookInput('C', 0), 600, FALSE, nullptr, nullptr))
        << "reports still queued after the limit";
    EXPECT_EQ(MACRO_EVENT_COUNT, events.m_nCount);
    EXPECT_EQ(last.map, events.m_Events[MACRO_EVENT_COUNT - 1].map);
    recorder.Start();
    EXPECT_FALSE(recorder.m_bLimitReached) << "a new recording starts afresh";
}

TEST(MacroEvents, RowsOfStoredEvents) {
    pagestest::UseFixtureLibraryFolder();
    struct Case {
        tagMACRO_EVENT event;
        std::wstring text;
        int icon;
    };
    const Case cases[] = {
        {MakeMacroEvent(true, 35, MACRO_CODE_LEFT_BUTTON), L"LB" + Blanks(8) + L"35ms", MACRO_ICON_BUTTON_DOWN},
        {MakeMacroEvent(false, 0, MACRO_CODE_RIGHT_BUTTON), L"RB" + Blanks(9), MACRO_ICON_BUTTON_UP},
        {MakeMacroEvent(true, 32767, MACRO_CODE_MIDDLE_BUTTON), L"MB" + Blanks(5) + L"32767ms", MACRO_ICON_BUTTON_DOWN},
        {MakeMacroEvent(false, 12, MACRO_CODE_MOVE_X_PLUS), L"Relative X:12", MACRO_ICON_MOVE_X},
        {MakeMacroEvent(false, 12, MACRO_CODE_MOVE_X_MINUS), L"Relative X:-12", MACRO_ICON_MOVE_X},
        {MakeMacroEvent(false, 7, MACRO_CODE_MOVE_Y_MINUS), L"Relative Y:-7", MACRO_ICON_MOVE_Y},
        {MakeMacroEvent(true, 7, MACRO_CODE_MOVE_Y_PLUS), L"Relative Y:7", MACRO_ICON_MOVE_Y},
        {MakeMacroEvent(true, 500, kCodeA), L"A" + Blanks(7) + L"500ms", MACRO_ICON_KEY_DOWN},
        {MakeMacroEvent(false, 0, kCodeEnter), L"Enter", MACRO_ICON_KEY_UP},
    };
    for (const Case& c : cases) {
        tagMACRO_ROW row = MacroEventRow(c.event);
        EXPECT_EQ(c.text, row.strText);
        EXPECT_EQ(c.icon, row.nIcon) << row.strText;
    }
}

TEST(MacroEvents, LoadedMacroEndsAtTheFirstEmptyEvent) {
    struct Case {
        int emptyAt;
        int count;
    };
    // A value-initialized event ends the loaded macro at its index, so emptying slot 5 gives 5
    // events and slot 0 gives none. With no empty slot all 80 load. Every slot from the count on
    // must read as an end event even though the source held events there.
    const Case cases[] = {{-1, 80}, {5, 5}, {0, 0}, {79, 79}};
    for (const Case& c : cases) {
        auto macro = pagestest::Zeroed<tagMACRO_INFO>();
        for (int i = 0; i < MACRO_EVENT_COUNT; ++i) macro->Event[i] = MakeMacroEvent(i % 2 == 0, 3, kCodeA);
        if (c.emptyAt >= 0) macro->Event[c.emptyAt] = tagMACRO_EVENT{};
        CMacroEvents events;
        events.Load(macro->Event);
        EXPECT_EQ(c.count, events.m_nCount) << c.emptyAt;
        for (int i = c.count; i < MACRO_EVENT_COUNT; ++i)
            EXPECT_TRUE(IsEndEvent(events.m_Events[i])) << "slot " << i << " after the end at " << c.emptyAt;
    }
}

TEST(MacroEvents, DeleteSelectsTheSameRowOrTheOneAbove) {
    struct Case {
        int rows, selection;
        BOOL done;
        std::vector<int> order;
        int newSelection;
    };
    const Case cases[] = {
        {3, -1, FALSE, {0, 1, 2}, 99}, {0, 0, FALSE, {}, 99}, {3, 1, TRUE, {0, 2}, 1},
        {3, 2, TRUE, {0, 1}, 1},       {1, 0, TRUE, {}, -1},
    };
    for (const Case& c : cases) {
        CMacroEvents events = NumberedEvents(c.rows);
        int newSelection = 99;
        EXPECT_EQ(c.done, events.Delete(c.selection, &newSelection)) << c.rows << "/" << c.selection;
        EXPECT_EQ(c.order, Order(events)) << c.rows << "/" << c.selection;
        EXPECT_EQ(c.newSelection, newSelection) << c.rows << "/" << c.selection;
        EXPECT_TRUE(IsEndEvent(events.m_Events[events.m_nCount])) << "the freed slot is cleared";
    }
}

TEST(MacroEvents, MovesKeepTheOtherEventsInOrder) {
    struct Case {
        MACRO_MOVE move;
        int selection;
        BOOL done;
        std::vector<int> order;
        int newSelection;
    };
    const Case cases[] = {
        {MACRO_MOVE_UP, 0, FALSE, {0, 1, 2, 3, 4}, 99},   {MACRO_MOVE_TOP, 0, FALSE, {0, 1, 2, 3, 4}, 99},
        {MACRO_MOVE_DOWN, 4, FALSE, {0, 1, 2, 3, 4}, 99}, {MACRO_MOVE_BOTTOM, 4, FALSE, {0, 1, 2, 3, 4}, 99},
        {MACRO_MOVE_UP, -1, FALSE, {0, 1, 2, 3, 4}, 99},  {MACRO_MOVE_UP, 2, TRUE, {0, 2, 1, 3, 4}, 1},
        {MACRO_MOVE_DOWN, 2, TRUE, {0, 1, 3, 2, 4}, 3},   {MACRO_MOVE_TOP, 3, TRUE, {3, 0, 1, 2, 4}, 0},
        {MACRO_MOVE_BOTTOM, 1, TRUE, {0, 2, 3, 4, 1}, 4},
    };
    for (const Case& c : cases) {
        CMacroEvents events = NumberedEvents(5);
        int newSelection = 99;
        EXPECT_EQ(c.done, events.Move(c.move, c.selection, &newSelection)) << c.move << "/" << c.selection;
        EXPECT_EQ(c.order, Order(events)) << c.move << "/" << c.selection;
        EXPECT_EQ(c.newSelection, newSelection) << c.move << "/" << c.selection;
    }
}

TEST(MacroEvents, TypedDelaysAreHeldAndKeepThePressFlag) {
    struct Case {
        bool press;
        int typed;
        BYTE h, l;
    };
    const Case cases[] = {
        {true, 0, 0x80, 0x01},    {true, 40000, 0xFF, 0xFF}, {true, 256, 0x81, 0x00},
        {false, 256, 0x01, 0x00}, {false, -5, 0x00, 0x01},
    };
    for (const Case& c : cases) {
        CMacroEvents events;
        events.m_Events[0] = MakeMacroEvent(c.press, 77, kCodeA);
        events.m_nCount = 1;
        events.SetDelay(0, c.typed);
        EXPECT_EQ(c.h, events.m_Events[0].attributeH) << c.typed;
        EXPECT_EQ(c.l, events.m_Events[0].attributeL) << c.typed;
        EXPECT_EQ(kCodeA, events.m_Events[0].map);
    }
}
