// The settings library's application object and the six exports through which
// a host frame creates, feeds and removes the settings page.
#include <windows.h>

#include <string>

#include "App.h"
#include "GdiPlusFlat.h"
#include "LibraryLoader.h"
#include "LibraryState.h"
#include "Messages.h"
#include "Module.h"
#include "PageInfoDlg.h"
#include "SettingExports.h"

namespace {

class CPagewardApp : public CWinApp {
public:
    CPagewardApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        RegisterLibraryTemplates();
        return TRUE;
    }
};

CPagewardApp theApp;

ULONG_PTR g_gdiplusToken = 0;
std::wstring g_strPrevDevice;
std::wstring g_strNextDevice;

}  // namespace

SETTING_EXPORT int __cdecl InitialPageInfo(HWND frame) {
    MODULE_STATE_GUARD();
    GdiplusStartupInput input = {};
    input.GdiplusVersion = 1;
    GdiplusStartup(&g_gdiplusToken, &input, nullptr);

    LoadSkinTablesAndFolders();
    g_wndFrame.Attach(frame);

    g_pPageInfoDlg = new CPageInfoDlg();
    g_pPageInfoDlg->StoreDevices(g_strPrevDevice.c_str(), g_strNextDevice.c_str());
    g_pPageInfoDlg->Create(IDD_PAGE_CHILD, &g_wndFrame);
    g_pPageInfoDlg->ShowWindow(SW_SHOW);
    return 1;
}

// Runs in the host's state: the page only stores the keys and repaints.
SETTING_EXPORT int __cdecl SetPreAndNextDev(const wchar_t* previous, const wchar_t* next) {
    g_strPrevDevice = previous ? previous : L"";
    g_strNextDevice = next ? next : L"";
    if (!g_pPageInfoDlg) return 0;
    SetPrevNextDevice(g_strPrevDevice.c_str(), g_strNextDevice.c_str());
    return 1;
}

SETTING_EXPORT void __cdecl UnIntialPageInfo() {
    if (g_pPageInfoDlg) {
        g_pPageInfoDlg->DestroyWindow();
        delete g_pPageInfoDlg;
        g_pPageInfoDlg = nullptr;
    }
    // The page's background image is gone: GDI+ may stop.
    if (g_gdiplusToken) {
        GdiplusShutdown(g_gdiplusToken);
        g_gdiplusToken = 0;
    }
    MODULE_STATE_GUARD();
    g_wndFrame.Detach();
}

SETTING_EXPORT int __cdecl ProcessFunction(UINT message, WPARAM wParam, LPARAM) {
    MODULE_STATE_GUARD();
    if (!g_pPageInfoDlg) return 1;
    if (message != WM_DEVICE_PLUG_CHANGED) return 1;
    // The keyboard was removed: the frame closes, and with it the page.
    if (wParam == 0) {
        if (CWnd* frame = g_pPageInfoDlg->GetParent()) frame->PostMessage(WM_CLOSE, 0, 0);
    }
    return 0;
}

SETTING_EXPORT int __cdecl ProcessParentDef(UINT, WPARAM, LPARAM) {
    MODULE_STATE_GUARD();
    return 1;
}

SETTING_EXPORT BOOL __cdecl DllPreTranslateMessage(MSG* msg) {
    MODULE_STATE_GUARD();
    return theApp.PreTranslateMessage(msg);
}
