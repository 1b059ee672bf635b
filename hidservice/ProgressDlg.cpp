/*
 * Builds the loading bar as a modeless dialog from a registered empty popup template. At WM_CREATE
 * it loads the background, fill and mask images and the caption, then shapes the window from the
 * mask. The upload that shows the bar holds the UI thread, so SetPosition and PaintNow hand out
 * pending paint messages themselves rather than waiting for the message loop.
 */
#include "ProgressDlg.h"

#include "Dc.h"
#include "HidPaths.h"
#include "ImageHelpers.h"
#include "PaintingWait.h"
#include "SkinLookup.h"
#include "StringFormat.h"
#include "XmlDoc.h"

namespace {

void RegisterBarTemplate() {
    // The template is registered on the first CreateBar only.
    static bool registered = false;
    if (registered) return;
    DialogTemplate empty;
    empty.style = WS_POPUP;
    RegisterDialogTemplate(CProgressDlg::IDD, empty);
    registered = true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
    ON_MESSAGE(WM_CREATE, &CProgressDlg::OnCreate)
    ON_MESSAGE(WM_ERASEBKGND, &CProgressDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_PAINT, &CProgressDlg::OnPaint)
    ON_MESSAGE(WM_DESTROY, &CProgressDlg::OnDestroy)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CDialog(IDD, nullptr) {}

CProgressDlg::~CProgressDlg() {
    if (m_hWnd) DestroyWindow();
}

BOOL CProgressDlg::CreateBar(CWnd* parent) {
    RegisterBarTemplate();
    return Create(IDD, parent);
}

LRESULT CProgressDlg::OnCreate(WPARAM, LPARAM) {
    // Default runs the dialog's own creation first, and its failure fails the create.
    if (Default() == -1) return -1;
    const std::wstring folder = ProgramFolder();
    SIZE size = {0, 0};
    LoadImageFile((folder + L"skins\\updatebar_Mask.bmp").c_str(), &m_bmpMask);
    LoadImageFile((folder + L"skins\\updatebar_n.jpg").c_str(), &m_bmpBackground, &size);
    // The window's size is the background image's size, as LoadImageFile reports it.
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    CBitmap filled;
    LoadImageFile((folder + L"skins\\updatebar_o.jpg").c_str(), &filled);

    CXmlDoc strings;
    LoadXmlFile(FormatText(L"%sStrings.xml", folder.c_str()).c_str(), strings);
    m_strCaption = GetXmlValue(strings, L"NOOKBAR", L"LOADING").c_str();

    RECT bar = {0, 0, m_nWidth, m_nHeight};
    m_marker.Create(bar, m_strCaption, this, 0);
    m_marker.SetBitmaps(m_bmpBackground, filled, 0, 0, m_nWidth, m_nHeight);
    MoveWindow(0, 0, m_nWidth, m_nHeight, FALSE);

    if (!m_bmpMask.IsNull()) {
        m_hRegion = BitmapToRegion((HBITMAP)m_bmpMask.GetSafeHandle());
        // SetWindowRgn hands the region to the system when it succeeds, so the region is deleted
        // here only on failure, and the member is cleared either way.
        if (m_hRegion && !SetWindowRgn(m_hRegion, TRUE)) DeleteObject(m_hRegion);
        m_hRegion = nullptr;  // the window owns it now
    }
    SetWindowText(L"NESK_PROCESSBAR");
    return 0;
}

BOOL CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_marker.SetRange(0, 100);
    return TRUE;
}

BOOL CProgressDlg::PreTranslateMessage(MSG* msg) {
    // The bar cannot be closed from the keyboard.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CProgressDlg::SetPosition(int position) {
    m_marker.SetPos(position);
    // The upload keeps the message loop from running.
    PaintPending(m_hWnd);
}

void CProgressDlg::PaintNow() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PaintPending(m_hWnd);
}

// Nothing is erased, because OnPaint covers the client area with the background bitmap.
LRESULT CProgressDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CProgressDlg::OnPaint(WPARAM, LPARAM) {
    // The paint DC is taken even without a background: that validates the update region, so
    // WM_PAINT does not keep coming back.
    CPaintDC paint(this);
    if (m_bmpBackground.IsNull()) return 0;
    CDC memory;
    memory.CreateCompatibleDC(paint);
    memory.SelectObject(m_bmpBackground.GetSafeHandle());
    paint.BitBlt(0, 0, m_nWidth, m_nHeight, memory, 0, 0, SRCCOPY);
    memory.RestoreSelections();
    return 0;
}

LRESULT CProgressDlg::OnDestroy(WPARAM, LPARAM) {
    LRESULT result = Default();
    m_bmpMask.DeleteObject();
    m_bmpBackground.DeleteObject();
    return result;
}
