// A second process for the harness tests.
//   harness_helper mutex <name>        exit 1 when the named mutex already exists, else 0
//   harness_helper findwindow <title>  exit 1 when a top-level window has that title, else 0
//   harness_helper session <name> <folder> <other names>...
//       A test's marks in its Wine session: a named event, a window title, an
//       HKCU value and a file in its data folder, all with its name. Once they
//       are made it writes <folder>\<name>.ready and waits for <folder>\look;
//       then looks for the marks of the other names, writes <name>.looked and
//       keeps its marks until <folder>\end. Exit 0 when it saw none of the
//       others' marks, 1 when it saw one (printed), 2 when it could not make
//       its own or its data folder was not empty at its start.
#include <shlobj.h>
#include <windows.h>
#include <wchar.h>

#include <string>

namespace {

const wchar_t kKey[] = L"Software\\Orvek harness session";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The other test takes part within a minute, or not at all.
bool AwaitFile(const std::wstring& path) {
    for (int i = 0; i < 600; ++i) {
        if (Exists(path)) return true;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(100);
    }
    return false;
}

std::wstring DataFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::wstring(appData) + L"\\Orvek RT-P52 Keyboard\\";
}

std::wstring Mark(const std::wstring& name) { return L"Orvek harness session " + name; }

std::wstring HkcuValue(const std::wstring& name) {
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"";
    return value;
}

int Session(int argc, wchar_t** argv) {
    const std::wstring name = argv[2], folder = std::wstring(argv[3]) + L"\\";
    const std::wstring data = DataFolder();
    if (Exists(data)) {
        wprintf(L"%ls: the data folder %ls was there before the test\n", name.c_str(), data.c_str());
        return 2;
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, Mark(name).c_str());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HarnessSessionProbe";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, Mark(name).c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    const bool made = event && window && CreateDirectoryW(data.c_str(), nullptr) && Touch(data + name) &&
                      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str(), REG_SZ, name.c_str(),
                                      DWORD((name.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    if (!made || !Touch(folder + name + L".ready")) {
        wprintf(L"%ls: could not make its marks\n", name.c_str());
        return 2;
    }
    if (!AwaitFile(folder + L"look")) return 2;
    int seen = 0;
    for (int i = 4; i < argc; ++i) {
        const std::wstring other = argv[i];
        HANDLE theirs = OpenEventW(SYNCHRONIZE, FALSE, Mark(other).c_str());
        if (theirs) {
            CloseHandle(theirs);
            wprintf(L"%ls sees the event of %ls\n", name.c_str(), other.c_str());
            ++seen;
        }
        if (FindWindowW(nullptr, Mark(other).c_str())) {
            wprintf(L"%ls sees the window of %ls\n", name.c_str(), other.c_str());
            ++seen;
        }
        if (!HkcuValue(other).empty()) {
            wprintf(L"%ls sees the HKCU value of %ls\n", name.c_str(), other.c_str());
            ++seen;
        }
        if (Exists(data + other)) {
            wprintf(L"%ls sees the data folder file of %ls\n", name.c_str(), other.c_str());
            ++seen;
        }
    }
    Touch(folder + name + L".looked");
    AwaitFile(folder + L"end");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, name.c_str());
    DestroyWindow(window);
    CloseHandle(event);
    return seen ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    if (wcscmp(argv[1], L"mutex") == 0) {
        HANDLE h = CreateMutexW(nullptr, FALSE, argv[2]);
        int exists = (h && GetLastError() == ERROR_ALREADY_EXISTS) ? 1 : 0;
        if (h) CloseHandle(h);
        return exists;
    }
    if (wcscmp(argv[1], L"findwindow") == 0) return FindWindowW(nullptr, argv[2]) ? 1 : 0;
    if (wcscmp(argv[1], L"session") == 0 && argc >= 4) return Session(argc, argv);
    return 2;
}
