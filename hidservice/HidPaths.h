// Linkward's own folder (the tray program and the loading bar's skin are
// there), ending with a backslash; the per-user data folder is the store's
// GetDataFolder. Both are set once at start-up.
#pragma once

const wchar_t* ProgramFolder();
// Records both; the data folder is created level by level when missing.
void SetUpFolders();
