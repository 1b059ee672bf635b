// The frame's side of the settings library: "Setting.dll" of the current
// device, bound by name. Every export is optional and uses the C calling
// convention; a call to a missing one is skipped.
#pragma once
#include <windows.h>

#include <string>

typedef int(__cdecl* PFN_INITIAL_PAGE_INFO)(HWND frame);
typedef int(__cdecl* PFN_SET_PRE_AND_NEXT_DEV)(const wchar_t* previous, const wchar_t* next);
typedef void(__cdecl* PFN_UNINTIAL_PAGE_INFO)();
typedef int(__cdecl* PFN_PROCESS_FUNCTION)(UINT message, WPARAM wParam, LPARAM lParam);
typedef int(__cdecl* PFN_PROCESS_PARENT_DEF)(UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL(__cdecl* PFN_DLL_PRE_TRANSLATE_MESSAGE)(MSG* message);

// The library file inside a folder: its drive and directory (up to the last
// backslash) followed by "Setting.dll", so the folder must end with a backslash.
std::wstring SettingsLibraryPath(const std::wstring& folder);

class CSettingsLibrary {
public:
    CSettingsLibrary() = default;
    ~CSettingsLibrary() { Release(nullptr); }
    CSettingsLibrary(const CSettingsLibrary&) = delete;
    CSettingsLibrary& operator=(const CSettingsLibrary&) = delete;

    // Loads Setting.dll from the folder and binds what it exports. Returns 1
    // also when it cannot be loaded: the frame then stays empty.
    // A library still bound is released first (see Release).
    int LoadSettingsLibrary(const std::wstring& folder, HWND host);
    // UnIntialPageInfo, then unloads, unless the library carries the marker
    // "ZQ410EXIT": such a library stays loaded for the rest of the process.
    // Before unloading, child windows still left under host are destroyed.
    void Release(HWND host);

    bool HasInitialPageInfo() const { return m_pfnInitialPageInfo != nullptr; }
    bool HasSetPreAndNextDev() const { return m_pfnSetPreAndNextDev != nullptr; }

    // The calls; each returns `missing` when the export is not bound.
    int InitialPageInfo(HWND frame) const;
    int SetPreAndNextDev(const std::wstring& previous, const std::wstring& next) const;
    int ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam, int missing) const;
    int ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam) const;
    BOOL DllPreTranslateMessage(MSG* message) const;

private:
    HMODULE m_hModule = nullptr;
    PFN_INITIAL_PAGE_INFO m_pfnInitialPageInfo = nullptr;
    PFN_SET_PRE_AND_NEXT_DEV m_pfnSetPreAndNextDev = nullptr;
    PFN_UNINTIAL_PAGE_INFO m_pfnUnIntialPageInfo = nullptr;
    PFN_PROCESS_FUNCTION m_pfnProcessFunction = nullptr;
    PFN_PROCESS_PARENT_DEF m_pfnProcessParentDef = nullptr;
    PFN_DLL_PRE_TRANSLATE_MESSAGE m_pfnDllPreTranslateMessage = nullptr;
    FARPROC m_pExitMarker = nullptr;  // looked up, never called
};
