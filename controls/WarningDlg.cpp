/*
 * Builds the skinned warning dialog. OnCreate loads the background and button pictures of a
 * two-button or one-button skin, creates the buttons, lays the message out and stores its text in
 * a hidden static child. LayOutTheMessage measures the message in 18-pixel Tahoma. If the message
 * needs more height than the skin's message rectangle, Grow stretches the background, the window
 * and the lower buttons by the difference. OnPaint draws the background, the title and the
 * laid-out lines into an off-screen bitmap and copies that to the screen, reading the m_layout and
 * m_messageRect that creation left.
 */
#include "WarningDlg.h"

#include "Dc.h"
#include "ImageHelpers.h"
#include "LibraryFolder.h"
#include "SkinFactory.h"
#include "StringFormat.h"

namespace {

const wchar_t LAYOUT_SECTION[] = L"WARN_DLG";
const wchar_t STRING_SECTION[] = L"WARN_STRING";

// Looks the key up under WARN_STRING in whatever language document the skinned-button host points
// at when called, so captions and messages follow that host.
std::wstring WarnText(const wchar_t* key) {
    return OptionalXmlValue(GetSkinButtonHost().pLanguageDoc, STRING_SECTION, key);
}

// An empty file name from the skin document leaves the bitmap without a handle, which is why
// m_background is checked with GetSafeHandle before use.
void LoadWarnImage(const std::wstring& section, const wchar_t* key, CBitmap& image) {
    std::wstring file = OptionalXmlValue(GetSkinButtonHost().pSkinDoc, section.c_str(), key);
    if (file.empty()) return;
    std::wstring path = std::wstring(g_szLibraryFolder) + L"Skins\\Warn\\" + file;
    LoadImageFile(path.c_str(), &image);
}

// Client pixels of the skin. The message rectangle is 436 wide and 32 tall, and only a layout
// needing more than that (with the clear row) makes the dialog grow.
const RECT kTitleRect = {130, 50, 380, 95};
const RECT kMessageRect = {150, 140, 586, 172};
const int kMessageFontHeight = 18, kMessageFontWeight = 500;
// A descender may reach a line's last row (Wine's own Tahoma does): the row
// below the last line stays clear, so the message's edge cuts no glyph.
const int kClearRowBelow = 1;
// A paragraph that would take more lines (a path deep in folders) is
// shortened in its middle; a sentence never takes as many.
const int kMostParagraphLines = 10;

// A positive height asks GDI for that cell height in pixels; width 0 lets GDI pick the matching
// width.
void CreateTahoma(CFont& font, int height, int weight) {
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Tahoma");
}

// The temporary font is selected back out before the CFont is destroyed, so the DC never keeps a
// deleted font.
void DrawInFont(CDC& dc, const std::wstring& text, int height, int weight, RECT rect, UINT format) {
    CFont font;
    CreateTahoma(font, height, weight);
    HGDIOBJ old = dc.SelectObject(&font);
    dc.DrawText(text.c_str(), &rect, format);
    dc.SelectObject(old);
}

// MONITOR_DEFAULTTONEAREST gives a window lying off every monitor the nearest one, so a height is
// always found.
int WorkAreaHeight(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork.bottom - monitor.rcWork.top;
}

}  // namespace

// An item-less popup; its size only matters until OnCreate resizes the window to the skin picture.
void RegisterEmptyPopupTemplate() {
    DialogTemplate popup;
    popup.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    popup.width = 317;
    popup.height = 183;
    popup.fontSize = 8;
    popup.fontFace = L"MS Shell Dlg";
    RegisterDialogTemplate(IDD_WARNING, popup);
}

BEGIN_MESSAGE_MAP(CWarningDlg, CDialog)
    ON_MESSAGE(WM_PAINT, &CWarningDlg::OnPaint)
    ON_MESSAGE(WM_CREATE, &CWarningDlg::OnCreate)
    ON_MESSAGE(WM_ERASEBKGND, &CWarningDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_DESTROY, &CWarningDlg::OnDestroy)
    ON_MESSAGE(WM_LBUTTONDOWN, &CWarningDlg::OnLButtonDown)
END_MESSAGE_MAP()

CWarningDlg::CWarningDlg(CWnd* parent, const wchar_t* textA, const wchar_t* textB, int type)
    : CDialog(IDD_WARNING, parent), m_type(type), m_messageKey(MessageKey(type)), m_textA(textA), m_textB(textB),
      m_messageRect(kMessageRect) {
    // Registered before DoModal looks IDD_WARNING up, so the dialog works whether or not the
    // library has registered it already.
    RegisterEmptyPopupTemplate();
}

CWarningDlg::~CWarningDlg() { DestroyWindow(); }

// Types 1 and 4, and every unlisted type such as 0 or 8, fall to SAVE_CHANGE.
const wchar_t* CWarningDlg::MessageKey(int type) {
    switch (type) {
    case 2: return L"DEL_MACRO";
    case 3: return L"DEL_SPECTRUM";
    case 5: return L"LAYER_RESET";
    case 6: return L"MAXWARN";
    case 7: return L"RECORD_OUTOFRANGE";
    default: return L"SAVE_CHANGE";
    }
}

LRESULT CWarningDlg::OnCreate(WPARAM, LPARAM) {
    // -1 from the base creation aborts the window, so nothing is loaded for a window that will not
    // exist.
    if (Default() == -1) return -1;
    // Types up to 5, 0 and negatives included, use section WARN_0 with YES, NO and close; above 5,
    // WARN_1 with OK and close. Type 7, for instance, gives WARN_1 and BUTTON_OK_3.
    const bool twoButtons = m_type <= 5;
    std::wstring section = FormatText(L"WARN_%d", twoButtons ? 0 : 1);
    CBitmap over, down;
    LoadWarnImage(section, L"MAIN_NORMAL", m_background);
    LoadWarnImage(section, L"MAIN_OVER", over);
    LoadWarnImage(section, L"MAIN_DOWN", down);
    // Sized before the buttons are placed and before LayOutTheMessage reads the window height to
    // compute its room.
    MoveToPictureSize(*this, m_background.GetSize());

    // Every button gets the same whole-dialog normal, over and down pictures; where each sits
    // comes from its key in WARN_DLG.
    tagSKIN_LAYOUT layout{&m_background, nullptr, &over, &down, &m_background, 0, nullptr, 0, 0};
    CreateSkinButton(layout, &m_firstButton, LAYOUT_SECTION, twoButtons ? L"BUTTON_OK" : L"BUTTON_OK_3", this, TRUE, 1,
                     0, -1);
    if (twoButtons) CreateSkinButton(layout, &m_secondButton, LAYOUT_SECTION, L"BUTTON_CANCEL", this, TRUE, 1, 0, -1);
    CreateSkinButton(layout, &m_closeButton, LAYOUT_SECTION, L"BUTTON_EXIT", this, TRUE, 1, 0, -1);

    // In the one-button case the second entry has no key and is skipped; IsWindow skips a button
    // that was not created.
    struct {
        CBitmapBtn* button;
        const wchar_t* key;
    } answers[] = {{&m_firstButton, twoButtons ? L"YES" : L"OK"}, {&m_secondButton, twoButtons ? L"NO" : nullptr}};
    for (auto& answer : answers) {
        if (!answer.key || !answer.button->IsWindow()) continue;
        answer.button->SetCaption(WarnText(answer.key).c_str(), 0, TRUE);
        // White caption text, normal and hover; Invalidate repaints the button with it.
        answer.button->m_crTextNormal = 0xFFFFFF;
        answer.button->m_crTextHover = 0xFFFFFF;
        answer.button->Invalidate();
    }
    // Runs after the buttons exist, since Grow moves those lying below the message rectangle.
    LayOutTheMessage();
    const std::wstring message = Message();
    // Created without WS_VISIBLE, so the static never paints; it only carries the same text the
    // layout measured, sized to m_messageRect after any growth.
    CreateWindowExW(0, L"Static", message.c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, m_messageRect.left,
                    m_messageRect.top, m_messageRect.right - m_messageRect.left,
                    m_messageRect.bottom - m_messageRect.top, m_hWnd, (HMENU)(INT_PTR)WARNING_TEXT_ID,
                    GetModuleHandleW(nullptr), nullptr);
    SetWindowText(L"W7TQX_Warning");
    return 0;
}

BOOL CWarningDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Set up at (0, 0): shown over the window that asks.
    CenterWindow();
    return TRUE;
}

// Text given to SetMessageText wins; an empty one falls back to the type's key.
std::wstring CWarningDlg::Message() const { return m_messageText.empty() ? WarnText(m_messageKey) : m_messageText; }

void CWarningDlg::LayOutTheMessage() {
    CFont font;
    CreateTahoma(font, kMessageFontHeight, kMessageFontWeight);
    CDC dc;
    dc.CreateCompatibleDC((HDC) nullptr);
    dc.SelectObject(&font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Line spacing includes external leading; LayOutMessage places each line by it.
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    // Measured with the same font OnPaint draws in, so the layout's widths match the painted
    // lines.
    const TextWidth widthOf = [&](const std::wstring& text) {
        return (int)dc.GetTextExtent(text.c_str(), (int)text.size()).cx;
    };
    // The dialog may grow as tall as the screen's work area: a longer
    // paragraph is shortened more.
    RECT own{};
    GetWindowRect(&own);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    const int fixedHeight = kMessageRect.bottom - kMessageRect.top;
    // The tallest message that fits: work-area height minus the window's height, plus the 32 rows
    // the rectangle already has. A 1040-row work area and a 400-row window give 1040 - 400 + 32 =
    // 672.
    const int room = WorkAreaHeight(owner ? owner : m_hWnd) - (own.bottom - own.top) + fixedHeight;
    // Each pass allows a long paragraph one line fewer until layout plus clear row fits. At 1 it
    // stops anyway, so the window may still exceed the work area.
    for (int most = kMostParagraphLines;; --most) {
        m_layout = LayOutMessage(Message(), kMessageRect.right - kMessageRect.left, lineHeight, widthOf, most);
        if (m_layout.height + kClearRowBelow <= room || most == 1) break;
    }
    // The dialog only grows. A 44-row layout gives 44 + 1 - 32 = 13 extra rows; 31 rows or fewer
    // keep the skin's size.
    if (m_layout.height + kClearRowBelow > fixedHeight) Grow(m_layout.height + kClearRowBelow - fixedHeight);
}

void CWarningDlg::Grow(int extra) {
    // Row 172 of the skin, the first below the message rectangle, is where the picture is split.
    const int split = kMessageRect.bottom;
    m_messageRect.bottom += extra;
    if (m_background.GetSafeHandle()) {
        // The skin is plain between the message and the buttons: its first
        // row there is drawn again as often as the message needs.
        const SIZE size = m_background.GetSize();
        CBitmap taller;
        // Rows above split are copied as they are, row split is stretched over extra rows, and the
        // rest moves down by extra. A 400-row skin with extra 13 becomes 413 rows, row 172
        // repeated over rows 172 to 184.
        taller.Create32BitBitmap(size.cx, size.cy + extra);
        {
            CDC source, target;
            source.CreateCompatibleDC((HDC) nullptr);
            target.CreateCompatibleDC((HDC) nullptr);
            source.SelectObject(&m_background);
            target.SelectObject(&taller);
            target.BitBlt(0, 0, size.cx, split, source, 0, 0);
            target.StretchBlt(0, split, size.cx, extra, source, 0, split, size.cx, 1, SRCCOPY);
            target.BitBlt(0, split + extra, size.cx, size.cy - split, source, 0, split);
        }
        // The inner block has closed both DCs, so the grown bitmap is selected into none when
        // m_background takes it.
        m_background.Attach(taller.Detach());
    }
    RECT own{};
    GetWindowRect(&own);
    MoveWindow(own.left, own.top, own.right - own.left, own.bottom - own.top + extra, TRUE);
    for (CBitmapBtn* button : {&m_firstButton, &m_secondButton, &m_closeButton}) {
        if (!button->IsWindow()) continue;
        CRect place;
        button->GetWindowRect(&place);
        ScreenToClient(&place);
        // Client coordinates: buttons starting at or below split move down by extra, those above
        // stay.
        if (place.top >= split)
            button->SetWindowPos(nullptr, place.left, place.top + extra, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CWarningDlg::OnPaint(WPARAM, LPARAM) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Drawn on a copy, so the background stays clean for the next paint.
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CDC source, memory;
    source.CreateCompatibleDC(&dc);
    memory.CreateCompatibleDC(&dc);
    memory.SelectObject(&buffer);
    if (m_background.GetSafeHandle()) {
        source.SelectObject(&m_background);
        memory.BitBlt(0, 0, client.Width(), client.Height(), source, 0, 0);
    }
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(0xFFFFFF);
    // Title in 40-pixel bold Tahoma, left and top aligned within kTitleRect.
    DrawInFont(memory, WarnText(L"WARNING"), 40, 700, kTitleRect, DT_LEFT | DT_TOP);
    CFont font;
    CreateTahoma(font, kMessageFontHeight, kMessageFontWeight);
    HGDIOBJ old = memory.SelectObject(&font);
    // Each line is drawn on its own at its layout offset, so line breaks come only from m_layout.
    for (const MessageLine& line : m_layout.lines) {
        RECT place = m_messageRect;
        place.top += line.top;
        memory.DrawText(line.text.c_str(), &place, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    memory.SelectObject(old);
    dc.BitBlt(0, 0, client.Width(), client.Height(), memory, 0, 0);
    return 0;
}

BOOL CWarningDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // By window alone: a right press answers like a click.
    HWND from = (HWND)lParam;
    // The base handler still runs after EndDialog; the title area has no button, so only these
    // three answer.
    if (from && from == m_firstButton.m_hWnd) EndDialog(IDOK);
    else if (from && (from == m_secondButton.m_hWnd || from == m_closeButton.m_hWnd)) EndDialog(IDCANCEL);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg) {
    // Enter ends with IDOK before the dialog's own key handling, whichever control has focus.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CWarningDlg::OnLButtonDown(WPARAM, LPARAM lParam) {
    // Dragged by any point that is not a button.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
    return Default();
}
