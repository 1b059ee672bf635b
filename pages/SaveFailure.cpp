#include "SaveFailure.h"

#include "StringFormat.h"
#include "XmlDoc.h"

namespace {

const wchar_t kTitle[] = L"Orvek RT-P52 Keyboard";

}  // namespace

std::wstring SystemErrorText(DWORD error) {
    SetLastError(error);
    const std::wstring text = CXmlDoc::LastErrorText();
    return text.empty() ? FormatText(L"Error %u", (unsigned)error) : text;
}

void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error) {
    if (error == ERROR_SUCCESS) error = ERROR_READ_FAULT;
    const std::wstring text = path + L"\r\n\r\nThe file could not be read. " + SystemErrorText(error);
    MessageBoxW(owner, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}

void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error) {
    if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
    const std::wstring reason = SystemErrorText(error);
    const std::wstring text = path.empty() ? reason : path + L"\r\n\r\n" + reason;
    MessageBoxW(owner, text.c_str(), kTitle, MB_OK | MB_ICONERROR);
}
