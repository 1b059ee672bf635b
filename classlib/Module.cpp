/*
 * Keeps this module's instance and resource handles in the shared ModuleState, and swaps them in
 * for the length of a call. The guard's constructor saves the caller's resource handle, points it
 * back at the module's own instance and activates the activation context of the module's manifest,
 * which is created once on first use. Its destructor undoes both in reverse order.
 */
#include "Module.h"

#include "WndInternal.h"

HINSTANCE GetModuleInstance() { return CurrentModule().instance; }
HINSTANCE GetResourceHandle() { return CurrentModule().resources; }
void SetResourceHandle(HINSTANCE resources) { CurrentModule().resources = resources; }

namespace {

// The activation context of the module's own manifest (resource 2), if any.
HANDLE ModuleActivationContext() {
    ModuleState& module = CurrentModule();
    if (!module.activationContextLoaded) {
        // Set before trying, so a missing manifest or a failed CreateActCtxW is not looked up
        // again by later guards.
        module.activationContextLoaded = true;
        if (FindResourceW(module.instance, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24))) {
            ACTCTXW context{};
            context.cbSize = sizeof(context);
            context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
            context.hModule = module.instance;
            context.lpResourceName = MAKEINTRESOURCEW(2);
            module.activationContext = CreateActCtxW(&context);
        }
    }
    return module.activationContext;
}

}  // namespace

CModuleStateGuard::CModuleStateGuard() : m_savedResources(GetResourceHandle()) {
    ModuleState& module = CurrentModule();
    module.resources = module.instance;
    HANDLE context = ModuleActivationContext();
    if (context != INVALID_HANDLE_VALUE) m_activated = ActivateActCtx(context, &m_activationCookie) != FALSE;
}

CModuleStateGuard::~CModuleStateGuard() {
    if (m_activated) DeactivateActCtx(0, m_activationCookie);
    SetResourceHandle(m_savedResources);
}
