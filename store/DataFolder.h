// The per-user data folder (%APPDATA%\Orvek RT-P52 Keyboard\) and the tray
// program starter shared by Linkward and the settings library.
#pragma once
#include <string>

// The data folder's path relative to the application-data folder.
extern const wchar_t* const DATA_FOLDER_RELATIVE;  // "\Orvek RT-P52 Keyboard\"

// The application-data folder followed by relativePath (which begins and ends
// with a backslash), after creating every missing folder along it. Without an
// application-data folder nothing is created and relativePath alone returns;
// nor is anything created when the data folder there would be too deep for
// its files (FolderHoldsStoreFiles).
std::wstring EnsureDataFolder(const std::wstring& relativePath);

// TRUE when the files the store makes in folder under names of its own (the
// longest being "Profiles\Profile 0.profile") fit in a path. The platform's
// INI functions take no longer path, in any form, so a deeper folder can hold
// no complete set of the store's files.
bool FolderHoldsStoreFiles(const std::wstring& folder);

// The folder (ending in a backslash) every storage function builds its paths
// from. Every program sets it at start-up from EnsureDataFolder, before anything
// reads or writes a file. Asked for earlier it is empty: a start-up order
// mistake, which stops a debug build and is recorded for
// DataFolderAskedBeforeSet.
const std::wstring& GetDataFolder();
// The data folder followed by relativePath; empty while the data folder is, so
// that no path built from it names a file in the current folder, and empty
// while it is refused, so that nothing is read or written there.
std::wstring DataFolderPath(const wchar_t* relativePath);
void SetDataFolder(const std::wstring& folder);
bool DataFolderAskedBeforeSet();
// TRUE when the data folder is set but too deep for its files: the store then
// refuses it whole rather than keep some of its files there.
bool DataFolderRefused();

// Starts "nookbar.exe" from the folder of the module this code is linked into,
// unless a window titled "Orvek RT-P52 Keyboard_Nookbar" exists.
void StartTrayProgram();
