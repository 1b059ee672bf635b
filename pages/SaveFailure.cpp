#include "SaveFailure.h"

#include "StringFormat.h"

namespace {

const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard";

std::wstring ErrorText(DWORD error) {
    wchar_t* message = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length && message ? std::wstring(message, length) : FormatText(L"Error %u", error);
    if (message) LocalFree(message);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

}  // namespace

void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error) {
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    const std::wstring text = path.empty() ? ErrorText(error) : path + L"\r\n\r\n" + ErrorText(error);
    MessageBoxW(owner, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}
