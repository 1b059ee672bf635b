#include "StoreLock.h"

#include <sddl.h>

#include <vector>

#include "StringFormat.h"

namespace {

// All a holder needs: to wait for the lock and to let it go.
const DWORD kLockRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;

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

// The user's own SID as text; empty when the token cannot tell.
std::wstring UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::wstring text;
    std::vector<BYTE> user(size);
    LPWSTR sid = nullptr;
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

// Opened with only the rights a holder needs: a lock an elevated program made
// first gives no more to the user's other programs. Made new, it lets every
// program of the user in, elevated or not.
HANDLE OpenOrCreateLock(const std::wstring& name) {
    HANDLE mutex = OpenMutexW(kLockRights, FALSE, name.c_str());
    if (mutex || GetLastError() != ERROR_FILE_NOT_FOUND) return mutex;
    PSECURITY_DESCRIPTOR security = nullptr;
    const std::wstring sid = UserSid();
    const std::wstring sddl = FormatText(L"D:(A;;0x%lx;;;%s)", (unsigned long)kLockRights, sid.c_str());
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
    if (!sid.empty() &&
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &security, nullptr))
        attributes.lpSecurityDescriptor = security;
    mutex = CreateMutexExW(&attributes, name.c_str(), 0, kLockRights);
    const DWORD error = GetLastError();
    if (security) LocalFree(security);
    SetLastError(error);
    return mutex;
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

bool CStoreLock::Covers(const std::wstring& folder) const {
    if (m_folder.empty()) return false;
    const std::wstring key = FolderKey(folder);
    for (const wchar_t* own : {L"", L"Profiles\\", L"Macros\\"})
        if (key == FolderKey(m_folder + own)) return true;
    return false;
}

CStoreLock::~CStoreLock() {
    if (m_mutex) CloseHandle(m_mutex);
}

bool CStoreLock::Enter() {
    if (!m_mutex) {
        m_mutex = OpenOrCreateLock(NameFor(m_folder));
        if (!m_mutex) return false;
    }
    const DWORD wait = InterlockedCompareExchange(&m_waitRanOut, 0, 0) ? STORE_LOCK_GLANCE_MS : STORE_LOCK_WAIT_MS;
    switch (WaitForSingleObject(m_mutex, wait)) {
    case WAIT_OBJECT_0:
    // A holder that ended while holding it keeps nobody waiting.
    case WAIT_ABANDONED: InterlockedExchange(&m_waitRanOut, 0); return true;
    case WAIT_TIMEOUT:
        InterlockedExchange(&m_waitRanOut, 1);
        SetLastError(ERROR_TIMEOUT);
        return false;
    default: return false;
    }
}

void CStoreLock::Leave() {
    if (m_mutex) ReleaseMutex(m_mutex);
}
