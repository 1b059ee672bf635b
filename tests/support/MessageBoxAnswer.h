// Answers the platform's message boxes of this thread with a real Enter while
// it lives, as a user who has read them would, and keeps what they said. The
// boxes' own modal loops dispatch its timer. One at a time.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

class MessageBoxAnswer {
public:
    MessageBoxAnswer();
    ~MessageBoxAnswer();
    MessageBoxAnswer(const MessageBoxAnswer&) = delete;
    MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

    // How many boxes were answered, and whether the last one has gone.
    int Answered() const;
    bool LastGone() const;
    // The text of the last one, and the owner of every one (null when they differed).
    std::wstring LastText() const;
    HWND Owner() const;

private:
    UINT_PTR m_timer = 0;
};

}  // namespace testsupport
