// The frame: a skinned, shaped popup titled "Orvek RT-P52 Keyboard" that hosts
// the current device's settings library and routes its messages to it.
#pragma once
#include "Dialog.h"
#include "SettingsLibrary.h"
#include "SwitchDevice.h"

const UINT IDD_SHELLWARD_DIALOG = 102;
const UINT IDR_MAINFRAME = 133;

// The empty templates of the frame and of its warning dialog.
void RegisterFrameTemplates();

class CShellwardDlg : public CDialog {
public:
    // Reads the device list.
    explicit CShellwardDlg(CWnd* parent = nullptr);
    // The device list's destruction records ExitDeviceName.
    ~CShellwardDlg() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    // Moves the frame to another device's library; -1 warns that there is no
    // device to choose and closes the frame.
    void SwitchDevice(int index);
    // Hands the nearest plugged devices before and after the current one to the library.
    void UpdatePrevNextDevice();

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);

private:
    // Shape, size and debug settings from FrameSkins.xml.
    void ApplyFrameSkin();
    void LoadAndStartLibrary();

    CSettingsLibrary m_library;
    CSwitchDevice m_devices;
    BOOL m_bDebug = FALSE;
    std::wstring m_strDebugName;
    HICON m_hIcon = nullptr;
};
