// The macro-file side of the macro editor: the files under the data folder's
// "Macros\" that the editors pick, create, delete and save, always followed
// by a rescan of the library's macro name list (g_lstMacroNames).
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "ProfileRecords.h"
#include "StoreRead.h"

// Rescans g_lstMacroNames.
void RescanMacroNames();

// Rescans the macro files and creates "Macro 1" (repeat 1, no events) when there is none.
void EnsureDefaultMacro();

// The list entry at index, empty outside the list.
std::wstring MacroNameAt(int index);

// Writes an empty macro under MakeUniqueName("Macro "), rescans, and gives the
// index of the new name in selected (unchanged when the rescan lacks it).
// Returns the new name.
std::wstring CreateNewMacro(int& selected);

// Deletes the selected macro's file when the list holds at least two names;
// selected becomes the last index of the rescanned list. FALSE when nothing
// was deleted.
BOOL DeleteSelectedMacro(int& selected);

// Moves the keys naming the old macro name to the new one; FALSE when some
// could not be moved (the user has then been told).
using MacroKeysFollow = std::function<BOOL(const std::wstring& oldName, const std::wstring& newName)>;

// Saves the edited macro under the name box's text, or under the selected
// macro's own name when that text is empty, cut to what a key record holds.
// repeatText is the repeat box's text, held to 1..65534. A new name replaces
// the selected macro's file: the macro is written under it first, keysFollow
// (when given) moves the keys, and only when it succeeds does the old file go;
// otherwise both stay, so that no key names a missing file. Rescans the list.
// savedName gets the name saved under. FALSE when nothing could be written (a
// name that is no safe file name, or a refused data folder, among the causes);
// failure then gets what to tell the user.
struct MacroSaveFailure {
    std::wstring macro;  // the name it was to be saved under; empty when it had none
    std::wstring path;   // the file that could not be written, or the refused data folder; may be empty
    DWORD error = ERROR_SUCCESS;
};
BOOL SaveEditedMacro(int selected, const wchar_t* nameText, const wchar_t* repeatText,
                     const tagMACRO_EVENT (&events)[MACRO_EVENT_COUNT], std::wstring* savedName = nullptr,
                     MacroSaveFailure* failure = nullptr, const MacroKeysFollow& keysFollow = nullptr);

// Every key record naming oldName (as file names compare) names newName
// instead: in the profile files of the four slots that settings names (each
// changed in one read, change and write, ChangeProfileFile), and in each of
// the given records. FALSE when a profile file that is there could not be read
// (a link that leads nowhere among them) or rewritten: it may name the macro.
// failedPath (may be null) then gets the first such file's path and the last
// error tells why.
BOOL CarryMacroRename(const std::wstring& oldName, const std::wstring& newName, const tagSETTING_INFO& settings,
                      std::initializer_list<tagPROFILE_DATA*> records, std::wstring* failedPath = nullptr);

// Reads the macro file of that name into a zeroed record, tried again as
// ReadRetrying tries; a missing file, or one that could not be read, leaves
// the record zeroed.
StoreReadResult ReadMacroByName(const std::wstring& name, tagMACRO_INFO& macro);

// The repeat count a macro is saved with for the repeat box's text: 1..65534.
WORD HeldRepeatCount(const wchar_t* repeatText);
