// The entry point of a DLL built on this library: the application object's
// InitInstance on load (FALSE refuses the load), ExitInstance on unload.
// A program never references DllMain, so this file stays out of programs.
#include "App.h"
#include "WndInternal.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    ModuleState& module = CurrentModule();
    if (reason == DLL_PROCESS_ATTACH) {
        module.instance = instance;
        DisableThreadLibraryCalls(instance);
        if (module.app) {
            module.app->m_hInstance = instance;
            return module.app->InitInstance();
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (module.app) module.app->ExitInstance();
    }
    return TRUE;
}
