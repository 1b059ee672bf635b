// Sees messages come out of this thread's queue, before they are dispatched:
// a test can wait for the message that stands for an event it cannot
// otherwise observe. One watch at a time.
#pragma once
#include <windows.h>

#include <functional>

namespace testsupport {

class QueueWatch {
public:
    explicit QueueWatch(std::function<bool(const MSG&)> matches);
    ~QueueWatch();
    QueueWatch(const QueueWatch&) = delete;
    QueueWatch& operator=(const QueueWatch&) = delete;

    bool Installed() const { return m_hook != nullptr; }
    // How many matching messages were taken from the queue so far.
    int Seen() const { return m_seen; }
    // While held, the matching messages taken from the queue are never
    // dispatched (a timer's tick then does nothing until it is let go).
    void Hold(bool hold) { m_holding = hold; }

private:
    static LRESULT CALLBACK Watch(int code, WPARAM removal, LPARAM message);
    std::function<bool(const MSG&)> m_matches;
    int m_seen = 0;
    bool m_holding = false;
    HHOOK m_hook = nullptr;
};

}  // namespace testsupport
