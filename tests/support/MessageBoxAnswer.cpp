#include "MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <map>

#include "RealInput.h"

namespace testsupport {

namespace {

const wchar_t kWarningTitle[] = L"W7TQX_Warning";
const int kTextId = 0xFFFF;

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

bool IsShownWarning(HWND window) {
    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    return IsWindowVisible(window) && wcscmp(title, kWarningTitle) == 0;
}

struct BoxSearch {
    bool question;
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    BoxSearch& search = *(BoxSearch*)data;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (search.process && process != search.process) return TRUE;
    if (!IsShownWarning(window) || IsQuestion(window) != search.question) return TRUE;
    search.found = window;
    return FALSE;
}

BOOL CALLBACK CountButton(HWND window, LPARAM count) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (_wcsicmp(name, L"Button") == 0) ++*(int*)count;
    return TRUE;
}

}  // namespace

std::wstring WarningText(HWND warning) {
    wchar_t text[4096] = L"";
    GetDlgItemTextW(warning, kTextId, text, 4096);
    return text;
}

bool IsQuestion(HWND warning) {
    // YES and NO, or OK, and the close button.
    int buttons = 0;
    EnumChildWindows(warning, CountButton, (LPARAM)&buttons);
    return buttons > 2;
}

HWND FindWarning(bool question, DWORD process) {
    BoxSearch search{question, process, nullptr};
    EnumWindows(FindBox, (LPARAM)&search);
    return search.found;
}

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
    BoxSearch search{m_kind == QUESTIONS, 0, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&search);
    return search.found;
}

void BoxAnswer::Answer(HWND box) {
    if (box != m_last) {
        const HWND owner = GetWindow(box, GW_OWNER);
        if (m_answered > 0 && owner != m_owner) m_ownersDiffer = true;
        ++m_answered;
        m_last = box;
        m_text = WarningText(box);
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
