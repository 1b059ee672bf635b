#include "LibraryFolder.h"

// Set by the library's start-up; empty until then.
wchar_t g_szLibraryFolder[MAX_PATH] = L"";
