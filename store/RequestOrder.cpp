/*
 * Packs the page's request tags, the upload flags and slot, and Linkward's notice numbers into
 * message parameters and unpacks them. It also steps and compares order numbers that wrap around
 * their range.
 */
#include "RequestOrder.h"

// 0xFFFF wraps to 1, so 0 is never produced.
WORD NextOrderNumber(WORD number) { return number == 0xFFFF ? 1 : WORD(number + 1); }

// For a=2 and b=0xFFFE, WORD(2 - 0xFFFE) is 4, which is below 0x8000, so a came after b. Equal
// numbers are never ordered after each other.
bool IsOrderedAfter(WORD a, WORD b) { return a != b && WORD(a - b) < 0x8000; }

LPARAM PackRequestTag(const PageRequestTag& tag) { return LPARAM(DWORD(tag.request) | DWORD(tag.heard) << 16); }

PageRequestTag UnpackRequestTag(LPARAM lParam) {
    PageRequestTag tag;
    tag.request = LOWORD(DWORD(lParam));
    tag.heard = HIWORD(DWORD(lParam));
    return tag;
}

void PackProfileUpload(const ProfileUploadRequest& request, WPARAM& wParam, LPARAM& lParam) {
    wParam = WPARAM(DWORD(request.lighting) | DWORD(request.tag.request) << 8);
    // The slot is stored as slot+1 in bits 24..27, so a slot outside 0..14 is stored as 0 and
    // unpacks as -1. The heard number takes bits 8..23.
    const DWORD slot = request.slot >= 0 && request.slot < 15 ? DWORD(request.slot + 1) : 0;
    lParam = LPARAM(DWORD(request.reset) | DWORD(request.tag.heard) << 8 | slot << 24);
}

ProfileUploadRequest UnpackProfileUpload(WPARAM wParam, LPARAM lParam) {
    ProfileUploadRequest request;
    request.lighting = BYTE(wParam & 0xFF);
    request.reset = BYTE(DWORD(lParam) & 0xFF);
    request.tag.request = WORD((DWORD(wParam) >> 8) & 0xFFFF);
    request.tag.heard = WORD((DWORD(lParam) >> 8) & 0xFFFF);
    request.slot = int((DWORD(lParam) >> 24) & 0xF) - 1;
    return request;
}

// Only the slot's low byte is kept.
WPARAM PackValueNotice(int slot, WORD number) { return WPARAM(DWORD(slot & 0xFF) | DWORD(number) << 8); }

int ValueNoticeSlot(WPARAM wParam) { return int(wParam & 0xFF); }

WORD ValueNoticeNumber(WPARAM wParam) { return WORD((DWORD(wParam) >> 8) & 0xFFFF); }
