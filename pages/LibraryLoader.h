// What the library loads each time a host asks it for a page.
#pragma once

// The library folder, the skin, language and button-layout documents beside the
// library, and the per-user data folder with its Profiles folder.
void LoadSkinTablesAndFolders();

// Registers the library's empty dialog templates (once, at load).
void RegisterLibraryTemplates();
