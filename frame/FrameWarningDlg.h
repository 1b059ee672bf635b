// The frame's own warning dialog: a skinned modal box whose text is part of
// its picture, shown when no device can be chosen. IDOK from the first button
// or Enter, IDCANCEL from the second button or Esc. In a namespace of its own
// because the settings pages' warning dialog of the control kit, which this
// program also links, has the same name.
#pragma once
#include "BitmapBtn.h"
#include "Dialog.h"
#include "GdiObjects.h"

namespace frame {

const UINT IDD_FRAME_WARNING = 134;

class CWarningDlg : public CDialog {
public:
    // The texts are kept and never shown; the type chooses the buttons and the picture.
    CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DECLARE_MESSAGE_MAP()
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);

private:
    int m_nType;
    CString m_strTextA;
    CString m_strTextB;
    CBitmap m_bmpNormal;
    CBitmap m_bmpOver;
    CBitmap m_bmpDown;
    CBitmapBtn m_btnFirst;   // IDOK
    CBitmapBtn m_btnSecond;  // IDCANCEL; not every type has one
    CBitmapBtn m_btnTitle;   // does nothing
};

}  // namespace frame
