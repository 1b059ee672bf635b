#include "MessageBoxAnswer.h"

#include "RealInput.h"

namespace testsupport {

namespace {

// The text of a message box is its static of id 0xFFFF: no other dialog of the
// suite has one. A box with a Yes button is a question (a file dialog's
// "replace?"), which the test answers as it means to.
const int kTextId = 0xFFFF;

struct Answers {
    int count = 0;
    HWND last = nullptr;
    std::wstring text;
    HWND owner = nullptr;
    bool ownersDiffer = false;
} g_answers;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    wchar_t cls[32] = L"";
    GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window) || !GetDlgItem(window, kTextId) ||
        GetDlgItem(window, IDYES))
        return TRUE;
    *(HWND*)found = window;
    return FALSE;
}

void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, (LPARAM)&box);
    if (!box || box == g_answers.last) return;
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, kTextId, text, 1024);
    const HWND owner = GetWindow(box, GW_OWNER);
    if (g_answers.count > 0 && owner != g_answers.owner) g_answers.ownersDiffer = true;
    ++g_answers.count;
    g_answers.last = box;
    g_answers.text = text;
    g_answers.owner = owner;
    SetForegroundWindow(box);
    TypeKey(VK_RETURN);
}

}  // namespace

MessageBoxAnswer::MessageBoxAnswer() {
    g_answers = Answers();
    m_timer = SetTimer(nullptr, 0, 50, Answer);
}

MessageBoxAnswer::~MessageBoxAnswer() { KillTimer(nullptr, m_timer); }

int MessageBoxAnswer::Answered() const { return g_answers.count; }
bool MessageBoxAnswer::LastGone() const { return g_answers.last && !IsWindow(g_answers.last); }
std::wstring MessageBoxAnswer::LastText() const { return g_answers.text; }
HWND MessageBoxAnswer::Owner() const { return g_answers.ownersDiffer ? nullptr : g_answers.owner; }

}  // namespace testsupport
