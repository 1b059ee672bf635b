// Dialogs from in-memory templates: modeless and modal, in the test program and
// in a DLL whose templates are found with the DLL's own handle.
#include <gtest/gtest.h>

#include "App.h"
#include "Dialog.h"
#include "TestSupport.h"

namespace {

// Filled in by the DLL through readModeless or runModal. createStep and initDialogStep are only
// checked for being positive and for their order, and ownerDisabled is read as a flag.
struct ProbeReport {
    int createStep;
    int initDialogStep;
    int ownerDisabled;
    int menuNotices;
    int escapesSwallowed;
    HWND window;
};

class TestDialogsDll : public ::testing::Test {
protected:
    // Loads the DLL from the test program's own folder and resolves every export; a missing export
    // or a failed host window stops the test before its body runs.
    void SetUp() override {
        module = LoadLibraryW((testsupport::OwnFolder() + L"classlib_test_dialogs.dll").c_str());
        ASSERT_NE(module, nullptr);
        openModeless = (HWND(__cdecl*)(HWND))GetProcAddress(module, "OpenModelessProbe");
        readModeless = (void(__cdecl*)(ProbeReport*))GetProcAddress(module, "ReadModelessProbe");
        isProbeObject = (int(__cdecl*)(HWND))GetProcAddress(module, "IsModelessProbeObject");
        closeModeless = (void(__cdecl*)())GetProcAddress(module, "CloseModelessProbe");
        runModal = (INT_PTR(__cdecl*)(HWND, ProbeReport*))GetProcAddress(module, "RunModalProbe");
        preTranslate = (BOOL(__cdecl*)(MSG*))GetProcAddress(module, "ProbePreTranslateMessage");
        ASSERT_TRUE(openModeless && readModeless && isProbeObject && closeModeless && runModal && preTranslate);
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        // The dialog is closed before its owner and before the module is freed, so no window made
        // by the DLL outlives it.
        if (closeModeless) closeModeless();
        host.DestroyWindow();
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    HWND(__cdecl* openModeless)(HWND) = nullptr;
    void(__cdecl* readModeless)(ProbeReport*) = nullptr;
    int(__cdecl* isProbeObject)(HWND) = nullptr;
    void(__cdecl* closeModeless)() = nullptr;
    INT_PTR(__cdecl* runModal)(HWND, ProbeReport*) = nullptr;
    BOOL(__cdecl* preTranslate)(MSG*) = nullptr;
    CWnd host;
};

TEST_F(TestDialogsDll, ModelessDialogComesFromTheDllTemplate) {
    HWND dialog = openModeless(host.m_hWnd);
    ASSERT_NE(dialog, nullptr);
    // The instance handle equals the DLL's module, which shows that the template was found with
    // the DLL's handle.
    EXPECT_EQ((HMODULE)GetWindowLongPtrW(dialog, GWLP_HINSTANCE), module);
    wchar_t title[64] = L"";
    GetWindowTextW(dialog, title, 64);
    EXPECT_STREQ(title, L"Probe dialog");
    ProbeReport report{};
    readModeless(&report);
    EXPECT_GT(report.createStep, 0) << "the dialog's own WM_CREATE reached it";
    EXPECT_GT(report.initDialogStep, report.createStep);
    EXPECT_TRUE(isProbeObject(dialog));
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog), nullptr) << "the program and the DLL keep separate maps";
    closeModeless();
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(TestDialogsDll, ExportedPreTranslateWalksTheDllWindows) {
    HWND dialog = openModeless(host.m_hWnd);
    ASSERT_NE(dialog, nullptr);
    MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    // Esc aimed at the DLL's dialog is taken by the exported pre-translation; the same key aimed
    // at the host is not.
    EXPECT_TRUE(preTranslate(&escape));
    MSG foreign{host.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(preTranslate(&foreign)) << "the host's own window is not the DLL's";
    ProbeReport report{};
    readModeless(&report);
    EXPECT_EQ(report.escapesSwallowed, 1);
    EXPECT_TRUE(IsWindow(dialog)) << "a swallowed Esc does not close the dialog";
}

TEST_F(TestDialogsDll, ModalDialogDisablesOwnerAndEndsWithItsResult) {
    ProbeReport report{};
    // Blocks until the DLL's modal dialog ends, and fills the report while it runs.
    INT_PTR result = runModal(host.m_hWnd, &report);
    EXPECT_EQ(result, 42);
    EXPECT_GT(report.createStep, 0);
    EXPECT_TRUE(report.ownerDisabled);
    EXPECT_EQ(report.menuNotices, 3) << "posted numbers above 0xFFFF arrive";
    EXPECT_TRUE(host.IsWindowEnabled());
    EXPECT_NE(report.window, nullptr);
    EXPECT_FALSE(IsWindow(report.window)) << "the modal window is destroyed";
}

// In the program: the modal loop runs the dialog's pre-translation, so a
// dialog decides itself whether Esc closes it.
constexpr UINT WM_END_TEST = WM_APP + 9;

// OnInitDialog posts the closing request, either Esc or closeWith, and then WM_END_TEST. Because
// posted messages arrive in order, the dialog meets the closing request first. When the request is
// not swallowed it ends with IDCANCEL; otherwise OnEndTest ends it with 7.
class CEscapeDialog : public CDialog {
public:
    CEscapeDialog() : CDialog(129) {}
    bool swallowEscape = false;
    UINT closeWith = WM_KEYDOWN;
    BOOL OnInitDialog() override {
        if (closeWith == WM_KEYDOWN) PostMessage(WM_KEYDOWN, VK_ESCAPE);
        else PostMessage(closeWith);
        PostMessage(WM_END_TEST);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (swallowEscape && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()
    int hops = 0;
    // Ends a few posted rounds later, after what the closing request posted.
    LRESULT OnEndTest(WPARAM, LPARAM) {
        // The first two rounds post again, and the third ends with 7, leaving room for anything
        // the closing request posted.
        if (++hops < 3) PostMessage(WM_END_TEST);
        else EndDialog(7);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CEscapeDialog, CDialog)
    ON_MESSAGE(WM_END_TEST, &CEscapeDialog::OnEndTest)
END_MESSAGE_MAP()

struct EscapeCase {
    bool swallow;
    UINT closeWith;
    INT_PTR expected;
};
class ModalEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ModalEscape, DialogControlsItsOwnClosing) {
    DialogTemplate layout;
    layout.style = WS_POPUP;
    layout.width = 100;
    layout.height = 60;
    // Registers the in-memory template under 129, the id the dialog's constructor names.
    RegisterDialogTemplate(129, layout);
    CEscapeDialog dialog;
    dialog.swallowEscape = GetParam().swallow;
    dialog.closeWith = GetParam().closeWith;
    EXPECT_EQ(dialog.DoModal(), GetParam().expected);
    // Once DoModal returns, the window is destroyed and the object's handle is cleared.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// Unswallowed Esc closes with IDCANCEL; swallowed Esc leaves the dialog to end through OnEndTest
// with 7; WM_CLOSE is not a key, so swallowing Esc does not stop it and the result is IDCANCEL.
INSTANTIATE_TEST_SUITE_P(Keys, ModalEscape,
                         ::testing::Values(EscapeCase{false, WM_KEYDOWN, IDCANCEL}, EscapeCase{true, WM_KEYDOWN, 7},
                                           EscapeCase{true, WM_CLOSE, IDCANCEL}));

TEST(Dialog, UnknownTemplateFailsCleanly) {
    CDialog dialog(4711);
    // For a template id that is not found, Create answers false and DoModal answers -1 without
    // showing a window.
    EXPECT_FALSE(dialog.Create(4711));
    EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
