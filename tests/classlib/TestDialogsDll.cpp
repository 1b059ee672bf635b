// A DLL with its own application object and dialog templates, used by the
// dialog tests through a few C exports.
#include <windows.h>

#include "App.h"
#include "Dialog.h"
#include "Module.h"

namespace {

// The modal probe posts this to itself to end; values from WM_APP upward are not used by system
// messages.
constexpr UINT WM_END_PROBE = WM_APP + 5;

class CTestDialogsApp : public CWinApp {
public:
    // Registers template 4000 when the DLL's application object starts; both CProbeDialog's
    // constructor and OpenModelessProbe's Create name this id.
    BOOL InitInstance() override {
        DialogTemplate probe;
        probe.style = WS_POPUP;
        probe.width = 160;
        probe.height = 90;
        probe.title = L"Probe dialog";
        probe.fontSize = 8;
        probe.fontFace = L"MS Shell Dlg";
        RegisterDialogTemplate(4000, probe);
        return TRUE;
    }
};
CTestDialogsApp theApp;

}  // namespace

// Filled in by CProbeDialog and copied out by ReadModelessProbe and RunModalProbe; the step fields
// give order, so createStep 1 and initDialogStep 2 mean WM_CREATE came before OnInitDialog.
struct ProbeReport {
    int createStep;      // when WM_CREATE reached the object (0: never)
    int initDialogStep;  // when OnInitDialog ran
    int ownerDisabled;   // the owner was disabled while the dialog ran
    int menuNotices;     // 0x10001..0x10003 received
    int escapesSwallowed;
    HWND window;
};

namespace {

class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(CWnd* parent) : CDialog(4000, parent) {}
    ProbeReport report{};
    bool endAfterInit = false;
    // Shared by OnCreate and OnInitDialog, each taking the next number when it runs.
    int step = 0;

    BOOL OnInitDialog() override {
        report.initDialogStep = ++step;
        report.window = m_hWnd;
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        // Zero when the dialog has no owner or the owner was still enabled when initialisation
        // ran.
        report.ownerDisabled = owner && !::IsWindowEnabled(owner);
        if (endAfterInit) {
            // Posted rather than sent so they pass through the message loop; WM_END_PROBE is
            // queued after the three notices, so the dialog ends only after all three are counted.
            for (UINT notice : {0x10001u, 0x10002u, 0x10003u}) PostMessage(notice);
            PostMessage(WM_END_PROBE);
        }
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // Escape key-downs are counted and consumed here, so they never reach the base dialog's
        // handling.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            ++report.escapesSwallowed;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()
    LRESULT OnCreate(WPARAM, LPARAM) {
        report.createStep = ++step;
        return Default();
    }
    LRESULT OnMenuNotice(WPARAM, LPARAM) {
        ++report.menuNotices;
        return 0;
    }
    LRESULT OnEndProbe(WPARAM, LPARAM) {
        // 42 becomes DoModal's result, which RunModalProbe returns.
        EndDialog(42);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
    ON_MESSAGE(WM_CREATE, &CProbeDialog::OnCreate)
    ON_MESSAGE(0x10001, &CProbeDialog::OnMenuNotice)
    ON_MESSAGE(0x10002, &CProbeDialog::OnMenuNotice)
    ON_MESSAGE(0x10003, &CProbeDialog::OnMenuNotice)
    ON_MESSAGE(WM_END_PROBE, &CProbeDialog::OnEndProbe)
END_MESSAGE_MAP()

CProbeDialog* g_modeless = nullptr;

}  // namespace

extern "C" __declspec(dllexport) HWND __cdecl OpenModelessProbe(HWND parent) {
    // Each export that creates, deletes or dispatches to windows opens the module guard first; the
    // two that only read g_modeless do without it.
    MODULE_STATE_GUARD();
    // Only one modeless probe exists at a time; a second call returns null while the first is
    // alive.
    if (g_modeless) return nullptr;
    g_modeless = new CProbeDialog(CWnd::FromHandle(parent));
    if (!g_modeless->Create(4000)) return nullptr;
    g_modeless->ShowWindow(SW_SHOW);
    return g_modeless->m_hWnd;
}

extern "C" __declspec(dllexport) void __cdecl ReadModelessProbe(ProbeReport* report) {
    if (g_modeless) *report = g_modeless->report;
}

extern "C" __declspec(dllexport) int __cdecl IsModelessProbeObject(HWND hwnd) {
    // True only when the permanent map ties hwnd to the live modeless object.
    return g_modeless && CWnd::FromHandlePermanent(hwnd) == g_modeless;
}

extern "C" __declspec(dllexport) void __cdecl CloseModelessProbe() {
    MODULE_STATE_GUARD();
    // Resetting the pointer lets OpenModelessProbe create a new probe later.
    delete g_modeless;
    g_modeless = nullptr;
}

extern "C" __declspec(dllexport) INT_PTR __cdecl RunModalProbe(HWND owner, ProbeReport* report) {
    MODULE_STATE_GUARD();
    CProbeDialog dialog(CWnd::FromHandle(owner));
    dialog.endAfterInit = true;
    INT_PTR result = dialog.DoModal();
    *report = dialog.report;
    return result;
}

extern "C" __declspec(dllexport) BOOL __cdecl ProbePreTranslateMessage(MSG* msg) {
    MODULE_STATE_GUARD();
    // Lets the test's own loop route queued messages through this DLL's pretranslate walk, where
    // the probe swallows Escape.
    return PreTranslateQueuedMessage(msg);
}
