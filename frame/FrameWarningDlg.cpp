#include "FrameWarningDlg.h"

#include "Dc.h"
#include "FrameGlobals.h"
#include "ImageHelpers.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace frame {

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
    ON_MESSAGE(WM_CREATE, &CWarningDlg::OnCreate)
    ON_MESSAGE(WM_PAINT, &CWarningDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CWarningDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CWarningDlg::OnLButtonDown)
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type)
    : CDialog(IDD_FRAME_WARNING, parent), m_nType(type), m_strTextA(textA), m_strTextB(textB) {}

LRESULT CWarningDlg::OnCreate(WPARAM, LPARAM) {
    LRESULT result = Default();
    if (result == -1) return -1;
    // Each type has its own picture set, type 0 included.
    std::wstring section = FormatText(L"WARN_%d", m_nType);
    std::wstring folder = FormatText(L"%sFrameSkins\\Warn\\", GetBaseFolder().c_str());
    SIZE size = {};
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_NORMAL")).c_str(),
                  &m_bmpNormal, &size);
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_OVER")).c_str(), &m_bmpOver);
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_DOWN")).c_str(), &m_bmpDown);
    if (m_bmpNormal.GetSafeHandle()) MoveWindow(0, 0, size.cx, size.cy, TRUE);
    SetWindowText(L"R55XWaning");
    return result;
}

LRESULT CWarningDlg::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    if (!m_bmpNormal.GetSafeHandle()) return 0;
    RECT client;
    GetClientRect(&client);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_bmpNormal);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return 0;
}

LRESULT CWarningDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CWarningDlg::OnLButtonDown(WPARAM, LPARAM lParam) {
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
    return Default();
}

BOOL CWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);   // Esc cancels
}

}  // namespace frame
