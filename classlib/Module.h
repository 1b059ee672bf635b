// The state of this module (the program or the DLL that links this copy of the
// class library): its instance, the handle its templates and bitmaps come
// from, its application object and its window map.
//
// A DLL's exported functions start with MODULE_STATE_GUARD(): for the length
// of the call the DLL's own resources (and the activation context of its own
// manifest, when it has one) are current; the caller's come back on return.
#pragma once
#include <windows.h>

// This module's own instance handle (the DLL's inside a DLL).
HINSTANCE GetModuleInstance();
// Where this module's dialog templates and bitmaps are found.
HINSTANCE GetResourceHandle();
void SetResourceHandle(HINSTANCE resources);

class CModuleStateGuard {
public:
    CModuleStateGuard();
    ~CModuleStateGuard();
    CModuleStateGuard(const CModuleStateGuard&) = delete;
    CModuleStateGuard& operator=(const CModuleStateGuard&) = delete;

private:
    HINSTANCE m_savedResources;
    ULONG_PTR m_activationCookie = 0;
    bool m_activated = false;
};

#define MODULE_STATE_GUARD() CModuleStateGuard moduleStateGuard_
