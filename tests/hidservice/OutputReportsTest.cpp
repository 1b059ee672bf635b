// Each output report's bytes, channel and waits as the stand-in logged them,
// and what the senders do when a write fails or a channel is missing.
#include <algorithm>
#include <functional>
#include <memory>

#include "DeviceReports.h"
#include "HidTestSupport.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"

using namespace testsupport;

namespace {

// The tests expect every sender to return 0 when its reports went out and 1 when it failed.
typedef std::function<int(CUSBDriver&)> Sender;

// The probe that follows a sender, so that the sender's own wait after its
// last report shows in the log: command 03 has no wait before it.
int Probe(CUSBDriver& driver) { return driver.SendCmd03(); }

// Effect, brightness, speed and colour type land in report bytes 2 to 5; for example Lighting(16,
// 1, 3, 5) gives "0A 0A 10 01 03 05 00 00".
tagLIGHT_SETTING Lighting(BYTE effect, BYTE bright, BYTE speed, BYTE colorType) {
    tagLIGHT_SETTING lighting{};
    lighting.byLightEffect = effect;
    lighting.byLightBright = bright;
    lighting.byLightSpeed = speed;
    lighting.byLightColorType = colorType;
    lighting.byLightColor = 0x123456;  // not part of the report
    lighting.byLightEffectDirect = 1;
    return lighting;
}

struct SingleReportCase {
    const char* name;
    Sender send;
    std::string expected;  // the 8 bytes
    // The least gap, in milliseconds, that the log must show between this report and the probe
    // written after it.
    long long waitAfterMs;
};

// In the key colour case, the second argument 3 becomes byte 2, and the third argument 77 becomes
// byte 3 as 0x4D, followed by the red, green and blue bytes.
const SingleReportCase kSingleReports[] = {
    {"command 03", [](CUSBDriver& d) { return d.SendCmd03(); }, "0A 03 01 00 00 00 00 00", 20},
    {"reset", [](CUSBDriver& d) { return d.SendReset(); }, "0A 0F 00 00 00 00 00 00", 200},
    {"lighting effect 3 sends preset 7", [](CUSBDriver& d) { return d.SendLighting(Lighting(3, 2, 4, 5)); },
     "0A 0A 03 02 04 07 00 00", 200},
    {"lighting effect 16 sends its preset", [](CUSBDriver& d) { return d.SendLighting(Lighting(16, 1, 3, 5)); },
     "0A 0A 10 01 03 05 00 00", 200},
    {"single colour", [](CUSBDriver& d) { return d.SendSingleColor(RGB(0x11, 0x22, 0x33), 2); },
     "0A 0B 02 04 11 22 33 00", 200},
    {"key colour", [](CUSBDriver& d) { return d.SendKeyColor(RGB(0xAA, 0xBB, 0xCC), 3, 77); },
     "0A 0C 03 4D AA BB CC 00", 20},
};

// Timers can only run late, so callers compare this gap with EXPECT_GE against a lower bound.
long long Gap(const WirebayEntry& from, const WirebayEntry& to) { return to.ms - from.ms; }

// A profile that uses every function class, and the map it must give.
struct KeyAssignment {
    int slot;
    BYTE selFunc;
    int btnFun;
    BYTE keyNumber;
    // The test asserts KeyMatrixIndex(slot) equals this before checking the code, so a wrong
    // position fails on its own.
    int position;   // its matrix index
    BYTE expected;  // the code sent at that position
};

const KeyAssignment kAssignments[] = {
    {0, KEYCLASS_DEFAULT, KEYFUNC_MUTE, 0, 1, 0x29},  // class 0 keeps the default
    {1, KEYCLASS_MEDIA, KEYFUNC_MUTE, 0, 3, 0xA9},
    {2, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY, 0x04, 4, 0x04},
    {3, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY, 0, 5, 0x3C},  // no key number: default
    {4, KEYCLASS_MACRO, KEYFUNC_MACRO, 0, 6, 0xCD},
    {5, KEYCLASS_MACRO, 0x12345, 0, 7, 0x3E},  // above 0xFFFF: default
    {6, KEYCLASS_MACRO, 0xFFFF, 0, 8, 0xCD},
    {7, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY_ALT, 0, 9, 0xE8},
    {8, KEYCLASS_WINDOWS, KEYFUNC_WIN_DESKTOP, 0, 10, 0xCD},
    {9, KEYCLASS_WINDOWS, KEYFUNC_WIN_ZOOM_IN, 0, 11, 0xCD},
    {10, KEYCLASS_WINDOWS, KEYFUNC_WIN_ZOOM_OUT, 0, 12, 0xCD},
    {11, KEYCLASS_DISABLE, KEYFUNC_DISABLE, 0, 13, 0x00},
    {12, KEYCLASS_LAUNCH_PROGRAM, KEYFUNC_LAUNCH_PROGRAM, 0, 15, 0xFE},
    {13, KEYCLASS_PROFILE_SWITCH, KEYFUNC_MODE_SWITCH1, 0, 16, 0x46},   // mode: default
    {14, KEYCLASS_MOUSE, KEYFUNC_LEFT_CLICK, 0, 17, 0x47},              // mouse: default
    {15, KEYCLASS_LAUNCH_PROGRAM, KEYFUNC_LAUNCH_DIRECT, 0, 18, 0x48},  // 0xDF: default
    {16, KEYCLASS_MOUSE, KEYFUNC_BACKWARD, 0, 24, 0xD3},
    {17, KEYCLASS_MOUSE, KEYFUNC_FORWARD, 0, 25, 0xD4},
    {18, KEYCLASS_MEDIA, KEYFUNC_MEDIA_PLAYER, 0, 26, 0xB0},
    {19, KEYCLASS_MEDIA, KEYFUNC_PLAY_PAUSE, 0, 27, 0xA7},
    {20, KEYCLASS_MEDIA, KEYFUNC_STOP, 0, 28, 0xA5},
    {21, KEYCLASS_MEDIA, KEYFUNC_PREVIOUS_TRACK, 0, 29, 0xA6},
    {22, KEYCLASS_MEDIA, KEYFUNC_NEXT_TRACK, 0, 30, 0xA8},
    {23, KEYCLASS_MEDIA, KEYFUNC_VOLUME_UP, 0, 31, 0xAB},
    {24, KEYCLASS_MEDIA, KEYFUNC_VOLUME_DOWN, 0, 32, 0xAA},
    {25, KEYCLASS_MEDIA, KEYFUNC_WIN_CALCULATOR, 0, 33, 0xB8},
    {26, KEYCLASS_MEDIA, KEYFUNC_WIN_MYCOMPUTER, 0, 34, 0xB9},
    {27, KEYCLASS_MEDIA, KEYFUNC_WIN_WEBHOME, 0, 35, 0xBB},
    {28, KEYCLASS_MEDIA, KEYFUNC_WIN_MAIL, 0, 36, 0x2E},  // no device code: default
    {110, KEYCLASS_KEYBOARD, KEYFUNC_SINGLE_KEY, 0x05, 0, 0x05},
};

// Only the slots in kAssignments are set; the key map test reads two positions that no assignment
// touches to check that they keep their defaults.
std::unique_ptr<tagPROFILE_DATA> AssignedProfile() {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    for (const auto& a : kAssignments) {
        data->ButtonSet[a.slot].bySelFunc = a.selFunc;
        data->ButtonSet[a.slot].byBtnFun = a.btnFun;
        data->ButtonSet[a.slot].byKeyNumber = a.keyNumber;
    }
    return data;
}

// Data reports: kind, number from 1, then six payload bytes each.
void ExpectDataReports(const std::vector<WirebayEntry>& writes, size_t first, int usage, BYTE kind, const BYTE* payload,
                       int count) {
    // Report n carries payload bytes 6(n-1) to 6n-1, so report 2 carries bytes 6 to 11; first is
    // the index in writes of report 1, just after the header.
    for (int n = 1; n <= count; ++n) {
        const auto& w = writes[first + n - 1];
        std::vector<unsigned char> expected = {kind, (BYTE)n};
        expected.insert(expected.end(), payload + 6 * (n - 1), payload + 6 * n);
        EXPECT_EQ(w.usage, usage) << "report " << n;
        EXPECT_EQ(w.bytes, expected) << "report " << n;
        EXPECT_FALSE(w.fail);
    }
}

// Header, 200 ms, then 60 ms after each data report (the probe shows the last).
void ExpectBulkWaits(const std::vector<WirebayEntry>& writes, int dataReports) {
    // The writes are the header, the data reports and the trailing probe; the ASSERT stops the
    // loop from indexing past the end.
    ASSERT_EQ(writes.size(), (size_t)dataReports + 2);
    EXPECT_GE(Gap(writes[0], writes[1]), 200);
    for (int i = 1; i <= dataReports; ++i) EXPECT_GE(Gap(writes[i], writes[i + 1]), 60) << i;
}

}  // namespace

class OutputReports : public DriverTest {
protected:
    void SetUp() override {
        StartDriver(true);
        OpenAndSettle(5);
    }
};

TEST_F(OutputReports, SingleReportsBytesChannelAndWaitAfter) {
    for (const auto& c : kSingleReports) {
        SCOPED_TRACE(c.name);
        // The log keeps growing across cases and includes the opening, so only entries after this
        // count belong to the current case.
        size_t before = Writes().size();
        EXPECT_EQ(c.send(*m_driver), 0);
        EXPECT_EQ(Probe(*m_driver), 0);
        auto writes = Writes();
        ASSERT_EQ(writes.size(), before + 2);
        EXPECT_EQ(writes[before].usage, 2);
        EXPECT_EQ(writes[before].bytes, HexBytes(c.expected));
        // The probe's timestamp shows how long the sender waited after its own report.
        EXPECT_GE(Gap(writes[before], writes[before + 1]), c.waitAfterMs);
    }
}

TEST_F(OutputReports, LightingPresetOnlyForItsEffects) {
    const std::vector<int> withPreset = {1, 2, 7, 10, 11, 12, 13, 14, 15, 16, 17};
    // Effects with a preset carry the colour type argument (4) in byte 5; all other effects send 7
    // there.
    for (int effect = 0; effect <= 20; ++effect) {
        EXPECT_EQ(m_driver->SendLighting(Lighting((BYTE)effect, 3, 1, 4)), 0);
        auto writes = Writes();
        bool preset = std::find(withPreset.begin(), withPreset.end(), effect) != withPreset.end();
        std::vector<unsigned char> expected = {0x0A, 0x0A, (BYTE)effect, 3, 1, (BYTE)(preset ? 4 : 7), 0, 0};
        // No probe is sent, so the last write is the report just made.
        EXPECT_EQ(writes.back().bytes, expected) << "effect " << effect;
    }
}

TEST_F(OutputReports, FailedWritesAreReportedBySenders) {
    // With this command on, every write is logged as failed; each single sender must then stop
    // after exactly one write and return 1.
    Control("fail write on");
    for (const auto& c : kSingleReports) {
        SCOPED_TRACE(c.name);
        size_t before = Writes().size();
        EXPECT_EQ(c.send(*m_driver), 1);
        auto writes = Writes();
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_TRUE(writes.back().fail);
    }
    // A bulk transfer stops when the keyboard did not take its header.
    size_t before = Writes().size();
    // Neither bulk sender goes past its header: two writes in all, and no data reports.
    EXPECT_EQ(m_driver->SendKeyMap(BuildKeyMap(*AssignedProfile())), 1);
    EXPECT_EQ(m_driver->SendMacro(MacroBlock{}, 5), 1);
    auto writes = Writes();
    ASSERT_EQ(writes.size(), before + 2);
    EXPECT_EQ(writes[before].bytes, Report("0A 04 01"));
    // The macro header's byte 3 is SendMacro's second argument plus one: 5 gives 06 here, and 37
    // gives 0x26 in the macro test.
    EXPECT_EQ(writes[before + 1].bytes, Report("0A 05 01 06 01"));
}

TEST_F(OutputReports, KeyMapFromEveryFunctionClass) {
    auto data = AssignedProfile();
    KeyMapTable map = BuildKeyMap(*data);
    for (const auto& a : kAssignments) {
        ASSERT_EQ(KeyMatrixIndex(a.slot), a.position) << "slot " << a.slot;
        EXPECT_EQ(map.byCode[a.position], a.expected) << "slot " << a.slot;
    }
    // Untouched keys keep their defaults; the unsent tail stays zero.
    EXPECT_EQ(map.byCode[5 * 23 + 10], 0xAC);
    EXPECT_EQ(map.byCode[3 * 23 + 1], 0x39);
    // Positions from KEY_MATRIX_POSITIONS up to KEY_MAP_SIZE are never sent, so they must stay
    // zero.
    for (int i = KEY_MATRIX_POSITIONS; i < KEY_MAP_SIZE; ++i) ASSERT_EQ(map.byCode[i], 0) << i;

    EXPECT_EQ(m_driver->SendKeyMap(map), 0);
    EXPECT_EQ(Probe(*m_driver), 0);
    auto writes = Writes();
    // 25 writes are the header, 23 data reports and the probe; the header goes on usage 2 and the
    // data reports on usage 3.
    ASSERT_EQ(writes.size(), 25u);
    EXPECT_EQ(writes[0].usage, 2);
    EXPECT_EQ(writes[0].bytes, Report("0A 04 01"));
    ExpectDataReports(writes, 1, 3, 0x0B, map.byCode, KEY_MAP_DATA_REPORTS);
    // The 23rd data report, numbered 0x17, carries bytes 132 to 137, since 6 × 22 = 132.
    std::vector<unsigned char> last = {0x0B, 0x17};
    last.insert(last.end(), map.byCode + 132, map.byCode + 138);
    EXPECT_EQ(writes[23].bytes, last);
    ExpectBulkWaits(writes, KEY_MAP_DATA_REPORTS);
}

TEST_F(OutputReports, MacroBlockWithRepeatAndEvents) {
    tagMACRO_INFO macro{};
    // A repeat count of 300 is stored high byte first, as 01 2C, in block bytes 0 and 1.
    macro.Repeat = 300;
    macro.Event[0] = {0x80, 0x32, 0x04};   // press A after 50 ms
    macro.Event[1] = {0x01, 0x2C, 0x04};   // release after 300 ms
    macro.Event[2] = {0xFF, 0xFF, 0xB7};   // left button, longest delay
    // Events take three bytes each from byte 2, so event 79 starts at 2 + 79 × 3 = 239.
    macro.Event[79] = {0x12, 0x34, 0x56};  // the last event fills block bytes 239..241
    MacroBlock block = BuildMacroBlock(macro);
    EXPECT_EQ(block.byData[0], 0x01);
    EXPECT_EQ(block.byData[1], 0x2C);
    EXPECT_EQ(std::vector<unsigned char>(block.byData + 2, block.byData + 11), HexBytes("80 32 04 01 2C 04 FF FF B7"));
    EXPECT_EQ(block.byData[240], 0x34);
    EXPECT_EQ(block.byData[241], 0x56);
    for (int i = MACRO_BLOCK_USED; i < MACRO_BLOCK_SIZE; ++i) ASSERT_EQ(block.byData[i], 0) << i;

    EXPECT_EQ(m_driver->SendMacro(block, 37), 0);
    EXPECT_EQ(Probe(*m_driver), 0);
    auto writes = Writes();
    // 43 writes are the header, 41 data reports and the probe.
    ASSERT_EQ(writes.size(), 43u);
    EXPECT_EQ(writes[0].usage, 2);
    EXPECT_EQ(writes[0].bytes, Report("0A 05 01 26 01"));  // matrix index + 1
    ExpectDataReports(writes, 1, 4, 0x0C, block.byData, MACRO_DATA_REPORTS);
    // Report 0x29, the 41st, starts at byte 6 × 40 = 240, so it carries 34 56 and then the zero
    // tail.
    EXPECT_EQ(writes[41].bytes, HexBytes("0C 29 34 56 00 00 00 00"));
    ExpectBulkWaits(writes, MACRO_DATA_REPORTS);
}

TEST_F(OutputReports, KeyColoursOrderAndPositions) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA());
    for (int slot = 0; slot < PROFILE_KEY_COUNT; ++slot)
        data->ColorSet[0].Color[slot] = RGB(slot, 0x80 + slot, 0xFF - slot);
    data->ColorSet[1].Color[0] = RGB(1, 2, 3);  // other sets are never sent

    EXPECT_EQ(m_driver->UploadKeyColors(*data, 2), 0);
    EXPECT_EQ(Probe(*m_driver), 0);
    auto writes = Writes();
    // 110 coloured slots plus 27 black positions make 137 reports, followed by the probe.
    ASSERT_EQ(writes.size(), (size_t)KEY_COLOR_REPORTS + 1);
    std::vector<std::vector<unsigned char>> expected;
    // Only slots 0 to 109 are sent in colour, so slot 110's colour never leaves the driver.
    for (int slot = 0; slot < 110; ++slot) {
        COLORREF c = data->ColorSet[0].Color[slot];
        expected.push_back({0x0A, 0x0C, 2, (BYTE)KeyMatrixIndex(slot), GetRValue(c), GetGValue(c), GetBValue(c), 0});
    }
    // Slot 110 sits at position 0, which goes out black with the rest of column 0.
    for (int position : {0,  23, 46,  69,  92,  115, 2,   19,  20,  21,  22,  60,  83, 85,
                         86, 87, 106, 110, 119, 120, 122, 123, 127, 129, 130, 135, 137})
        expected.push_back({0x0A, 0x0C, 2, (BYTE)position, 0, 0, 0, 0});
    // Every matrix position must receive exactly one report, except position 14, which receives
    // none.
    std::vector<int> seen(KEY_MATRIX_POSITIONS, 0);
    for (int i = 0; i < KEY_COLOR_REPORTS; ++i) {
        EXPECT_EQ(writes[i].usage, 2);
        EXPECT_EQ(writes[i].bytes, expected[i]) << "report " << i;
        // For the last report, the following write is the probe, so its wait is checked too.
        EXPECT_GE(Gap(writes[i], writes[i + 1]), 20) << "report " << i;
        ++seen[writes[i].bytes[3]];
    }
    for (int position = 0; position < KEY_MATRIX_POSITIONS; ++position)
        EXPECT_EQ(seen[position], position == 14 ? 0 : 1) << "position " << position;
}

// Nothing is written when the channel a sender needs is not listed.
TEST_F(OutputReports, MissingChannelSendsNothing) {
    auto data = AssignedProfile();
    struct Case {
        const char* remove;
        Sender send;
    };
    const Case cases[] = {
        {"remove 3", [&](CUSBDriver& d) { return d.SendKeyMap(BuildKeyMap(*data)); }},
        {"remove 4", [](CUSBDriver& d) { return d.SendMacro(MacroBlock{}, 1); }},
        {"remove 2", [](CUSBDriver& d) { return d.SendCmd03(); }},
        {"remove 2", [](CUSBDriver& d) { return d.SendReset(); }},
        {"remove 2", [](CUSBDriver& d) { return d.SendLighting(Lighting(1, 1, 1, 1)); }},
        {"remove 2", [](CUSBDriver& d) { return d.SendSingleColor(0xFF, 1); }},
        {"remove 2", [](CUSBDriver& d) { return d.SendKeyColor(0xFF, 1, 1); }},
        {"remove 2", [&](CUSBDriver& d) { return d.UploadKeyColors(*data, 1); }},
        {"remove 2",
         [](CUSBDriver& d) {
             BYTE a, b;
             return d.ReadFirmwareVersion(&a, &b);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remove);
        // Each case re-attaches all five collections and then removes only the one its sender
        // needs, so earlier cases leave nothing removed.
        Control("attach 1 2 3 4 5");
        Control(c.remove);
        // The link stays open, so failure here comes from the missing channel and not from a
        // closed link.
        ASSERT_TRUE(m_driver->IsOpen());
        EXPECT_EQ(c.send(*m_driver), 1);
    }
    EXPECT_TRUE(Writes().empty());
    // The firmware case must not read either.
    EXPECT_TRUE(EntriesOfKind(m_wirebay->Log(), "R").empty());
}

TEST_F(OutputReports, FirmwareQueryAfterItsWaitAndReplyRead) {
    EXPECT_EQ(Probe(*m_driver), 0);
    BYTE major = 0xEE, minor = 0xEE;
    EXPECT_EQ(m_driver->ReadFirmwareVersion(&major, &minor), 0);
    EXPECT_EQ(Probe(*m_driver), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 5);
    // Writes and reads are interleaved in one list: probe, query, reply read, probe.
    std::vector<WirebayEntry> io;
    for (const auto& e : m_wirebay->Log())
        if (e.kind == "W" || e.kind == "R") io.push_back(e);
    ASSERT_EQ(io.size(), 4u);
    EXPECT_EQ(io[1].kind + std::to_string(io[1].usage), "W2");
    EXPECT_EQ(io[1].bytes, Report("07 80"));
    EXPECT_EQ(io[2].kind + std::to_string(io[2].usage), "R2");
    EXPECT_FALSE(io[2].fail);
    // The query waits at least 3000 ms after the preceding write.
    EXPECT_GE(Gap(io[0], io[1]), 3000);
    EXPECT_GE(Gap(io[1], io[2]), 20);
    EXPECT_GE(Gap(io[2], io[3]), 20);
}

TEST_F(OutputReports, FirmwareReplyAsConfiguredAndFailedQuery) {
    // The major and minor versions come from reply bytes 2 and 3, so this reply gives 2 and 9.
    Control("fwreply 07 80 02 09 00 00 00 00");
    BYTE major = 0, minor = 0;
    EXPECT_EQ(m_driver->ReadFirmwareVersion(&major, &minor), 0);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 9);
    Control("fail write on");
    EXPECT_EQ(m_driver->ReadFirmwareVersion(&major, &minor), 1);
    // The outputs held 2 and 9 before this call, so the zeros show a failed query clears them.
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_TRUE(Writes().back().fail);
}

// This fixture has no SetUp, so each test picks the link state when it calls StartDriver.
class ClosedLink : public DriverTest {};

// A link that cannot be opened: every sender tries to open it, sends nothing,
// takes none of its waits and reports failure.
TEST_F(ClosedLink, SendersFailWithoutWriting) {
    StartDriver(false);
    ASSERT_TRUE(m_wirebay->Command("fail open on"));
    ASSERT_FALSE(m_driver->OpenDevice());
    auto data = AssignedProfile();
    const Sender senders[] = {
        [](CUSBDriver& d) { return d.SendReset(); },
        [](CUSBDriver& d) { return d.SendLighting(Lighting(1, 1, 1, 1)); },
        [](CUSBDriver& d) { return d.SendSingleColor(0xFF, 1); },
        [](CUSBDriver& d) { return d.SendKeyColor(0xFF, 1, 1); },
        [&](CUSBDriver& d) { return d.UploadKeyColors(*data, 1); },
        [&](CUSBDriver& d) { return d.SendKeyMap(BuildKeyMap(*data)); },
        [](CUSBDriver& d) { return d.SendMacro(MacroBlock{}, 1); },
        [](CUSBDriver& d) {
            BYTE a, b;
            return d.ReadFirmwareVersion(&a, &b);
        },
    };
    DWORD start = GetTickCount();
    // Starts at 1 to count the failed OpenDevice above.
    size_t opens = 1;
    for (const auto& send : senders) {
        EXPECT_EQ(send(*m_driver), 1);
        auto attempts = EntriesOfKind(m_wirebay->Log(), "OPEN");
        EXPECT_EQ(attempts.size(), ++opens) << "each sender tries to open the link once";
        EXPECT_TRUE(attempts.back().fail);
    }
    // The firmware query's 3000 ms wait alone would break this bound, as would a sum of the other
    // senders' waits; the unsigned subtraction stays correct across a tick-count wrap.
    EXPECT_LT(GetTickCount() - start, 2500u) << "no waits without a link";
    EXPECT_TRUE(Writes().empty());
}
