#include "SaveFailure.h"

#include "DataFolder.h"
#include "StringFormat.h"
#include "XmlDoc.h"

std::wstring SystemErrorText(DWORD error) {
    SetLastError(error);
    const std::wstring text = CXmlDoc::LastErrorText();
    return text.empty() ? FormatText(L"Error %u", (unsigned)error) : text;
}

std::wstring StoreErrorText(DWORD error) {
    // Only another program that holds the data folder's lock keeps the store
    // waiting this long.
    if (error != ERROR_TIMEOUT) return SystemErrorText(error);
    return L"The data folder is busy: another program is using it. Try again in a moment.\r\n\r\n" + GetDataFolder();
}

bool DataFolderRefusal(std::wstring& folder, DWORD& error) {
    if (!DataFolderRefused()) return false;
    folder = GetDataFolder();
    error = ERROR_FILENAME_EXCED_RANGE;
    return true;
}

namespace {

void ShowFileFailure(HWND owner, const std::wstring& path, DWORD error, DWORD fallback, const wchar_t* lead) {
    // A refused folder gives its files no path at all: the folder is what
    // the user can mend.
    std::wstring shown = path, folder;
    DWORD refusal = ERROR_SUCCESS;
    if (path.empty() && DataFolderRefusal(folder, refusal)) {
        shown = folder;
        error = refusal;
    }
    if (error == ERROR_SUCCESS) error = fallback;
    const std::wstring reason = lead + StoreErrorText(error);
    const std::wstring text = shown.empty() ? reason : shown + L"\r\n\r\n" + reason;
    // The caption is the platform's "Error": the frame's title would make
    // Linkward find the box in place of the frame, and lose its notices.
    MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

}  // namespace

void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error) {
    ShowFileFailure(owner, path, error, ERROR_WRITE_FAULT, L"");
}

void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error) {
    ShowFileFailure(owner, path, error, ERROR_READ_FAULT, L"The file could not be read. ");
}

void ShowNotSent(HWND owner) {
    MessageBoxW(owner,
                L"The profile is saved, but it was not sent to the keyboard: Linkward is not running.\r\n\r\n"
                L"It is offered again when you leave the profile, or sent with the next Apply.",
                nullptr, MB_OK | MB_ICONWARNING);
}
