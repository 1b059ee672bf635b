// The yardstick of the start-up benchmark: the least a Win32 program does to
// show one window of the given size, painted with a gradient.
//   onewindow.exe <width> <height>
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        for (int y = 0; y < client.bottom; y += 8) {
            HBRUSH band = CreateSolidBrush(RGB(40, 80, (y / 8 * 7) % 256));
            RECT row = {0, y, client.right, y + 8};
            FillRect(dc, &row, band);
            DeleteObject(band);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int width = __argc > 2 ? _wtoi(__wargv[1]) : 640;
    int height = __argc > 2 ? _wtoi(__wargv[2]) : 480;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = L"OneWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"OneWindow", L"One window", WS_POPUP, 0, 0, width, height, nullptr,
                                  nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
