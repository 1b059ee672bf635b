/*
 * Installs a WH_GETMESSAGE hook on this thread. The hook counts messages taken from the queue that
 * match the caller's predicate and, while held, turns them into WM_NULL before they are
 * dispatched. It reaches its watch through one global pointer, so only the latest watch is seen.
 */
#include "QueueWatch.h"

namespace testsupport {

namespace {
QueueWatch* g_watch = nullptr;
}

QueueWatch::QueueWatch(std::function<bool(const MSG&)> matches) : m_matches(std::move(matches)) {
    g_watch = this;
    m_hook = SetWindowsHookExW(WH_GETMESSAGE, Watch, nullptr, GetCurrentThreadId());
}

QueueWatch::~QueueWatch() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    g_watch = nullptr;
}

LRESULT CALLBACK QueueWatch::Watch(int code, WPARAM removal, LPARAM message) {
    // A peek without removal would count the same message twice.
    if (code == HC_ACTION && removal == PM_REMOVE && g_watch && g_watch->m_matches(*(const MSG*)message)) {
        ++g_watch->m_seen;
        // WM_NULL is dispatched in its place and does nothing.
        if (g_watch->m_holding) ((MSG*)message)->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace testsupport
