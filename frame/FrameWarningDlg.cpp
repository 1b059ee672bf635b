/*
 * Shows the frame's skinned warning box. OnCreate reads picture set WARN_<type> from
 * FrameSkins.xml under the base folder's FrameSkins\Warn\, sizes the window to the normal picture
 * and creates the buttons from section WARN_DLG of FrameButtons.xml. OnPaint only copies the
 * normal picture. Every path is built from GetBaseFolder at creation, so the base folder must be
 * set before.
 */
#include "FrameWarningDlg.h"

#include "Dc.h"
#include "FrameGlobals.h"
#include "ImageHelpers.h"
#include "SkinFactory.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace frame {

namespace {

// The layout keys of the answer buttons in section "WARN_DLG" of FrameButtons.xml.
void ButtonKeys(int type, const wchar_t*& first, const wchar_t*& second) {
    // Types 1 to 4 and 9 share one pair and 5 has its own; every other type, 0 included, gets only
    // BUTTON_OK_3 and no second button.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
        first = L"BUTTON_OK";
        second = L"BUTTON_CANCEL";
        break;
    case 5:
        first = L"BUTTON_OK_2";
        second = L"BUTTON_CANCEL_2";
        break;
    default:
        first = L"BUTTON_OK_3";
        second = nullptr;
        break;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
    ON_MESSAGE(WM_CREATE, &CWarningDlg::OnCreate)
    ON_MESSAGE(WM_PAINT, &CWarningDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CWarningDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CWarningDlg::OnLButtonDown)
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type)
    : CDialog(IDD_FRAME_WARNING, parent), m_nType(type), m_strTextA(textA), m_strTextB(textB) {}

LRESULT CWarningDlg::OnCreate(WPARAM, LPARAM) {
    // Kept so the base creation's result is returned unchanged.
    LRESULT result = Default();
    if (result == -1) return -1;
    // Each type has its own picture set, type 0 included.
    std::wstring section = FormatText(L"WARN_%d", m_nType);
    std::wstring folder = FormatText(L"%sFrameSkins\\Warn\\", GetBaseFolder().c_str());
    SIZE size = {};
    // Only the normal picture reports its size, and that size alone sets the window's.
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_NORMAL")).c_str(), &m_bmpNormal,
                  &size);
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_OVER")).c_str(), &m_bmpOver);
    LoadImageFile((folder + GetXmlValue(g_docFrameSkins, section.c_str(), L"MAIN_DOWN")).c_str(), &m_bmpDown);
    // Without a normal picture the window keeps the template's size.
    if (m_bmpNormal.GetSafeHandle()) MoveWindow(0, 0, size.cx, size.cy, TRUE);

    // The frame's button document is passed explicitly here, so the buttons' layout comes from
    // FrameButtons.xml.
    tagSKIN_LAYOUT layout = {&m_bmpNormal, nullptr, &m_bmpOver, &m_bmpDown, &m_bmpNormal, 0, &g_docFrameButtons, 0, 0};
    const wchar_t* first = nullptr;
    const wchar_t* second = nullptr;
    ButtonKeys(m_nType, first, second);
    CreateSkinButton(layout, &m_btnFirst, L"WARN_DLG", first, this, TRUE, 1, 0, -1);
    // With no second key m_btnSecond has no window; OnCommand's from test keeps its null handle
    // from matching.
    if (second) CreateSkinButton(layout, &m_btnSecond, L"WARN_DLG", second, this, TRUE, 1, 0, -1);
    // The title button has no answer in OnCommand.
    CreateSkinButton(layout, &m_btnTitle, L"WARN_DLG", L"TEXT_TITLE", this, TRUE, 1, 0, -1);
    SetWindowText(L"R55XWaning");
    return result;
}

BOOL CWarningDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Set up at (0, 0): shown over the frame.
    CenterWindow();
    return TRUE;
}

LRESULT CWarningDlg::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    // With no picture nothing is drawn, and since erasing is suppressed the client stays
    // unpainted.
    if (!m_bmpNormal.GetSafeHandle()) return 0;
    RECT client;
    GetClientRect(&client);
    HDC memory = CreateCompatibleDC(dc);
    // The old bitmap goes back into the DC before DeleteDC, so m_bmpNormal is never deleted with
    // it.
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
    // Every skinned button has id 0: the window handle tells them apart.
    HWND from = (HWND)lParam;
    if (from && from == m_btnFirst.m_hWnd) EndDialog(IDOK);
    else if (from && from == m_btnSecond.m_hWnd) EndDialog(IDCANCEL);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);  // Esc cancels
}

}  // namespace frame
