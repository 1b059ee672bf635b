// Where each act of the two programs stands in the one order that Linkward's
// queue gives them. The page numbers its requests and sends with each the
// number of the last of Linkward's notices it had handled when it made it;
// Linkward numbers its notices. The numbers ride in bits that the messages'
// documented values leave free, so a request that carries only those values
// means what it always meant and is taken for the slot chosen last before it.
#pragma once
#include <windows.h>

// Numbers run from 1 to 0xFFFF and then from 1 again; 0 is no number.
WORD NextOrderNumber(WORD number);
// TRUE when a came after b (numbers less than half the range apart).
bool IsOrderedAfter(WORD a, WORD b);

// What a request of the page carries beyond its documented values.
struct PageRequestTag {
    WORD request = 0;  // 0: a request as documented, carrying nothing more
    WORD heard = 0;    // the last notice of Linkward's the page had handled
    bool Present() const { return request != 0; }
};

// WM_PROFILE_SELECTED and WM_LIGHTING_UPLOAD to Linkward: wParam the slot,
// lParam the tag.
LPARAM PackRequestTag(const PageRequestTag& tag);
PageRequestTag UnpackRequestTag(LPARAM lParam);

// WM_PROFILE_UPLOAD: the lighting flag and the reset flag keep the low bytes
// of wParam and lParam; the tag and the slot the upload was made for ride above.
struct ProfileUploadRequest {
    BYTE lighting = 0;
    BYTE reset = 0;
    PageRequestTag tag;
    int slot = -1;  // -1: not said (a request as documented)
};
void PackProfileUpload(const ProfileUploadRequest& request, WPARAM& wParam, LPARAM& lParam);
ProfileUploadRequest UnpackProfileUpload(WPARAM wParam, LPARAM lParam);

// Linkward's notices to the page. WM_PROFILE_SELECTED: wParam the notice's
// number (0 in a notice as documented), lParam the slot. The lighting notices:
// wParam the slot in its low byte and the number above it, lParam the value.
WPARAM PackValueNotice(int slot, WORD number);
int ValueNoticeSlot(WPARAM wParam);
WORD ValueNoticeNumber(WPARAM wParam);
