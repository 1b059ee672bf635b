/*
 * The two peers CPageWork is given: the Linkward link finds the window, posts to it and reads its
 * answers property, and the records pass a slot's not-sent state and the current profile through
 * to config.ini's store calls.
 */
#include "PageWorkPeers.h"

#include <optional>

#include "LinkwardWindow.h"
#include "StoreRead.h"

HWND CLinkwardWindowLink::Find() const { return FindLinkward(); }

bool CLinkwardWindowLink::Post(HWND linkward, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(linkward, message, wParam, lParam) != FALSE;
}

bool CLinkwardWindowLink::SaysItAnswers(HWND linkward) const {
    return GetPropW(linkward, LINKWARD_ANSWERS_PROPERTY) != nullptr;
}

BOOL CConfigWorkRecords::ReadState(int slot, NotSentState& state, RecordsLook look) {
    // Held for the length of the call, so that a LOOK_ONCE read or change tries config.ini once;
    // LOOK_AS_USUAL leaves it empty.
    std::optional<CStoreReadsTriedOnce> once;
    if (look == LOOK_ONCE) once.emplace();
    return ReadNotSentState(slot, state);
}

BOOL CConfigWorkRecords::ChangeState(int slot, const std::function<void(NotSentState&)>& change, RecordsLook look) {
    std::optional<CStoreReadsTriedOnce> once;
    if (look == LOOK_ONCE) once.emplace();
    return ChangeNotSentState(slot, change);
}

BOOL CConfigWorkRecords::RecordSlot(int slot) { return WriteConfigProfile(slot); }
