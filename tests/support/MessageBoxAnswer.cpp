#include "MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <map>

#include "RealInput.h"

namespace testsupport {

namespace {

// The text of a message box is its static of id 0xFFFF: no other dialog of the
// suite has one. A box with a Yes button is a question (a file dialog's
// "replace?"), which the test answers as it means to.
const int kTextId = 0xFFFF;
const wchar_t kWarningTitle[] = L"W7TQX_Warning";

const UINT kTickMs = 50;
// A key is pressed again when the box is still open this long after it. A box
// answers at once when its key reaches it, so only a lost key waits that long.
const DWORD kPressAgainMs = 2000;
// After that many keys the box counts as one that does not take its answer.
const int kPresses = 5;
// A box told to close that is still there this long after goes for good.
const DWORD kCloseMs = 2000;

std::map<UINT_PTR, BoxAnswer*>& Answerers() {
    static std::map<UINT_PTR, BoxAnswer*> answerers;
    return answerers;
}

struct BoxSearch {
    BoxAnswer::Kind kind;
    HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    BoxSearch& search = *(BoxSearch*)data;
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t text[64] = L"";
    if (search.kind == BoxAnswer::MESSAGE_BOXES) {
        GetClassNameW(window, text, 64);
        if (wcscmp(text, L"#32770") != 0 || !GetDlgItem(window, kTextId) || GetDlgItem(window, IDYES)) return TRUE;
    } else {
        GetWindowTextW(window, text, 64);
        if (wcscmp(text, kWarningTitle) != 0) return TRUE;
    }
    search.found = window;
    return FALSE;
}

std::wstring BoxText(BoxAnswer::Kind kind, HWND box) {
    if (kind == BoxAnswer::WARNING_DIALOGS) return kWarningTitle;
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, kTextId, text, 1024);
    return text;
}

}  // namespace

BoxAnswer::BoxAnswer(Kind kind, WORD key, std::function<void()> whileAsked)
    : m_kind(kind), m_key(key), m_whileAsked(std::move(whileAsked)) {
    m_timer = SetTimer(nullptr, 0, kTickMs, OnTimer);
    Answerers()[m_timer] = this;
}

BoxAnswer::~BoxAnswer() {
    KillTimer(nullptr, m_timer);
    Answerers().erase(m_timer);
}

void CALLBACK BoxAnswer::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    auto found = Answerers().find(timer);
    if (found == Answerers().end()) return;
    BoxAnswer& self = *found->second;
    const HWND box = self.FindOpenBox();
    if (!box) return;
    if (box != self.m_last) self.Answer(box);
    else if (self.m_closing) self.GiveUp(box);
    else if (GetTickCount() - self.m_lastPress < kPressAgainMs || (GetQueueStatus(QS_KEY) >> 16) != 0) return;
    else if (self.m_presses < kPresses) self.Answer(box);
    else self.GiveUp(box);
}

HWND BoxAnswer::FindOpenBox() const {
    BoxSearch search{m_kind, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&search);
    return search.found;
}

void BoxAnswer::Answer(HWND box) {
    if (box != m_last) {
        const HWND owner = GetWindow(box, GW_OWNER);
        if (m_answered > 0 && owner != m_owner) m_ownersDiffer = true;
        ++m_answered;
        m_last = box;
        m_text = BoxText(m_kind, box);
        m_owner = owner;
        m_presses = 0;
        m_closing = false;
        if (m_whileAsked) m_whileAsked();
    }
    ++m_presses;
    m_lastPress = GetTickCount();
    SetForegroundWindow(box);
    TypeKey(m_key);
}

void BoxAnswer::GiveUp(HWND box) {
    if (!m_closing) {
        ADD_FAILURE() << "a box stayed open through " << m_presses << " answers: " << testing::PrintToString(m_text);
        m_closing = true;
        m_closeAsked = GetTickCount();
        PostMessageW(box, WM_CLOSE, 0, 0);
    } else if (GetTickCount() - m_closeAsked >= kCloseMs) {
        DestroyWindow(box);
    }
}

}  // namespace testsupport
