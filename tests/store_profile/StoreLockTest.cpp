// The data folder's lock: what the store's reads and saves do while another
// process holds it, and the moment a held file is replaced.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ConfigFile.h"
#include "MacroFile.h"
#include "ProfileFile.h"
#include "StoreHelper.h"
#include "StoreLock.h"
#include "StoreTestUtil.h"
#include "TestSupport.h"

using namespace testsupport;
using namespace storetest;

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Linkward and the settings library name the lock from the folder each has.
TEST(StoreLockName, IsOneForEveryFormOfTheFolder) {
    const std::wstring name = CStoreLock::NameFor(L"C:\\Users\\me\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\");
    for (const wchar_t* form : {L"c:\\users\\ME\\appdata\\roaming\\orvek rt-p52 keyboard\\",
                                L"C:\\Users\\me\\AppData\\Roaming\\Orvek RT-P52 Keyboard",
                                L"\\\\?\\C:\\Users\\me\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\"})
        EXPECT_EQ(CStoreLock::NameFor(form), name) << testing::PrintToString(std::wstring(form));
    EXPECT_NE(CStoreLock::NameFor(L"C:\\Users\\you\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\"), name);
    EXPECT_LT(CStoreLock::NameFor(L"C:\\" + std::wstring(1000, L'x') + L"\\").size(), size_t(MAX_PATH));
}

// Another process holding the data folder's lock, on a thread of its own
// (the lock belongs to the thread that took it).
class OtherHolder {
public:
    explicit OtherHolder(const std::wstring& folder)
        : m_lock(folder), m_held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_thread(CreateThread(nullptr, 0, &OtherHolder::Run, this, 0, nullptr)) {}
    ~OtherHolder() {
        Release();
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        CloseHandle(m_held);
        CloseHandle(m_release);
    }
    bool WaitHeld() { return m_thread && WaitForSingleObject(m_held, 5000) == WAIT_OBJECT_0; }
    // Returns once the holder has let go.
    void Release() {
        SetEvent(m_release);
        if (m_thread) WaitForSingleObject(m_thread, INFINITE);
    }
    void ReleaseAfter(DWORD ms) { m_releaseAfter = ms; }

private:
    static DWORD WINAPI Run(void* context) {
        OtherHolder& h = *static_cast<OtherHolder*>(context);
        if (!h.m_lock.Enter()) return 1;
        SetEvent(h.m_held);
        WaitForSingleObject(h.m_release, h.m_releaseAfter);
        h.m_lock.Leave();
        return 0;
    }
    CStoreLock m_lock;
    HANDLE m_held, m_release;
    volatile DWORD m_releaseAfter = INFINITE;
    HANDLE m_thread;
};

class StoreLockTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        MakeFolder(L"Profiles");
        m_data = Zeroed<tagPROFILE_DATA>();
        m_data->Lighting.byLightEffect = 3;
        ASSERT_TRUE(WriteProfileFile(*m_data, L"Profile 1", nullptr));
    }
    std::unique_ptr<tagPROFILE_DATA> m_data;
};

// A read or save that meets the lock held waits for it; a holder that keeps
// it longer than the bounded wait (a process stopped while holding it) makes
// the read fail as one that could not be read, never as a missing file, and
// the save fail with nothing changed.
TEST_F(StoreLockTest, ReadsAndSavesWaitForTheLockABoundedTime) {
    const std::wstring path = ProfileFilePath(L"Profile 1");
    const std::vector<unsigned char> before = ReadFileBytes(path);
    {
        OtherHolder brief(m_folder);
        brief.ReleaseAfter(300);
        ASSERT_TRUE(brief.WaitHeld());
        auto read = Zeroed<tagPROFILE_DATA>();
        EXPECT_TRUE(ReadProfileFile(L"Profile 1", nullptr, *read));
        EXPECT_EQ(read->Lighting.byLightEffect, 3);
    }
    OtherHolder stuck(m_folder);
    ASSERT_TRUE(stuck.WaitHeld());
    const ULONGLONG start = GetTickCount64();
    auto read = Zeroed<tagPROFILE_DATA>();
    EXPECT_FALSE(ReadProfileFile(L"Profile 1", nullptr, *read));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_GE(GetTickCount64() - start, ULONGLONG(STORE_LOCK_WAIT_MS) - 50);
    EXPECT_TRUE(AllZero(read.get(), sizeof(*read)));
    m_data->Lighting.byLightEffect = 9;
    EXPECT_FALSE(WriteProfileFile(*m_data, L"Profile 1", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    auto macro = Zeroed<tagMACRO_INFO>();
    EXPECT_FALSE(ReadMacroFile(*macro, L"Macro 1"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    stuck.Release();
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(FolderEntries(Path(L"Profiles")), std::vector<std::wstring>{L"Profile 1.profile"});
    EXPECT_TRUE(WriteProfileFile(*m_data, L"Profile 1", nullptr)) << "once the holder let go";
}

// Another program keeps the data folder's lock (stopped while holding it): a
// read of the store waits for it once, then gives up as a file that could not
// be read; a later read, the wait having run out, only glances at it. Each
// try of a read used to wait for it twice (the load, then the look for a
// missing file), five tries in all: about 20 s on Linkward's message thread
// for each read.
TEST_F(StoreLockTest, AReadWaitsForAStuckLockOnlyOnce) {
    storehelper::LockHolder other;
    ASSERT_TRUE(other.WaitHeld());
    struct {
        const char* name;
        std::function<StoreReadResult()> read;
    } const cases[] = {
        {"a profile that is there",
         [] {
             auto data = Zeroed<tagPROFILE_DATA>();
             return ReadProfileFileRetrying(L"Profile 1", nullptr, *data);
         }},
        {"a macro that is not",
         [] {
             auto macro = Zeroed<tagMACRO_INFO>();
             return ReadMacroFileRetrying(*macro, L"Macro 1");
         }},
    };
    DWORD wait = STORE_LOCK_WAIT_MS;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(c.read(), STORE_UNREADABLE) << "nothing can be told of the file without the lock";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
        const ULONGLONG waited = GetTickCount64() - start;
        EXPECT_GE(waited, ULONGLONG(wait) - 50);
        EXPECT_LT(waited, ULONGLONG(wait + STORE_LOCK_WAIT_MS / 2)) << "waited " << waited << " ms";
        wait = STORE_LOCK_GLANCE_MS;
    }
}

// Another program keeps the data folder's lock (stopped while holding it):
// the first read that meets it waits the bounded time and says so; every
// later read, save and change of a store file says so at once, with nothing
// read or changed, until the lock is free. Each of them used to wait the
// whole time: the page froze about ten seconds per Apply and half a minute
// to open, and Linkward seconds on each message. Once the other program is
// gone, the next read and save go through.
TEST_F(StoreLockTest, OnceAWaitRanOutTheStoreSaysBusyAtOnce) {
    const std::wstring path = ProfileFilePath(L"Profile 1");
    const std::vector<unsigned char> before = ReadFileBytes(path);
    auto readProfile = [] {
        auto data = Zeroed<tagPROFILE_DATA>();
        return ReadProfileFileRetrying(L"Profile 1", nullptr, *data) == STORE_READ;
    };
    auto saveProfile = [&] {
        m_data->Lighting.byLightEffect = 9;
        return WriteProfileFile(*m_data, L"Profile 1", nullptr) != FALSE;
    };
    struct {
        const char* name;
        std::function<bool()> attempt;
    } const tries[] = {
        {"profile read", readProfile},
        {"profile save", saveProfile},
        {"macro read",
         [] {
             auto macro = Zeroed<tagMACRO_INFO>();
             return ReadMacroFileRetrying(*macro, L"Macro 1") != STORE_UNREADABLE;
         }},
        {"config.ini read",
         [] {
             auto settings = Zeroed<tagSETTING_INFO>();
             InitSettings(*settings);
             return ReadConfigFile(*settings) != FALSE;
         }},
        {"config.ini change", [] { return WriteConfigLanguage(102) != FALSE; }},
    };
    auto other = std::make_unique<storehelper::LockHolder>();
    ASSERT_TRUE(other->WaitHeld());
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(readProfile());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_GE(GetTickCount64() - start, ULONGLONG(STORE_LOCK_WAIT_MS) - 50) << "the first wait is the bounded one";

    for (int round = 0; round < 3; ++round) {
        for (const auto& t : tries) {
            SCOPED_TRACE(t.name);
            start = GetTickCount64();
            EXPECT_FALSE(t.attempt());
            EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
            const ULONGLONG waited = GetTickCount64() - start;
            EXPECT_LT(waited, ULONGLONG(STORE_LOCK_WAIT_MS / 2)) << "waited " << waited << " ms";
        }
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_FALSE(FileExists(ConfigFilePath()));

    other.reset();
    EXPECT_TRUE(readProfile()) << "once the other program is gone";
    EXPECT_TRUE(saveProfile());
    EXPECT_TRUE(WriteConfigLanguage(102));
}

// Another program kept the data folder's lock past the bounded wait and has
// ended since. The other suite program then saves as it does every day,
// holding the lock half a second: a read or save of this one meanwhile waits
// for it and goes through. Each used to be a glance until this program had
// the lock again: it said the data folder was busy, and the user's change
// was not saved. While the stranger keeps the lock, the glance stays.
TEST_F(StoreLockTest, OnlyTheHoldThatMadeAWaitRunOutIsGlancedAt) {
    auto readProfile = [] {
        auto data = Zeroed<tagPROFILE_DATA>();
        return ReadProfileFileRetrying(L"Profile 1", nullptr, *data) == STORE_READ;
    };
    struct {
        const char* name;
        std::function<bool()> attempt;
    } const cases[] = {
        {"profile save",
         [&] {
             m_data->Lighting.byLightEffect = 9;
             return WriteProfileFile(*m_data, L"Profile 1", nullptr) != FALSE;
         }},
        {"profile read", readProfile},
        {"config.ini change", [] { return WriteConfigLanguage(102) != FALSE; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            storehelper::LockHolder stranger;
            ASSERT_TRUE(stranger.WaitHeld());
            EXPECT_FALSE(readProfile());
            ASSERT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
            const ULONGLONG start = GetTickCount64();
            EXPECT_FALSE(c.attempt()) << "while the stranger still holds it";
            EXPECT_LT(GetTickCount64() - start, ULONGLONG(STORE_LOCK_WAIT_MS / 2)) << "the glance stays";
        }
        OtherHolder otherProgram(m_folder);
        otherProgram.ReleaseAfter(500);
        ASSERT_TRUE(otherProgram.WaitHeld());
        EXPECT_TRUE(c.attempt()) << "error " << GetLastError();
    }
    auto read = Zeroed<tagPROFILE_DATA>();
    ASSERT_EQ(ReadProfileFileRetrying(L"Profile 1", nullptr, *read), STORE_READ);
    EXPECT_EQ(read->Lighting.byLightEffect, 9);
}

// Another program holds the file open the whole time, sharing deletion, so
// the save moves the old file aside and the new one in; the store's own
// readers, in a loop meanwhile, never meet the moment between (Linkward took
// such a read for a slot without a file).
TEST_F(StoreLockTest, StoreReadersNeverMeetAHeldFileBeingReplaced) {
    struct Case {
        const char* name;
        std::wstring path;
        std::function<BOOL(int value)> save;
        std::function<BOOL()> read;
    };
    auto macro = Zeroed<tagMACRO_INFO>();
    auto readMacro = Zeroed<tagMACRO_INFO>();
    auto readProfile = Zeroed<tagPROFILE_DATA>();
    const Case cases[] = {
        {"macro file", Path(L"Macros\\Macro 1.macro"),
         [&](int value) {
             macro->Repeat = WORD(value);
             return WriteMacroFile(*macro, L"Macro 1");
         },
         [&] { return ReadMacroFile(*readMacro, L"Macro 1"); }},
        {"profile file", ProfileFilePath(L"Profile 1"),
         [&](int value) {
             m_data->Lighting.byLightEffect = BYTE(value % 20);
             return WriteProfileFile(*m_data, L"Profile 1", nullptr);
         },
         [&] { return ReadProfileFile(L"Profile 1", nullptr, *readProfile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.save(1));
        struct Reading {
            const Case* c;
            volatile LONG stop = 0, reads = 0, failures = 0;
        } reading{&c};
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](void* context) -> DWORD {
                Reading& r = *static_cast<Reading*>(context);
                while (!r.stop) InterlockedIncrement(r.c->read() ? &r.reads : &r.failures);
                return 0;
            },
            &reading, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // Saves for three seconds, each while the other program holds the file.
        int saves = 0;
        for (const ULONGLONG end = GetTickCount64() + 3000; GetTickCount64() < end;) {
            HeldFile other(c.path, kShareAll);
            if (!other.Open()) {
                ADD_FAILURE() << "the other program could not open the file";
                break;
            }
            EXPECT_TRUE(c.save(++saves)) << "save " << saves;
        }
        reading.stop = 1;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        EXPECT_GT(reading.reads, 0);
        EXPECT_EQ(reading.failures, 0) << "reads that failed, in " << saves << " saves";
        const std::wstring folder = c.path.substr(0, c.path.find_last_of(L'\\'));
        EXPECT_EQ(FolderEntries(folder), std::vector<std::wstring>{c.path.substr(folder.size() + 1)});
    }
}

}  // namespace
