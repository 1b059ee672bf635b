// The upload sequences: every report an Apply or a lighting APPLY sends, in
// order, on its channel, with the protocol's waits as lower bounds.
#include <gtest/gtest.h>

#include "ConfigFile.h"
#include "CutOffSave.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "Messages.h"
#include "StringFormat.h"
#include "SymbolicLink.h"

using namespace linkward;

namespace {

const UINT kProgressShow = 0x670, kProfileUpload = 0x650, kLightingUpload = 0x668;

struct Expected {
    int usage;
    std::vector<BYTE> bytes;
    int minGapMs;  // at least this long after the report before it
};
using Sequence = std::vector<Expected>;

void Append(Sequence& to, const Sequence& more) { to.insert(to.end(), more.begin(), more.end()); }

// The default key code of every matrix position, as the keyboard ships.
const BYTE kDefaultMatrix[6][23] = {
    {0x00, 0x29, 0x00, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42,
     0x43, 0x44, 0x00, 0x45, 0x46, 0x47, 0x48, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
     0x2D, 0x2E, 0x00, 0x2A, 0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56},
    {0x00, 0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13,
     0x2F, 0x30, 0x00, 0x31, 0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61, 0x57},
    {0x00, 0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33,
     0x34, 0x32, 0x00, 0x28, 0x00, 0x00, 0x00, 0x5C, 0x5D, 0x5E, 0x85},
    {0x00, 0xE1, 0x64, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37,
     0x38, 0x87, 0x00, 0xE5, 0x00, 0x52, 0x00, 0x59, 0x5A, 0x5B, 0x58},
    {0x00, 0xE0, 0xE3, 0xE2, 0x00, 0x00, 0x2C, 0x00, 0x00, 0xE6, 0xAC, 0x65,
     0x00, 0xE4, 0x00, 0x00, 0x50, 0x51, 0x4F, 0x62, 0x00, 0x63, 0x00},
};

Sequence DataReports(BYTE kind, int usage, const std::vector<BYTE>& payload, int count) {
    Sequence reports;
    for (int n = 1; n <= count; ++n) {
        std::vector<BYTE> report = {kind, (BYTE)n};
        for (int i = 0; i < 6; ++i) {
            size_t at = 6 * (n - 1) + i;
            report.push_back(at < payload.size() ? payload[at] : 0);
        }
        reports.push_back({usage, report, n == 1 ? 200 : 60});
    }
    return reports;
}

Sequence KeyMapReports(const std::vector<BYTE>& map) {
    Sequence s = {{2, Hex("0A 04 01 00 00 00 00 00"), 0}};
    Append(s, DataReports(0x0B, 3, map, 23));
    return s;
}

std::vector<BYTE> DefaultMap() {
    std::vector<BYTE> map;
    for (auto& row : kDefaultMatrix) map.insert(map.end(), row, row + 23);
    return map;
}

Sequence MacroReports(const tagMACRO_INFO& macro, int matrixIndex) {
    std::vector<BYTE> block = {(BYTE)(macro.Repeat >> 8), (BYTE)(macro.Repeat & 0xFF)};
    for (const tagMACRO_EVENT& e : macro.Event) block.insert(block.end(), {e.attributeH, e.attributeL, e.map});
    Sequence s = {{2, {0x0A, 0x05, 0x01, (BYTE)(matrixIndex + 1), 0x01, 0, 0, 0}, 0}};
    Append(s, DataReports(0x0C, 4, block, 41));
    return s;
}

BYTE ColourTypeOnWire(const tagLIGHT_SETTING& l) {
    for (int effect : {1, 2, 7, 10, 11, 12, 13, 14, 15, 16, 17})
        if (l.byLightEffect == effect) return l.byLightColorType;
    return 7;
}

Sequence LightingReports(const tagPROFILE_DATA& data, BYTE slot) {
    const tagLIGHT_SETTING& l = data.Lighting;
    Sequence s = {{2, Hex("0A 03 01 00 00 00 00 00"), 0},
                  {2, {0x0A, 0x0A, l.byLightEffect, l.byLightBright, l.byLightSpeed, ColourTypeOnWire(l), 0, 0}, 20}};
    auto rgb = [](COLORREF c) { return std::vector<BYTE>{GetRValue(c), GetGValue(c), GetBValue(c)}; };
    if (l.byLightEffect == 16) {
        std::vector<BYTE> r = {0x0A, 0x0B, slot, 0x04};
        for (BYTE b : rgb(l.byLightColor)) r.push_back(b);
        r.push_back(0);
        s.push_back({2, r, 300});
    } else if (l.byLightEffect == 19) {
        std::vector<std::pair<int, COLORREF>> order;
        for (int key = 0; key < 111; ++key)
            if (KeyMatrixIndex(key) != 0) order.push_back({KeyMatrixIndex(key), data.ColorSet[0].Color[key]});
        for (int index : {0, 23, 46, 69, 92, 115}) order.push_back({index, 0});
        for (int index : {2, 19, 20, 21, 22, 60, 83, 85, 86, 87, 106, 110, 119, 120, 122, 123, 127, 129, 130, 135, 137})
            order.push_back({index, 0});
        bool first = true;
        for (auto& [index, colour] : order) {
            std::vector<BYTE> r = {0x0A, 0x0C, slot, (BYTE)index};
            for (BYTE b : rgb(colour)) r.push_back(b);
            r.push_back(0);
            s.push_back({2, r, first ? 300 : 20});
            first = false;
        }
    }
    return s;
}

// A macro with a repeat count above 255 and three events.
tagMACRO_INFO* MakeMacro(WORD repeat, BYTE key) {
    auto* macro = new tagMACRO_INFO{};
    macro->Repeat = repeat;
    macro->Event[0] = {0x80, 0x10, key};
    macro->Event[1] = {0x00, 0x32, key};
    macro->Event[2] = {0x81, 0x02, 0x05};
    return macro;
}

// How the macro keys name their macro.
enum MacroNaming {
    AS_LISTED,    // the listed name, letter for letter
    OTHER_CASE,   // the same file's name in other capitals
    NO_SUCH_FILE  // a name no macro file has
};

struct UploadCase {
    const char* name;
    int slot;
    int effect;     // -1: the slot's defaults unchanged
    int macroKeys;  // key slots 5, 6, 7 ... get a macro
    MacroNaming naming;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void CheckSequence(const std::vector<WirebayLine>& got, const Sequence& want) {
    ASSERT_EQ(got.size(), want.size()) << "report count";
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("report " + std::to_string(i) + ": " + got[i].text);
        EXPECT_EQ(got[i].kind, "W");
        EXPECT_EQ(got[i].usage, want[i].usage);
        EXPECT_EQ(HexText(got[i].bytes), HexText(want[i].bytes));
        EXPECT_FALSE(got[i].failed);
        if (i > 0) {
            EXPECT_GE((long)(got[i].ms - got[i - 1].ms), want[i].minGapMs - 1);
        }
        if (got[i].bytes != want[i].bytes) return;  // one mismatch says it all
    }
}

class LinkwardUpload : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<LinkwardSession>(L"lw-upload");
        ASSERT_TRUE(session->Start());
        ASSERT_TRUE(session->Attach({2, 3, 4}));
    }
    void TearDown() override { session.reset(); }

    // Runs one request and returns the reports it sent; the upload's end is
    // told to "DLGLoading", which this test plays.
    std::vector<WirebayLine> Run(UINT message, WPARAM wParam, LPARAM lParam) {
        size_t from = session->WirebayLog().size();
        windows.Clear();
        if (message == kProfileUpload) session->Post(kProgressShow);
        session->Post(message, wParam, lParam);
        EXPECT_TRUE(session->WaitFor([&] { return !windows.Messages(L"DLGLoading", kProfileUpload).empty(); }, 30000))
            << "upload did not end";
        return session->Reports(from);
    }

    FakeWindows windows;
    std::unique_ptr<LinkwardSession> session;
};

}  // namespace

TEST_F(LinkwardUpload, EachRequestSendsItsReportsInOrderWithTheWaits) {
    const UploadCase cases[] = {
        {"apply slot 1 with defaults", 1, -1, 0, AS_LISTED, kProfileUpload, 1, 0},
        {"apply after reset: unknown macro name, effect 19", 1, 19, 1, NO_SUCH_FILE, kProfileUpload, 1, 1},
        {"apply effect 16 on slot 3", 3, 16, 0, AS_LISTED, kProfileUpload, 1, 0},
        {"apply in PC mode after reset", 0, -1, 0, AS_LISTED, kProfileUpload, 1, 1},
        {"key map and macros only, one macro on two keys", 2, 19, 2, AS_LISTED, kProfileUpload, 0, 0},
        // As the file system and the page match names: after a case-only
        // rename that this profile's file could not follow.
        {"a key naming its macro in other capitals", 2, -1, 1, OTHER_CASE, kProfileUpload, 0, 0},
        {"lighting APPLY on slot 2, effect 19", 2, 19, 0, AS_LISTED, kLightingUpload, 2, 0},
        {"lighting APPLY on slot 3, effect 16", 3, 16, 0, AS_LISTED, kLightingUpload, 3, 0},
    };
    std::unique_ptr<tagMACRO_INFO> greeting(MakeMacro(300, 0x0B)), another(MakeMacro(1, 0x04));
    ASSERT_TRUE(WriteMacroFile(*another, L"Another"));
    ASSERT_TRUE(WriteMacroFile(*greeting, L"Greeting"));
    // Keys naming a macro get the one listed second, so that a wrong choice
    // shows; a key naming no macro file gets the first listed, in whatever
    // order the folder lists them.
    std::vector<std::wstring> listed;
    ListMacroFiles(listed, L"Macros\\", L".macro");
    ASSERT_EQ(listed.size(), 2u);
    const tagMACRO_INFO& firstListed = listed[0] == L"Another" ? *another : *greeting;
    const tagMACRO_INFO& secondListed = listed[0] == L"Another" ? *greeting : *another;

    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
        SetProfileDefaults(c.slot, *data, TRUE);
        if (c.effect >= 0) data->Lighting.byLightEffect = (BYTE)c.effect;
        data->Lighting.byLightColor = RGB(0x12, 0x34, 0x56);
        for (int key = 0; key < 111; ++key) data->ColorSet[0].Color[key] = RGB(key, 255 - key, key * 2);
        std::vector<BYTE> map = DefaultMap();
        for (int m = 0; m < c.macroKeys; ++m) {
            tagKEY_SETTING& key = data->ButtonSet[5 + m];
            key.bySelFunc = KEYCLASS_MACRO;
            key.byBtnFun = KEYFUNC_MACRO;
            std::wstring named = c.naming == NO_SUCH_FILE ? L"No such macro" : listed[1];
            if (c.naming == OTHER_CASE) CharUpperW(&named[0]);
            wcscpy(key.MacroName, named.c_str());
            map[KeyMatrixIndex(5 + m)] = 0xCD;
        }
        // A launch key and a media key: their device codes go into the map.
        data->ButtonSet[20].bySelFunc = KEYCLASS_LAUNCH_PROGRAM;
        data->ButtonSet[20].byBtnFun = KEYFUNC_LAUNCH_PROGRAM;
        map[KeyMatrixIndex(20)] = 0xFE;
        data->ButtonSet[21].bySelFunc = KEYCLASS_MEDIA;
        data->ButtonSet[21].byBtnFun = KEYFUNC_MUTE;
        map[KeyMatrixIndex(21)] = 0xA9;
        ASSERT_TRUE(WriteProfileFile(*data, FormatText(L"Profile %d", c.slot).c_str(), nullptr));
        SetCurrentSlot(c.slot);  // the page writes config.ini before it posts

        Sequence want;
        if (c.message == kProfileUpload) {
            if (c.lParam) want.push_back({2, Hex("0A 0F 00 00 00 00 00 00"), 0});
            if (c.slot != 0) {
                for (int m = 0; m < c.macroKeys; ++m) {
                    Sequence macro =
                        MacroReports(c.naming == NO_SUCH_FILE ? firstListed : secondListed, KeyMatrixIndex(5 + m));
                    if (!want.empty()) macro[0].minGapMs = want.back().bytes[1] == 0x0F ? 200 : 160;
                    Append(want, macro);
                }
                Sequence keys = KeyMapReports(map);
                if (!want.empty()) keys[0].minGapMs = want.back().bytes[1] == 0x0F ? 200 : 160;
                Append(want, keys);
            }
            if (c.wParam || c.lParam) {
                Sequence lighting = LightingReports(*data, (BYTE)c.slot);
                if (!want.empty()) lighting[0].minGapMs = want.back().bytes[1] == 0x0F ? 200 : 260;
                Append(want, lighting);
            }
        } else {
            want = LightingReports(*data, (BYTE)c.slot);
        }
        CheckSequence(Run(c.message, c.wParam, c.lParam), want);
    }

    // Requests naming a slot outside the four are ignored. Slot 1 with its
    // default effect 6 gets command 03 and the lighting report only.
    SCOPED_TRACE("slot outside the four");
    std::unique_ptr<tagPROFILE_DATA> defaults(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *defaults, TRUE);
    ASSERT_TRUE(WriteProfileFile(*defaults, L"Profile 1", nullptr));
    SetCurrentSlot(1);
    for (WPARAM slot : {7, 4, 0x105}) session->Post(kLightingUpload, slot, 0);
    std::vector<WirebayLine> sent = Run(kLightingUpload, 1, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(HexText(sent[1].bytes), "0A 0A 06 02 02 07 00 00");
    EXPECT_TRUE(session->Running());
}

// What could not be read is never sent: a macro file another program holds
// sends no macro (the keyboard keeps the one it has) while the key map still
// goes; a config.ini another program holds sends nothing at all.
TEST_F(LinkwardUpload, WhatCannotBeReadIsNotSent) {
    std::unique_ptr<tagMACRO_INFO> macro(MakeMacro(1, 0x04));
    ASSERT_TRUE(WriteMacroFile(*macro, L"Held"));
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *data, TRUE);
    data->ButtonSet[5].bySelFunc = KEYCLASS_MACRO;
    data->ButtonSet[5].byBtnFun = KEYFUNC_MACRO;
    wcscpy(data->ButtonSet[5].MacroName, L"Held");
    ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
    SetCurrentSlot(1);
    std::vector<BYTE> map = DefaultMap();
    map[KeyMatrixIndex(5)] = 0xCD;

    std::wstring macroPath;
    ASSERT_TRUE(MacroFilePath(macroPath, L"Held"));
    {
        testsupport::HeldFile holder(macroPath, 0);
        ASSERT_TRUE(holder.Open());
        CheckSequence(Run(kProfileUpload, 0, 0), KeyMapReports(map));
    }
    {
        testsupport::HeldFile holder(ConfigFilePath(), 0);
        ASSERT_TRUE(holder.Open());
        EXPECT_TRUE(Run(kProfileUpload, 1, 0).empty());
        EXPECT_TRUE(Run(kLightingUpload, 1, 0).empty());
    }
    // Once both can be read, the macro goes ahead of the key map.
    Sequence want = MacroReports(*macro, KeyMatrixIndex(5));
    Sequence keys = KeyMapReports(map);
    keys[0].minGapMs = 160;
    Append(want, keys);
    CheckSequence(Run(kProfileUpload, 0, 0), want);
}

// A macro key's own macro that the listing of Macros\ leaves out is still the
// key's: a link to a macro that is gone is a macro that could not be read
// (nothing is sent for the key, and the answer says so), and a file a cut-off
// save hides is put back and sent. Both used to give way to the first macro
// listed, which the keyboard then played on the key.
TEST_F(LinkwardUpload, AKeysOwnMacroTheListingLeavesOutIsNeverReplacedByAnother) {
    std::unique_ptr<tagMACRO_INFO> another(MakeMacro(1, 0x04)), own(MakeMacro(300, 0x0B));
    ASSERT_TRUE(WriteMacroFile(*another, L"Another"));
    const int macroKey = 5;
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    SetProfileDefaults(1, *data, TRUE);
    data->ButtonSet[macroKey].bySelFunc = KEYCLASS_MACRO;
    data->ButtonSet[macroKey].byBtnFun = KEYFUNC_MACRO;
    SetCurrentSlot(1);
    std::vector<BYTE> map = DefaultMap();
    map[KeyMatrixIndex(macroKey)] = 0xCD;
    std::wstring gonePath;
    ASSERT_TRUE(MacroFilePath(gonePath, L"Gone"));

    enum Unlisted { LINK_LEADS_NOWHERE, HIDDEN_BY_A_CUT_OFF_SAVE, A_FOLDER };
    const struct {
        const wchar_t* name;  // the key's macro
        Unlisted unlisted;
        RequestOutcome outcome;
    } cases[] = {
        // A folder holds no macro: the key plays the first listed, as one
        // naming no macro does.
        {L"Folder", A_FOLDER, OUTCOME_DONE},
        {L"Linked", LINK_LEADS_NOWHERE, OUTCOME_MACRO_UNREADABLE},
        {L"Hidden", HIDDEN_BY_A_CUT_OFF_SAVE, OUTCOME_DONE},
    };
    WORD count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        wcscpy(data->ButtonSet[macroKey].MacroName, c.name);
        ASSERT_TRUE(WriteProfileFile(*data, L"Profile 1", nullptr));
        std::wstring path;
        ASSERT_TRUE(MacroFilePath(path, c.name));
        Sequence want = KeyMapReports(map);
        auto playedFirst = [&](const tagMACRO_INFO& played) {
            want[0].minGapMs = 160;
            Sequence macro = MacroReports(played, KeyMatrixIndex(macroKey));
            Append(macro, want);
            want = macro;
        };
        switch (c.unlisted) {
        case LINK_LEADS_NOWHERE:
            ASSERT_TRUE(WriteMacroFile(*own, L"Gone"));
            ASSERT_TRUE(testsupport::MakeSymbolicLink(path, L"Gone.macro"));
            ASSERT_TRUE(DeleteFileW(gonePath.c_str()));
            break;
        case HIDDEN_BY_A_CUT_OFF_SAVE:
            ASSERT_TRUE(WriteMacroFile(*own, c.name));
            ASSERT_TRUE(testsupport::HideAsCutOffSave(path));
            playedFirst(*own);
            break;
        case A_FOLDER:
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
            playedFirst(*another);
            break;
        }
        std::vector<std::wstring> listed;
        ListMacroFiles(listed, L"Macros\\", L".macro");
        ASSERT_EQ(listed, std::vector<std::wstring>{L"Another"}) << "the key's own is listed";

        // The page's upload of keys alone: announced, after the loading bar.
        const size_t from = session->WirebayLog().size();
        const PageRequest upload = Request(REQUEST_UPLOAD, 1, ++count);
        WPARAM number;
        LPARAM what;
        PackAnnouncement(upload, number, what);
        ASSERT_TRUE(session->Post(kProgressShow));
        ASSERT_TRUE(session->Post(WM_PAGE_REQUEST, number, what));
        ASSERT_TRUE(session->Post(kProfileUpload, 0, 0));
        RequestAnswer answer;
        ASSERT_TRUE(WaitForAnswer(*session, windows, upload, answer));
        EXPECT_EQ(answer.outcome, c.outcome);
        if (c.outcome == OUTCOME_MACRO_UNREADABLE) EXPECT_EQ(answer.keySlot, macroKey);
        CheckSequence(session->Reports(from), want);
    }
}
