// Telling the user what went wrong, and offering to send saved work, in the
// suite's warning dialog and in the user's language: the one place the
// page's messages are shown from. Each opens over the owner's frame and
// returns once the user has answered it; a null owner is allowed.
#pragma once
#include <windows.h>

#include <string>

#include "ConfigFile.h"
#include "MessageTexts.h"
#include "PageRequests.h"

// A profile as the page names it (ProfileShownName in the page's language).
std::wstring ProfileShown(int slot, const std::wstring& storedName);

// A save that failed: the file (a file without a path, while the data folder
// is refused, is told as its refusal), why and what the user can do, and that
// nothing was sent. profileShown: the profile whose changes could not be
// saved, or empty when the save was not one profile's.
void ShowSaveFailure(HWND owner, const std::wstring& path, DWORD error,
                     const std::wstring& profileShown = std::wstring());
// The same for a file that could not be read.
void ShowReadFailure(HWND owner, const std::wstring& path, DWORD error,
                     const std::wstring& profileShown = std::wstring());
// A macro the macro editor could not save (macro: its name, or empty).
void ShowMacroSaveFailure(HWND owner, const std::wstring& macro, const std::wstring& path, DWORD error);

// The profile was saved but not sent, or not all of it (outcome, as Linkward
// or the page found it); file: the file at fault, where one is; reached: what
// reached the keyboard whole of what the request asked (PartsAsked).
void ShowNotSent(HWND owner, const std::wstring& profileShown, RequestOutcome outcome, const std::wstring& file,
                 const SentParts& reached, const SentParts& asked);
// A lighting change made on the keyboard could not be kept in the profile's file.
void ShowKeyboardChangeNotKept(HWND owner, const std::wstring& profileShown, const std::wstring& path, DWORD error);
// The same for a change Linkward could keep in no profile's file: config.ini,
// which names the keyboard's profile, could not be read (error).
void ShowKeyboardChangeOfNoKnownProfileNotKept(HWND owner, const std::wstring& configPath, DWORD error);

// Offers to send saved work of the profile that is not on the keyboard: true
// for YES.
bool AskSendAgain(HWND owner, const std::wstring& profileShown);

// A message in the warning dialog's one-button (OK) look.
void ShowMessage(HWND owner, const std::wstring& text);
