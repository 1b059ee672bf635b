// Shellward.exe: the main frame program.
#include "ShellwardApp.h"

CShellwardApp theApp;

PROGRAM_ENTRY_POINT()
