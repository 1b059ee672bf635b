// The store's second program for the tests (StoreHelper.cpp), beside the
// test programs' folders.
#pragma once
#include <windows.h>

#include <string>

#include "TestSupport.h"

namespace storehelper {

inline std::wstring Path() { return testsupport::OwnFolder() + L"..\\store_helper.exe"; }

// Another program that holds the data folder's lock until it is ended (a
// program stopped while holding it).
class LockHolder {
public:
    LockHolder() {
        const std::wstring name = L"orvek-test-lock-held-" + std::to_wstring(GetCurrentProcessId());
        m_held = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        m_started = m_held && m_process.Start(Path(), L"hold-lock " + name);
    }
    ~LockHolder() {
        m_process.Terminate();
        if (m_held) CloseHandle(m_held);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool WaitHeld() { return m_started && WaitForSingleObject(m_held, testsupport::kProgramStartMs) == WAIT_OBJECT_0; }

private:
    HANDLE m_held = nullptr;
    testsupport::ChildProcess m_process;
    bool m_started = false;
};

}  // namespace storehelper
