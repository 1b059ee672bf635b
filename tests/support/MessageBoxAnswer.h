// Answers the boxes this thread opens with a real key while it lives, as a
// user who has read them would, and keeps what they said: the platform's
// message boxes, or the settings library's warning dialog ("W7TQX_Warning").
// The boxes' own modal loops dispatch its timer. A key that went astray is
// pressed again until the box is gone; a box that stays open all the same is
// a test failure that names it, and it is closed, so the test goes on to fail
// instead of waiting in the box's loop for ctest's time-out. Answerers of both
// kinds may live at once, each answering its own kind.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace testsupport {

class BoxAnswer {
public:
    enum Kind { MESSAGE_BOXES, WARNING_DIALOGS };

    // whileAsked runs once for each box, just before its first answer: what
    // else happens while the box is open.
    BoxAnswer(Kind kind, WORD key, std::function<void()> whileAsked = nullptr);
    ~BoxAnswer();
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;

    // How many boxes were answered, and whether the last one has gone.
    int Answered() const { return m_answered; }
    bool LastGone() const { return m_last && !IsWindow(m_last); }
    // The text of the last one (a warning's message is painted: its title),
    // and the owner of every one (null when they differed).
    std::wstring LastText() const { return m_text; }
    HWND Owner() const { return m_ownersDiffer ? nullptr : m_owner; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);
    HWND FindOpenBox() const;
    void Answer(HWND box);
    void GiveUp(HWND box);

    Kind m_kind;
    WORD m_key;
    std::function<void()> m_whileAsked;
    UINT_PTR m_timer = 0;
    int m_answered = 0;
    HWND m_last = nullptr;
    std::wstring m_text;
    HWND m_owner = nullptr;
    bool m_ownersDiffer = false;
    int m_presses = 0;  // keys pressed for the last box
    DWORD m_lastPress = 0;
    bool m_closing = false;  // the last box was given up
    DWORD m_closeAsked = 0;
};

// The platform's message boxes, answered with Enter.
class MessageBoxAnswer : public BoxAnswer {
public:
    MessageBoxAnswer() : BoxAnswer(MESSAGE_BOXES, VK_RETURN) {}
};

// The warning dialog, answered with the key: Enter is YES (or OK), Esc is NO.
class WarningAnswer : public BoxAnswer {
public:
    explicit WarningAnswer(WORD key, std::function<void()> whileAsked = nullptr)
        : BoxAnswer(WARNING_DIALOGS, key, std::move(whileAsked)) {}
};

}  // namespace testsupport
