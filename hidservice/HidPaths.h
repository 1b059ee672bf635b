// Linkward's two folders, set once at start-up: its own folder (the tray
// program and the loading bar's skin are there) and the per-user data folder.
// Both end with a backslash.
#pragma once

const wchar_t* ProgramFolder();
const wchar_t* DataFolder();
// Records both; the data folder is created level by level when missing.
void SetUpFolders();
