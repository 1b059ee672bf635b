// Answers the settings library's warning dialogs ("W7TQX_Warning") this
// thread opens, with a real key while it lives, as a user who has read them
// would, and keeps what they said: its messages (the one-button look, OK), or
// its questions (YES and NO). The boxes' own modal loops dispatch its timer.
// A key that went astray is pressed again until the box is gone; a box that
// stays open all the same is a test failure that names it, and it is closed,
// so the test goes on to fail instead of waiting in the box's loop for
// ctest's time-out. Answerers of both kinds may live at once, each answering
// its own kind.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace testsupport {

// A warning dialog's message as it draws it (the text of its hidden child of
// id 0xFFFF; paragraphs separated by '\n'), also of another process's.
std::wstring WarningText(HWND warning);
// Whether it asks (YES and NO, besides its close button) or tells (OK).
bool IsQuestion(HWND warning);
// The visible warning of this title the process of `process` shows (0: any), a message or a question.
HWND FindWarning(bool question, DWORD process = 0);

class BoxAnswer {
public:
    enum Kind { MESSAGES, QUESTIONS };

    // whileAsked runs once for each box, just before its first answer: what
    // else happens while the box is open.
    BoxAnswer(Kind kind, WORD key, std::function<void()> whileAsked = nullptr);
    ~BoxAnswer();
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;

    // How many boxes were answered, and whether the last one has gone.
    int Answered() const { return m_answered; }
    bool LastGone() const { return m_last && !IsWindow(m_last); }
    // The message of the last one, and the owner of every one (null when
    // they differed).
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

// The messages, answered with Enter (OK).
class MessageBoxAnswer : public BoxAnswer {
public:
    explicit MessageBoxAnswer(std::function<void()> whileAsked = nullptr)
        : BoxAnswer(MESSAGES, VK_RETURN, std::move(whileAsked)) {}
};

// The questions, answered with the key: Enter is YES, Esc is NO.
class WarningAnswer : public BoxAnswer {
public:
    explicit WarningAnswer(WORD key, std::function<void()> whileAsked = nullptr)
        : BoxAnswer(QUESTIONS, key, std::move(whileAsked)) {}
};

}  // namespace testsupport
