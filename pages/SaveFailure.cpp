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

void ShowNotSent(HWND owner, const std::wstring& profile, RequestOutcome outcome, const std::wstring& file) {
    std::wstring lead = L" is saved, but it is not on the keyboard: ";
    std::wstring why, then = L"It is offered again when you leave the profile, or sent with the next Apply.";
    switch (outcome) {
    case OUTCOME_NO_LINKWARD:
        why = L"Linkward is not running.";
        then = L"It is offered again when you leave the profile while Linkward runs, or sent with the next Apply.";
        break;
    case OUTCOME_LINKWARD_STOPPED: why = L"Linkward ended before it sent it."; break;
    case OUTCOME_OTHER_PROFILE:
        why = L"the keyboard is on another profile.";
        then = L"It is offered again when you leave the profile while the keyboard is on it.";
        break;
    case OUTCOME_UNPLUGGED: why = L"the keyboard could not be reached. Check that it is plugged in."; break;
    case OUTCOME_CONFIG_UNREADABLE:
    case OUTCOME_PROFILE_UNREADABLE:
        why = L"this file could not be read:\r\n" + file;
        then = L"It is offered again when you leave the profile once the file can be read.";
        break;
    case OUTCOME_MACRO_UNREADABLE:
        lead = L" is saved, but not all of it is on the keyboard: ";
        why = L"the macro file of one of its keys could not be read:\r\n" + file +
              L"\r\n\r\nThe rest was sent; the keyboard keeps its old macro for that key.";
        then = L"It is offered again when you leave the profile once the file can be read.";
        break;
    default: why = L"it was not sent whole."; break;
    }
    const std::wstring text = L"\"" + profile + L"\"" + lead + why + L"\r\n\r\n" + then;
    MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

void ShowKeyboardChangeNotKept(HWND owner, const std::wstring& path, DWORD error) {
    ShowFileFailure(owner, path, error, ERROR_WRITE_FAULT,
                    L"A lighting change made on the keyboard could not be saved into this file; the keyboard keeps "
                    L"it. ");
}

void ShowKeyboardChangeOfNoKnownProfileNotKept(HWND owner, const std::wstring& configPath, DWORD error) {
    ShowFileFailure(owner, configPath, error, ERROR_READ_FAULT,
                    L"A lighting change made on the keyboard could not be saved: this file, which names the "
                    L"keyboard's profile, could not be read. The keyboard keeps the change. ");
}
