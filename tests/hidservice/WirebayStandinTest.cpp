// The stand-in as Linkward sees it: ordinal-only exports and imports, the
// filter, announcements and input reports delivered on a thread of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "HidTestSupport.h"
#include "TestSupport.h"
#include "Messages.h"
#include "WirebayApi.h"

using namespace testsupport;

namespace {

// Both the library's export table and this program's import table must list exactly these
// ordinals.
const std::set<WORD> kOrdinals = {2, 3, 4, 5, 7, 8};

template <typename T>
const T* At(HMODULE module, DWORD rva) {
    // The module is mapped as a loaded image, so an RVA is a plain offset from its base.
    return (const T*)((const BYTE*)module + rva);
}

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int index) {
    auto* dos = (const IMAGE_DOS_HEADER*)module;
    // e_lfanew gives the NT headers' offset, and the optional header holds the data directories.
    auto* nt = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[index];
}

struct Announcement {
    DWORD event, id, usage, page;
};
// These globals are filled by NotifyProc and Collect; each test clears or seeds them before it
// relies on them.
std::vector<Announcement> g_announced;
DWORD g_callbackThread = 0;
std::vector<BYTE> g_delivered;

LRESULT CALLBACK NotifyProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An announcement arrives with wParam 1, and lParam points to four DWORDs: event, collection
    // id, usage and usage page.
    if (message == WM_HID_NOTIFY && wParam == 1) {
        auto* v = (const DWORD*)lParam;
        g_announced.push_back({v[0], v[1], v[2], v[3]});
        return 0;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

void __stdcall Collect(DWORD, BYTE* buffer, DWORD length) {
    g_callbackThread = GetCurrentThreadId();
    // Exactly length bytes are copied, so a zero-length report leaves the vector empty.
    g_delivered.assign(buffer, buffer + length);
}

HWND NotifyWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WirebayNotifyTest";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

TEST(WirebayStandin, ExportsAndImportsByOrdinalOnly) {
    HMODULE wirebay = GetModuleHandleW(L"Wirebay.dll");
    ASSERT_NE(wirebay, nullptr);
    const auto& exportDir = Directory(wirebay, IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(exportDir.VirtualAddress, 0u);
    auto* exports = At<IMAGE_EXPORT_DIRECTORY>(wirebay, exportDir.VirtualAddress);
    EXPECT_EQ(exports->NumberOfNames, 0u) << "no export has a name";
    auto* functions = At<DWORD>(wirebay, exports->AddressOfFunctions);
    std::set<WORD> exported;
    for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
        if (functions[i]) exported.insert((WORD)(exports->Base + i));
    EXPECT_EQ(exported, kOrdinals);

    // This program links the library as Linkward does: every import by ordinal.
    HMODULE self = GetModuleHandleW(nullptr);
    const auto& importDir = Directory(self, IMAGE_DIRECTORY_ENTRY_IMPORT);
    std::set<WORD> imported;
    bool found = false;
    // The descriptor list ends at an entry whose Name is zero, and each lookup table ends at a
    // zero thunk.
    for (auto* d = At<IMAGE_IMPORT_DESCRIPTOR>(self, importDir.VirtualAddress); d->Name; ++d) {
        if (_stricmp(At<char>(self, d->Name), "Wirebay.dll") != 0) continue;
        found = true;
        for (auto* t = At<IMAGE_THUNK_DATA>(self, d->OriginalFirstThunk); t->u1.Ordinal; ++t) {
            ASSERT_TRUE(IMAGE_SNAP_BY_ORDINAL(t->u1.Ordinal)) << "imported by name";
            imported.insert((WORD)IMAGE_ORDINAL(t->u1.Ordinal));
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(imported, kOrdinals);
}

TEST(WirebayStandin, AnnouncesAndServesOnlyFilteredCollections) {
    WirebaySession wirebay(L"standin-filter");
    wirebay.ExportToThisProcess();
    HWND wnd = NotifyWindow();
    const DWORD twoAndFour[WIREBAY_FILTER_VALUES] = {0x258A, 0x0090, 2, 2, 0xFF00, 4, 0xFF00};
    // Only usages 2 and 4 are watched, so exactly two collections are announced.
    WirebaySetFilter(twoAndFour, 0);
    ASSERT_NE(WirebayOpen(wnd, WM_HID_NOTIFY, 0), 0);
    testsupport::PumpMessages();
    ASSERT_EQ(g_announced.size(), 2u);
    std::vector<DWORD> usages;
    std::vector<DWORD> ids;
    for (const auto& a : g_announced) {
        EXPECT_EQ(a.event, 1u);
        EXPECT_EQ(a.page, 0xFF00u);
        usages.push_back(a.usage >> 16);
        ids.push_back(a.id);
    }
    EXPECT_EQ(usages, (std::vector<DWORD>{2, 4}));
    BYTE report[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_NE(WirebayWrite(ids[0], report, 8, 0), 0);
    // Writes to unwatched or unknown ids still appear in the log, flagged as failed.
    EXPECT_EQ(WirebayWrite(ids[0] + 1, report, 8, 0), 0) << "usage 3 is not watched";
    EXPECT_EQ(WirebayWrite(0, report, 8, 0), 0);
    auto writes = EntriesOfKind(wirebay.Log(), "W");
    ASSERT_EQ(writes.size(), 3u);
    // The first field of the line is dropped, leaving the kind, usage and bytes.
    EXPECT_EQ(writes[0].line.substr(writes[0].line.find(' ') + 1), "W u2 01 02 03 04 05 06 07 08");
    EXPECT_EQ(writes[1].usage, 3);
    EXPECT_TRUE(writes[1].fail);
    EXPECT_EQ(writes[2].usage, 0);

    // No read blocks: nothing asked, nothing answered.
    EXPECT_EQ(WirebayRead(ids[0], report, 8, 0), 0);
    BYTE query[8] = {0x07, 0x80};
    ASSERT_NE(WirebayWrite(ids[0], query, 8, 0), 0);
    EXPECT_NE(WirebayRead(ids[0], query, 8, 0), 0);
    EXPECT_EQ(query[2], 1);
    EXPECT_EQ(query[3], 5);

    // An all-zero filter stops announcements and reports.
    WirebaySetCallback(Collect, 0);
    const DWORD none[WIREBAY_FILTER_VALUES] = {};
    WirebaySetFilter(none, 0);
    EXPECT_EQ(WirebayWrite(ids[0], report, 8, 0), 0);
    g_announced.clear();
    ASSERT_TRUE(wirebay.Command("attach 2"));
    ASSERT_TRUE(wirebay.Command("input 2 08 01"));
    testsupport::PumpMessages();
    EXPECT_TRUE(g_announced.empty());
    // Both the announcement and the input report must be held back.
    EXPECT_TRUE(g_delivered.empty());
    WirebaySetCallback(nullptr, 0);
    WirebayClose(0);
    DestroyWindow(wnd);
}

TEST(WirebayStandin, InputReportsArriveOnItsOwnThreadWithTheirLength) {
    WirebaySession wirebay(L"standin-input");
    wirebay.ExportToThisProcess();
    HWND wnd = NotifyWindow();
    const DWORD all[WIREBAY_FILTER_VALUES] = {0x258A, 0x0090, 5, 1, 0xFF00, 2, 0xFF00, 3, 0xFF00, 4, 0xFF00, 5, 0xFF00};
    WirebaySetFilter(all, 0);
    WirebaySetCallback(Collect, 0);
    ASSERT_NE(WirebayOpen(wnd, WM_HID_NOTIFY, 0), 0);
    struct Case {
        const char* command;
        std::vector<BYTE> delivered;
    };
    const Case cases[] = {
        {"input 2 0D 03 01", {0x0D, 0x03, 0x01}},
        {"input 5 0801020304050607080910", {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10}},
        {"input 1", {}},
    };
    for (const auto& c : cases) {
        // Seeding one byte tells an empty delivery apart from no call at all; the tests expect
        // delivery to be done when Command returns.
        g_delivered.assign(1, 0xEE);
        g_callbackThread = 0;
        ASSERT_TRUE(wirebay.Command(c.command)) << c.command;
        EXPECT_EQ(g_delivered, c.delivered) << c.command;
        EXPECT_NE(g_callbackThread, 0u);
        EXPECT_NE(g_callbackThread, GetCurrentThreadId());
    }
    auto inputs = EntriesOfKind(wirebay.Log(), "INPUT");
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[1].usage, 5);
    // The hex string without spaces is parsed as 11 bytes, and all of them are logged.
    EXPECT_EQ(inputs[1].bytes.size(), 11u);
    // Cleared: nothing more is delivered.
    WirebaySetCallback(nullptr, 0);
    g_delivered.clear();
    // Once the callback is cleared, input reports no longer reach Collect.
    ASSERT_TRUE(wirebay.Command("input 2 01"));
    EXPECT_TRUE(g_delivered.empty());
    WirebayClose(0);
    DestroyWindow(wnd);
}
