#include "StoreLock.h"

#include "StringFormat.h"

namespace {

// The folder as one text for all its forms.
std::wstring FolderKey(const std::wstring& folder) {
    std::wstring key = folder;
    if (key.compare(0, 8, L"\\\\?\\UNC\\") == 0) key = L"\\\\" + key.substr(8);
    else if (key.compare(0, 4, L"\\\\?\\") == 0) key = key.substr(4);
    for (wchar_t& c : key)
        if (c == L'/') c = L'\\';
    if (!key.empty() && key.back() != L'\\') key += L'\\';
    if (!key.empty()) {
        // File names match without regard to case.
        std::wstring upper(key.size(), L'\0');
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.c_str(), int(key.size()), &upper[0],
                          int(upper.size()), nullptr, nullptr, 0) == int(key.size()))
            key = upper;
    }
    return key;
}

}  // namespace

std::wstring CStoreLock::NameFor(const std::wstring& folder) {
    // FNV-1a: a folder path can be longer than an object name may be.
    unsigned long long hash = 14695981039346656037ull;
    for (wchar_t c : FolderKey(folder)) {
        hash ^= (unsigned long long)(c & 0xFF);
        hash *= 1099511628211ull;
        hash ^= (unsigned long long)(c >> 8);
        hash *= 1099511628211ull;
    }
    return FormatText(L"Orvek RT-P52 Keyboard_Store_%08lX%08lX", (unsigned long)(hash >> 32),
                      (unsigned long)(hash & 0xFFFFFFFFu));
}

CStoreLock::CStoreLock(const std::wstring& folder) : m_folder(folder) {}

CStoreLock::~CStoreLock() {
    if (m_mutex) CloseHandle(m_mutex);
}

bool CStoreLock::Enter() {
    if (!m_mutex) {
        m_mutex = CreateMutexW(nullptr, FALSE, NameFor(m_folder).c_str());
        if (!m_mutex) return false;
    }
    switch (WaitForSingleObject(m_mutex, STORE_LOCK_WAIT_MS)) {
    case WAIT_OBJECT_0:
    // A holder that ended while holding it keeps nobody waiting.
    case WAIT_ABANDONED: return true;
    case WAIT_TIMEOUT: SetLastError(ERROR_TIMEOUT); return false;
    default: return false;
    }
}

void CStoreLock::Leave() {
    if (m_mutex) ReleaseMutex(m_mutex);
}
