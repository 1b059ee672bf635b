// A second process for the harness tests.
//   harness_helper mutex <name>        exit 1 when the named mutex already exists, else 0
//   harness_helper findwindow <title>  exit 1 when a top-level window has that title, else 0
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    if (wcscmp(argv[1], L"mutex") == 0) {
        HANDLE h = CreateMutexW(nullptr, FALSE, argv[2]);
        int exists = (h && GetLastError() == ERROR_ALREADY_EXISTS) ? 1 : 0;
        if (h) CloseHandle(h);
        return exists;
    }
    if (wcscmp(argv[1], L"findwindow") == 0) return FindWindowW(nullptr, argv[2]) ? 1 : 0;
    return 2;
}
