/*
 * Runs the frame window. OnInitDialog loads the frame's skin documents and shape, then either
 * loads the debug device's library from the program folder or picks a start device through
 * SwitchDevice. SwitchDevice releases the current library, moves the base folder to the device's
 * folder and loads and starts its Setting.dll. DefWindowProc handles device stepping and plug
 * changes, offers system messages to ProcessParentDef and messages above WM_USER to
 * ProcessFunction. With no device to choose, a frame warning is shown and the frame closes.
 */
#include "ShellwardDlg.h"

#include "FrameGlobals.h"
#include "FrameWarningDlg.h"
#include "Dc.h"
#include "GdiObjects.h"
#include "ImageHelpers.h"
#include "Messages.h"
#include "Module.h"
#include "SkinLookup.h"
#include "StartupTrace.h"
#include "StringFormat.h"

BEGIN_MESSAGE_MAP(CShellwardDlg, CDialog)
    ON_MESSAGE(WM_PAINT, &CShellwardDlg::OnPaint)
    ON_MESSAGE(WM_QUERYDRAGICON, &CShellwardDlg::OnQueryDragIcon)
    ON_MESSAGE(WM_ERASEBKGND, &CShellwardDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_HELP, &CShellwardDlg::OnEraseBkgnd)  // F1 does nothing
    ON_MESSAGE(WM_LBUTTONDOWN, &CShellwardDlg::OnLButtonDown)
    ON_MESSAGE(WM_DESTROY, &CShellwardDlg::OnDestroy)
    ON_MESSAGE(WM_CLOSE, &CShellwardDlg::OnClose)
END_MESSAGE_MAP()

void RegisterFrameTemplates() {
    // The warning's 320 by 140 dialog units last only until its OnCreate sizes it to its picture.
    RegisterDialogTemplate(IDD_SHELLWARD_DIALOG,
                           {WS_POPUP | WS_VISIBLE, WS_EX_APPWINDOW, 320, 200, L"", 8, L"MS Shell Dlg"});
    RegisterDialogTemplate(frame::IDD_FRAME_WARNING, {WS_POPUP, 0, 320, 140, L"", 8, L"MS Shell Dlg"});
}

CShellwardDlg::CShellwardDlg(CWnd* parent) : CDialog(IDD_SHELLWARD_DIALOG, parent) {
    m_hIcon = LoadIconW(GetModuleInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CShellwardDlg::~CShellwardDlg() = default;

BOOL CShellwardDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // The frame's own XML documents below are read from the program folder.
    SetBaseFolder(GetProgramFolder());
    SetWindowText(FRAME_WINDOW_TITLE);
    LoadXmlFile(FormatText(L"%sFrameSkins.xml", GetBaseFolder().c_str()).c_str(), g_docFrameSkins);
    LoadXmlFile(FormatText(L"%sFrameButtons.xml", GetBaseFolder().c_str()).c_str(), g_docFrameButtons);
    ApplyFrameSkin();
    StartupMark("frame window and skin");

    // m_bDebug was just set by ApplyFrameSkin, so the skin must be applied first.
    if (m_bDebug) {
        // The named device's library from Shellward's own folder, whatever its plug state.
        m_devices.SelectDeviceByName(m_strDebugName);
        m_library.LoadSettingsLibrary(GetBaseFolder(), m_hWnd);
        LoadAndStartLibrary();
    } else {
        SwitchDevice(m_devices.ChooseStartDevice());
    }
    // Centred after ApplyFrameSkin has set the picture's size.
    CenterWindow(::GetDesktopWindow());
    return TRUE;
}

void CShellwardDlg::ApplyFrameSkin() {
    std::wstring skins = FormatText(L"%sskins\\", GetBaseFolder().c_str());
    std::wstring mask = GetXmlValue(g_docFrameSkins, L"BASE", L"BK_MASK");
    CBitmap image;
    SIZE size = {};
    LoadImageFile((skins + mask).c_str(), &image, &size);
    if (image.GetSafeHandle()) {
        // SetWindowRgn owns the region on success; on failure it is deleted here.
        if (HRGN region = BitmapToRegion(image)) {
            if (!SetWindowRgn(region, TRUE)) DeleteObject(region);
        }
        MoveWindow(0, 0, size.cx, size.cy, TRUE);
    }
    // A missing or non-numeric DEBUG value parses as 0, meaning no debug mode.
    m_bDebug = _wtoi(GetXmlValue(g_docFrameSkins, L"DEBUG", L"DEBUG").c_str()) != 0;
    m_strDebugName = GetXmlValue(g_docFrameSkins, L"DEBUG", L"DEBUG_NAME");
}

void CShellwardDlg::LoadAndStartLibrary() {
    // Without InitialPageInfo the page stays empty and neighbours are not sent either.
    if (!m_library.HasInitialPageInfo()) return;
    m_library.InitialPageInfo(m_hWnd);
    UpdatePrevNextDevice();
}

void CShellwardDlg::SwitchDevice(int index) {
    // -1 stands for no device to choose.
    if (index == -1) {
        frame::CWarningDlg warning(this, L"", L"", 0);
        warning.DoModal();
        // Posted, so the frame closes after OnInitDialog has returned.
        PostMessage(WM_CLOSE);
        return;
    }
    std::wstring key = m_devices.GetDeviceKeyName(index);
    m_devices.SelectDeviceByName(key);
    std::wstring path = m_devices.GetDevicePath(index);
    // The old page is torn down before the base folder, and with it the skinned buttons' folder,
    // moves to the new device.
    m_library.Release(m_hWnd);
    // The device path has no trailing backslash; this adds the one SettingsLibraryPath needs.
    SetBaseFolder(FormatText(L"%s\\", path.c_str()));
    // The debug device's library comes from the program folder instead.
    if (m_bDebug && key == m_strDebugName) SetBaseFolder(GetProgramFolder());
    m_library.LoadSettingsLibrary(GetBaseFolder(), m_hWnd);
    StartupMark("settings library loaded");
    LoadAndStartLibrary();
    StartupMark("page made");
}

void CShellwardDlg::UpdatePrevNextDevice() {
    if (!m_library.HasSetPreAndNextDev()) return;
    m_library.SetPreAndNextDev(m_devices.GetPrevPluggedDevice(-1), m_devices.GetNextPluggedDevice(-1));
}

BOOL CShellwardDlg::PreTranslateMessage(MSG* msg) {
    // The library sees every message first and may consume it.
    if (m_library.DllPreTranslateMessage(msg)) return TRUE;
    // The frame never ends by Esc or Enter.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CShellwardDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICE_STEP) {
        // A negative lParam steps back, any other forward.
        std::wstring key = lParam < 0 ? m_devices.GetPrevPluggedDevice(-1) : m_devices.GetNextPluggedDevice(-1);
        SwitchDevice(m_devices.FindDeviceIndex(key));
    } else if (message < WM_USER) {
        // The library's answer is ignored; default processing still runs below.
        m_library.ProcessParentDef(message, wParam, lParam);
    } else if (message == WM_DEVICE_PLUG_CHANGED) {
        m_devices.LoadDeviceList();
        UpdatePrevNextDevice();
        std::wstring current = m_devices.GetDeviceKeyName(m_devices.GetCurrentIndex());
        // The library gets the current device's plug state, 1 or 0, in place of the original
        // lParam.
        LPARAM plugged = CSwitchDevice::IsDevicePlugged(current) != 0 ? 1 : 0;
        int result = m_library.ProcessFunction(message, wParam, plugged, 0);
        // The frame closes only when the current device is unplugged and the library answers 1.
        if (plugged == 0 && result == 1) PostMessage(WM_CLOSE);
    } else if (message > WM_USER) {
        m_library.ProcessFunction(message, wParam, lParam, 0);
    }
    return CDialog::DefWindowProc(message, wParam, lParam);
}

LRESULT CShellwardDlg::OnPaint(WPARAM, LPARAM) {
    if (!IsIconic()) return Default();
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, (WPARAM)(HDC)dc);
    RECT client;
    GetClientRect(&client);
    // Centres the icon; the +1 rounds an odd difference up.
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    return 0;
}

LRESULT CShellwardDlg::OnQueryDragIcon(WPARAM, LPARAM) { return (LRESULT)m_hIcon; }

LRESULT CShellwardDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CShellwardDlg::OnLButtonDown(WPARAM, LPARAM lParam) {
    // A press anywhere on the frame drags it.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
    return Default();
}

LRESULT CShellwardDlg::OnDestroy(WPARAM, LPARAM) {
    LRESULT result = Default();
    // After default destruction, with m_hWnd, so leftover children are destroyed before the module
    // can be freed.
    m_library.Release(m_hWnd);
    return result;
}

LRESULT CShellwardDlg::OnClose(WPARAM, LPARAM) { return Default(); }
