// Linkward.exe: the background program that alone talks to the keyboard.
#include "App.h"
#include "HidApp.h"

static CHidApp theApp;

PROGRAM_ENTRY_POINT()
