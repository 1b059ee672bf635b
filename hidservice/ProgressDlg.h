// The loading bar: Linkward's only visible window, a shaped topmost popup
// drawn from skins\updatebar_*.* beside the program, shown during uploads.
#pragma once
#include <windows.h>

#include "DMarker.h"
#include "Dialog.h"
#include "GdiObjects.h"
#include "CString.h"

class CProgressDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    enum { IDD = 129 };
    CProgressDlg();
    ~CProgressDlg() override;

    // Modeless from its empty template; the window takes its background's size.
    BOOL CreateBar(CWnd* parent);
    // Moves the bar's fill (0..100) and paints it at once.
    void SetPosition(int position);
    // Paints the whole popup now; the upload that follows keeps the thread busy.
    void PaintNow();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CDMarker& Marker() { return m_marker; }

private:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

    CBitmap m_bmpMask;
    CBitmap m_bmpBackground;
    int m_nWidth = 0;
    int m_nHeight = 0;
    HRGN m_hRegion = nullptr;
    CString m_strCaption;
    CDMarker m_marker;
};
