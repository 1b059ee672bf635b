#include "StoreLock.h"

#include <sddl.h>

#include <vector>

#include "StringFormat.h"

namespace {

// All a holder needs: to wait for the lock and to let it go, and to count its holds.
const DWORD kLockRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
const DWORD kHoldsRights = SECTION_QUERY | SECTION_MAP_READ | SECTION_MAP_WRITE;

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

// The lock's security: every program of the user gets in with the rights
// given, elevated or not; null security (the default) when it cannot be had.
struct UserOnlySecurity {
    explicit UserOnlySecurity(DWORD rights) {
        const std::wstring sid = UserSid();
        const std::wstring sddl = FormatText(L"D:(A;;0x%lx;;;%s)", (unsigned long)rights, sid.c_str());
        if (!sid.empty() &&
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &security, nullptr))
            attributes.lpSecurityDescriptor = security;
    }
    ~UserOnlySecurity() {
        if (security) LocalFree(security);
    }
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;
    PSECURITY_DESCRIPTOR security = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
};

// Opened with only the rights a holder needs: a lock an elevated program made
// first gives no more to the user's other programs. Made new, it lets every
// program of the user in, elevated or not.
HANDLE OpenOrCreateLock(const std::wstring& name) {
    HANDLE mutex = OpenMutexW(kLockRights, FALSE, name.c_str());
    if (mutex || GetLastError() != ERROR_FILE_NOT_FOUND) return mutex;
    DWORD error;
    {
        UserOnlySecurity security(kLockRights);
        mutex = CreateMutexExW(&security.attributes, name.c_str(), 0, kLockRights);
        error = GetLastError();
    }
    SetLastError(error);
    return mutex;
}

// The count of the lock's holds, beside it, opened and made as the lock is.
HANDLE OpenOrCreateHolds(const std::wstring& name) {
    const DWORD access = FILE_MAP_READ | FILE_MAP_WRITE;
    HANDLE holds = OpenFileMappingW(access, FALSE, name.c_str());
    if (holds || GetLastError() != ERROR_FILE_NOT_FOUND) return holds;
    {
        UserOnlySecurity security(kHoldsRights);
        holds = CreateFileMappingW(INVALID_HANDLE_VALUE, &security.attributes, PAGE_READWRITE, 0, sizeof(LONG),
                                   name.c_str());
    }
    // One another program made meanwhile gives only the rights it names.
    return holds ? holds : OpenFileMappingW(access, FALSE, name.c_str());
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
    if (m_holds) UnmapViewOfFile(const_cast<LONG*>(m_holds));
    if (m_holdsMapping) CloseHandle(m_holdsMapping);
    if (m_mutex) CloseHandle(m_mutex);
}

bool CStoreLock::SameHoldAsWhenWaitRanOut() const {
    return m_holds && InterlockedCompareExchange(const_cast<volatile LONG*>(&m_waitRanOut), 0, 0) &&
           InterlockedCompareExchange(m_holds, 0, 0) ==
               InterlockedCompareExchange(const_cast<volatile LONG*>(&m_holdsWhenWaitRanOut), 0, 0);
}

bool CStoreLock::Enter() {
    if (!m_mutex) {
        const std::wstring name = NameFor(m_folder);
        m_mutex = OpenOrCreateLock(name);
        if (!m_mutex) return false;
        m_holdsMapping = OpenOrCreateHolds(name + L"_Holds");
        if (m_holdsMapping)
            m_holds =
                static_cast<volatile LONG*>(MapViewOfFile(m_holdsMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    }
    // A holder that keeps the lock past a whole wait is glanced at only
    // while it keeps it: another program's ordinary hold after it is waited
    // for as every hold is.
    const DWORD wait = SameHoldAsWhenWaitRanOut() ? STORE_LOCK_GLANCE_MS : STORE_LOCK_WAIT_MS;
    switch (WaitForSingleObject(m_mutex, wait)) {
    case WAIT_OBJECT_0:
    // A holder that ended while holding it keeps nobody waiting.
    case WAIT_ABANDONED:
        if (m_holds) InterlockedIncrement(m_holds);
        InterlockedExchange(&m_waitRanOut, 0);
        return true;
    case WAIT_TIMEOUT:
        if (m_holds) InterlockedExchange(&m_holdsWhenWaitRanOut, InterlockedCompareExchange(m_holds, 0, 0));
        InterlockedExchange(&m_waitRanOut, 1);
        SetLastError(ERROR_TIMEOUT);
        return false;
    default: return false;
    }
}

void CStoreLock::Leave() {
    if (m_mutex) ReleaseMutex(m_mutex);
}
