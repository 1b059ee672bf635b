// An empty DLL: the tests copy it and add the bitmaps they paint as resources.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
