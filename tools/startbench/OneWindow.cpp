// The yardsticks of the start-up benchmark: the least a Win32 program does to
// show one window of the given size, painted with a gradient; with a child
// count, the same window holding that many plain child windows, each painting
// a small picture as a skinned button does (what the window count alone costs);
// with "buttons" after the count, that many owner-drawn push buttons, each
// blitting the picture when the window asks it to draw one.
//   onewindow.exe <width> <height> [children [buttons]]
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

const int kChildSize = 40, kChildStep = 44;
HBITMAP g_childPicture;

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCPAINT: return 0;  // no frame
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HDC picture = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(picture, g_childPicture);
        BitBlt(dc, 0, 0, kChildSize, kChildSize, picture, 0, 0, SRCCOPY);
        SelectObject(picture, previous);
        DeleteDC(picture);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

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
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT& item = *(const DRAWITEMSTRUCT*)lParam;
        HDC picture = CreateCompatibleDC(item.hDC);
        HGDIOBJ previous = SelectObject(picture, g_childPicture);
        BitBlt(item.hDC, 0, 0, kChildSize, kChildSize, picture, 0, 0, SRCCOPY);
        SelectObject(picture, previous);
        DeleteDC(picture);
        return TRUE;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void MakeChildPicture() {
    HDC screen = GetDC(nullptr);
    g_childPicture = CreateCompatibleBitmap(screen, kChildSize, kChildSize);
    HDC picture = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(picture, g_childPicture);
    RECT all = {0, 0, kChildSize, kChildSize};
    HBRUSH fill = CreateSolidBrush(RGB(200, 200, 60));
    FillRect(picture, &all, fill);
    DeleteObject(fill);
    SelectObject(picture, previous);
    DeleteDC(picture);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int width = __argc > 2 ? _wtoi(__wargv[1]) : 640;
    int height = __argc > 2 ? _wtoi(__wargv[2]) : 480;
    int children = __argc > 3 ? _wtoi(__wargv[3]) : 0;
    const bool buttons = __argc > 4 && wcscmp(__wargv[4], L"buttons") == 0;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.lpszClassName = L"OneWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"OneWindow", L"One window", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (children > 0) {
        MakeChildPicture();
        windowClass.lpfnWndProc = ChildProc;
        windowClass.lpszClassName = L"OneWindowChild";
        RegisterClassW(&windowClass);
        const wchar_t* childClass = buttons ? L"Button" : L"OneWindowChild";
        const DWORD childStyle = WS_CHILD | WS_VISIBLE | (buttons ? BS_OWNERDRAW : 0);
        const int perRow = width / kChildStep > 0 ? width / kChildStep : 1;
        for (int i = 0; i < children; ++i)
            CreateWindowExW(0, childClass, L"", childStyle, i % perRow * kChildStep, i / perRow * kChildStep,
                            kChildSize, kChildSize, window, nullptr, instance, nullptr);
    }
    ShowWindow(window, SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
