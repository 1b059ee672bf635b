/*
 * Loads a device's Setting.dll and binds its exports into function pointers that the wrappers call
 * only when set. LoadSettingsLibrary always releases first, so at most one library is bound.
 * Release calls the teardown export, clears the pointers and, unless the marker export exists,
 * destroys leftover children of host and frees the module.
 */
#include "SettingsLibrary.h"

namespace {

// A missing export yields null, which each wrapper treats as absent.
template <typename Function>
void Bind(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::wstring SettingsLibraryPath(const std::wstring& folder) {
    size_t slash = folder.find_last_of(L"\\/");
    std::wstring directory;
    if (slash != std::wstring::npos) directory = folder.substr(0, slash + 1);
    else if (folder.size() >= 2 && folder[1] == L':') directory = folder.substr(0, 2);  // a bare drive
    return directory + L"Setting.dll";
}

int CSettingsLibrary::LoadSettingsLibrary(const std::wstring& folder, HWND host) {
    Release(host);
    m_hModule = LoadLibraryW(SettingsLibraryPath(folder).c_str());
    if (!m_hModule) return 1;
    Bind(m_hModule, "InitialPageInfo", m_pfnInitialPageInfo);
    Bind(m_hModule, "SetPreAndNextDev", m_pfnSetPreAndNextDev);
    Bind(m_hModule, "UnIntialPageInfo", m_pfnUnIntialPageInfo);
    Bind(m_hModule, "ProcessFunction", m_pfnProcessFunction);
    Bind(m_hModule, "ProcessParentDef", m_pfnProcessParentDef);
    Bind(m_hModule, "DllPreTranslateMessage", m_pfnDllPreTranslateMessage);
    // Only looked up to decide whether Release frees the module.
    m_pExitMarker = GetProcAddress(m_hModule, "ZQ410EXIT");
    return 1;
}

void CSettingsLibrary::Release(HWND host) {
    // Called while the module is still mapped and before its pointer is cleared.
    if (m_pfnUnIntialPageInfo) m_pfnUnIntialPageInfo();  // the library destroys its page
    m_pfnInitialPageInfo = nullptr;
    m_pfnSetPreAndNextDev = nullptr;
    m_pfnUnIntialPageInfo = nullptr;
    m_pfnProcessFunction = nullptr;
    m_pfnProcessParentDef = nullptr;
    m_pfnDllPreTranslateMessage = nullptr;
    if (m_hModule && !m_pExitMarker) {
        // A page the library left behind (it may lack UnIntialPageInfo) would
        // otherwise outlive the code of its window procedure. The frame has
        // no child windows of its own.
        if (host) {
            // The first child is read again each turn; a child that cannot be destroyed would come
            // back forever, so the loop stops.
            while (HWND child = GetWindow(host, GW_CHILD))
                if (!DestroyWindow(child)) break;
        }
        FreeLibrary(m_hModule);
    }
    // A library kept loaded for its marker is forgotten here, so a later load can map another.
    m_pExitMarker = nullptr;
    m_hModule = nullptr;
}

int CSettingsLibrary::InitialPageInfo(HWND frame) const {
    return m_pfnInitialPageInfo ? m_pfnInitialPageInfo(frame) : 0;
}

int CSettingsLibrary::SetPreAndNextDev(const std::wstring& previous, const std::wstring& next) const {
    return m_pfnSetPreAndNextDev ? m_pfnSetPreAndNextDev(previous.c_str(), next.c_str()) : 0;
}

// The caller chooses what a missing export answers.
int CSettingsLibrary::ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam, int missing) const {
    return m_pfnProcessFunction ? m_pfnProcessFunction(message, wParam, lParam) : missing;
}

int CSettingsLibrary::ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_pfnProcessParentDef ? m_pfnProcessParentDef(message, wParam, lParam) : 0;
}

BOOL CSettingsLibrary::DllPreTranslateMessage(MSG* message) const {
    return m_pfnDllPreTranslateMessage ? m_pfnDllPreTranslateMessage(message) : FALSE;
}
