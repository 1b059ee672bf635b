/*
 * Builds and unpacks the numbers and message parameters of the page's request protocol. A request
 * number pairs a per-page instance word (high) with a wrapping count (low). Announcements pack the
 * kind and slot into lParam. Answers pack the outcome, two slots and a bit set of reached parts,
 * one byte each.
 */
#include "PageRequests.h"

WORD NewPageInstance() {
    // Two pages never live at once; a page and its successor differ in time.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    WORD instance = WORD(now.QuadPart ^ (now.QuadPart >> 16) ^ GetCurrentProcessId() ^ GetTickCount());
    return instance ? instance : 1;
}

DWORD NextRequestNumber(WORD instance, DWORD number) {
    WORD count = HIWORD(number) == instance ? LOWORD(number) : 0;
    // Example: number 0x12340005 from instance 0x1234 gives 0x12340006; after 0xFFFF the count
    // goes to 1, so the count is never 0.
    count = count == 0xFFFF ? 1 : WORD(count + 1);
    return MAKELONG(count, instance);
}

void PackAnnouncement(const PageRequest& request, WPARAM& wParam, LPARAM& lParam) {
    wParam = WPARAM(request.number);
    // Slots outside 0 to 254, including -1, travel as 0xFF, which unpacking turns back into -1.
    const DWORD slot = request.slot >= 0 && request.slot < 0xFF ? DWORD(request.slot) : 0xFF;
    lParam = LPARAM(DWORD(request.kind) | slot << 8);
}

PageRequest UnpackAnnouncement(WPARAM wParam, LPARAM lParam) {
    PageRequest request;
    request.number = DWORD(wParam);
    request.kind = PageRequestKind(DWORD(lParam) & 0xFF);
    const DWORD slot = (DWORD(lParam) >> 8) & 0xFF;
    request.slot = slot == 0xFF ? -1 : int(slot);
    return request;
}

namespace {

const DWORD kReachedLighting = 1, kReachedKeys = 2, kReachedReset = 4;

}  // namespace

SentParts PartsAsked(PageRequestKind kind, int slot, bool reset) {
    SentParts asked;
    asked.lighting = kind == REQUEST_UPLOAD || kind == REQUEST_LIGHTING;
    asked.keys = kind == REQUEST_UPLOAD && slot != 0;
    asked.reset = kind == REQUEST_UPLOAD && reset;
    return asked;
}

void PackAnswer(const RequestAnswer& answer, WPARAM& wParam, LPARAM& lParam) {
    wParam = WPARAM(answer.number);
    const SentParts& reached = answer.reached;
    const DWORD parts = (reached.lighting ? kReachedLighting : 0) | (reached.keys ? kReachedKeys : 0) |
                        (reached.reset ? kReachedReset : 0);
    // Each slot keeps only its low 8 bits, so a slot above 255 arrives changed.
    lParam = LPARAM(DWORD(answer.outcome) | DWORD(answer.currentSlot & 0xFF) << 8 | DWORD(answer.keySlot & 0xFF) << 16 |
                    parts << 24);
}

RequestAnswer UnpackAnswer(WPARAM wParam, LPARAM lParam) {
    RequestAnswer answer;
    answer.number = DWORD(wParam);
    answer.outcome = RequestOutcome(DWORD(lParam) & 0xFF);
    answer.currentSlot = int((DWORD(lParam) >> 8) & 0xFF);
    answer.keySlot = int((DWORD(lParam) >> 16) & 0xFF);
    const DWORD parts = (DWORD(lParam) >> 24) & 0xFF;
    answer.reached.lighting = (parts & kReachedLighting) != 0;
    answer.reached.keys = (parts & kReachedKeys) != 0;
    answer.reached.reset = (parts & kReachedReset) != 0;
    return answer;
}

// A time of 0 becomes 1, so the notice still reads as coming from an answering Linkward.
WPARAM NoticeOfChoiceMadeAt(DWORD time) { return WPARAM(time ? time : 1); }
