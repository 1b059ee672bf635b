// The settings library's own folder, ending in a backslash: every image,
// document and helper program beside the library is found from it.
#pragma once
#include <windows.h>

extern wchar_t g_szLibraryFolder[MAX_PATH];
