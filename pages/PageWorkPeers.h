// The page's work reaches the running Linkward by its window and config.ini
// through the store: the two peers CPageWork talks to.
#pragma once
#include "PageWork.h"

class CLinkwardWindowLink : public ILinkwardLink {
public:
    HWND Find() const override;
    bool Post(HWND linkward, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool SaysItAnswers(HWND linkward) const override;
};

class CConfigWorkRecords : public IWorkRecords {
public:
    BOOL ReadState(int slot, NotSentState& state, RecordsLook look) override;
    BOOL ChangeState(int slot, const std::function<void(NotSentState&)>& change, RecordsLook look) override;
    BOOL RecordSlot(int slot) override;
};
