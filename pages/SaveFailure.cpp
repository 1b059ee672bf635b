/*
 * Each message's text is built from g_docStrings by its own text function and shown modally in the
 * warning dialog; only the send-again offer uses the question look and reads the user's answer.
 */
#include "SaveFailure.h"

#include "DataFolder.h"
#include "LibraryState.h"
#include "WarningDlg.h"

namespace {

// A type above 5 without a message of its own: one OK button. YES and NO
// are type 1's.
const int kMessageType = 8;
const int kQuestionType = 1;

int RunWarning(HWND owner, int type, const std::wstring& text) {
    // A null owner gives the dialog no parent window; DoModal returns only once the user has
    // closed the dialog, with the button's result.
    CWarningDlg warning(owner ? CWnd::FromHandle(owner) : nullptr, L"", L"", type);
    warning.SetMessageText(text);
    return (int)warning.DoModal();
}

}  // namespace

std::wstring ProfileShown(int slot, const std::wstring& storedName) {
    return ProfileShownName(g_docStrings, slot, storedName);
}

// Every Show function here ends in this call, so each shares the one-button look of type 8.
void ShowMessage(HWND owner, const std::wstring& text) { RunWarning(owner, kMessageType, text); }

void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error, const std::wstring& profileShown) {
    ShowMessage(owner, SaveFailureText(g_docStrings, profileShown, path, error));
}

void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error, const std::wstring& profileShown) {
    ShowMessage(owner, ReadFailureText(g_docStrings, profileShown, path, error));
}

void ShowMacroSaveFailure(HWND owner, const std::wstring& macro, const std::wstring& path, DWORD error) {
    ShowMessage(owner, MacroSaveFailureText(g_docStrings, macro, path, error));
}

void ShowNotSent(HWND owner, const std::wstring& profileShown, RequestOutcome outcome, const std::wstring& file,
                 const SentParts& reached, const SentParts& asked) {
    ShowMessage(owner, NotSentText(g_docStrings, profileShown, outcome, file, reached, asked));
}

void ShowKeyboardChangeNotKept(HWND owner, const std::wstring& profileShown, const std::wstring& path, DWORD error) {
    ShowMessage(owner, KeyboardChangeNotKeptText(g_docStrings, profileShown, path, error));
}

void ShowKeyboardChangeOfNoKnownProfileNotKept(HWND owner, const std::wstring& configPath, DWORD error) {
    ShowMessage(owner, KeyboardChangeOfNoKnownProfileNotKeptText(g_docStrings, configPath, error));
}

// True only when the dialog ends with IDOK, the result the question look gives for YES; NO, or any
// other result, gives false.
bool AskSendAgain(HWND owner, const std::wstring& profileShown) {
    return RunWarning(owner, kQuestionType, SendAgainQuestion(g_docStrings, profileShown)) == IDOK;
}
