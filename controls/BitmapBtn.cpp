/*
 * Implements a skinned, owner-drawn push button. Images for four looks are cut from larger skin
 * bitmaps, either at once by SetStateImages or later from kept pictures through SetStatePictures
 * and EnsureLook; they can then be copied into a second set that ColorizeButtonBitmaps tints.
 * WM_PAINT builds a DRAWITEMSTRUCT itself and calls DrawItem, which picks a look from the button
 * state and the hover and toggle flags, then blits the image with the caption composed on top
 * off-screen. Hover is followed by capturing the mouse on the first move and releasing it once the
 * cursor lies over another window. Presses, toggles, repeats, right clicks, moves and drops are
 * reported to the parent as posted or sent messages, and the host settings must be set before any
 * button is constructed because the constructor reads them.
 */
#include "BitmapBtn.h"

#include <cwchar>
#include <map>
#include <string>
#include <tuple>

#include "Dc.h"
#include "ImageHelpers.h"
#include "Messages.h"
#include "SkinFactory.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace {

// Zero-initialised, so until SetSkinButtonHost runs there are no documents and reduced mode is
// off.
tagSKIN_BUTTON_HOST g_buttonHost = {};

// Caption fonts of every button, one per face, height and weight: making a
// font on each paint cost more than the paint. Kept until the module unloads.
class CCaptionFonts {
public:
    // Fonts are deleted only here, at static destruction, so handles returned by Get stay valid
    // until then and callers must never delete them.
    ~CCaptionFonts() {
        for (auto& made : m_fonts) ::DeleteObject(made.second);
    }
    // Two buttons with face "Arial", height 14 and weight 500 share one HFONT. A failed
    // CreateFontW is not cached, so it returns null now and is retried on the next call.
    HFONT Get(const std::wstring& face, int height, int weight) {
        auto key = std::make_tuple(face, height, weight);
        auto found = m_fonts.find(key);
        if (found != m_fonts.end()) return found->second;
        HFONT font = ::CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face.c_str());
        if (font) m_fonts.emplace(key, font);
        return font;
    }

private:
    // A std::map is used because the tuple key has an ordering but no standard hash.
    std::map<std::tuple<std::wstring, int, int>, HFONT> m_fonts;
};

// A function-local static: the cache is built on the first caption draw and destroyed at module
// exit.
CCaptionFonts& CaptionFonts() {
    static CCaptionFonts fonts;
    return fonts;
}

}  // namespace

// The struct is copied, but the pointers inside it are kept as given, so the documents and the
// folder text must outlive every button.
void SetSkinButtonHost(const tagSKIN_BUTTON_HOST& host) { g_buttonHost = host; }
const tagSKIN_BUTTON_HOST& GetSkinButtonHost() { return g_buttonHost; }

// A double-click goes to the press handler, key messages are swallowed, and the OLE messages carry
// a COleDropInfo pointer in wParam.
BEGIN_MESSAGE_MAP(CBitmapBtn, CButton)
    ON_MESSAGE(WM_KILLFOCUS, &CBitmapBtn::OnKillFocus)
    ON_MESSAGE(WM_MOUSEMOVE, &CBitmapBtn::OnMouseMove)
    ON_MESSAGE(WM_CAPTURECHANGED, &CBitmapBtn::OnCaptureChanged)
    ON_MESSAGE(WM_ERASEBKGND, &CBitmapBtn::OnEraseBkgnd)
    ON_MESSAGE(WM_NCPAINT, &CBitmapBtn::OnNcPaint)
    ON_MESSAGE(WM_PAINT, &CBitmapBtn::OnPaint)
    ON_MESSAGE(WM_LBUTTONDOWN, &CBitmapBtn::OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONDBLCLK, &CBitmapBtn::OnLButtonDown)
    ON_MESSAGE(WM_LBUTTONUP, &CBitmapBtn::OnLButtonUp)
    ON_MESSAGE(WM_RBUTTONDOWN, &CBitmapBtn::OnRButtonDown)
    ON_MESSAGE(WM_KEYDOWN, &CBitmapBtn::OnKeyIgnored)
    ON_MESSAGE(WM_KEYUP, &CBitmapBtn::OnKeyIgnored)
    ON_MESSAGE(WM_TIMER, &CBitmapBtn::OnTimer)
    ON_MESSAGE(WM_CREATE, &CBitmapBtn::OnCreate)
    ON_MESSAGE(WM_OLE_DRAGOVER, &CBitmapBtn::OnOleDragOverMessage)
    ON_MESSAGE(WM_OLE_DRAGLEAVE, &CBitmapBtn::OnOleDragLeaveMessage)
    ON_MESSAGE(WM_OLE_DROPEX, &CBitmapBtn::OnOleDropExMessage)
    ON_MESSAGE(WM_OLE_DROP, &CBitmapBtn::OnOleDropMessage)
END_MESSAGE_MAP()

CBitmapBtn::CBitmapBtn() : m_bReduced(GetSkinButtonHost().bReducedButton != FALSE) {
    // The frame's button leaves the face to the font mapper.
    m_strFontFace = m_bReduced ? L"" : L"Arial";
}

// The drop target is revoked before the window goes, so no drop callback reaches an object that is
// being torn down.
CBitmapBtn::~CBitmapBtn() {
    m_dropTarget.Revoke();
    DestroyWindow();
}

// The owner-draw bit hands all drawing to DrawItem, and removing the tab stop keeps keyboard
// navigation off the button.
void CBitmapBtn::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // A window still being made is not shown yet: redrawing it would only cost time.
    SetButtonStyle((GetButtonStyle() & 0xFFFF) | BS_OWNERDRAW, IsWindowVisible());
    ModifyStyle(WS_TABSTOP, 0);
    // Our own context for every paint: the memory copies need the whole client area.
    ULONG_PTR classStyle = GetClassLongPtrW(m_hWnd, GCL_STYLE);
    if (classStyle & CS_PARENTDC) SetClassLongPtrW(m_hWnd, GCL_STYLE, classStyle & ~(ULONG_PTR)CS_PARENTDC);
}

LRESULT CBitmapBtn::OnCreate(WPARAM, LPARAM) {
    // The standard creation runs first; a result of -1 means it failed and the reading of the
    // language settings is skipped.
    LRESULT result = Default();
    if (result == -1) return -1;
    const tagSKIN_BUTTON_HOST& host = GetSkinButtonHost();
    if (!host.pLanguageDoc) return result;
    CXmlDoc& language = *host.pLanguageDoc;
    // The first button created loads the shared document; later buttons find text in it and reuse
    // it.
    if (language.Text().empty()) {
        // The name is appended directly, so a folder of L"lang\\" gives L"lang\\strings.xml"; a
        // folder without a trailing backslash would merge into the file name.
        std::wstring path = std::wstring(host.pszLanguageFolder ? host.pszLanguageFolder : L"") + L"strings.xml";
        LoadXmlFile(path.c_str(), language);
    }
    std::wstring face = GetXmlValue(language, L"GLOBAL", L"FONT");
    if (!face.empty()) m_strFontFace = face;
    std::wstring size = GetXmlValue(language, L"GLOBAL", L"SIZE");
    // Base-10 wcstol: "12" gives 12, "12px" gives 12, and text with no leading digits gives 0.
    if (!size.empty()) m_nFontHeight = (int)wcstol(size.c_str(), nullptr, 10);
    return result;
}

void CBitmapBtn::SetStateImages(CBitmap* normal, CBitmap* over, CBitmap* down, CBitmap* disabled, int left, int top,
                                int right, int bottom) {
    CBitmap* sources[LOOK_COUNT] = {normal, over, down, disabled};
    // A window's context costs more than a cut: none is taken when nothing is cut.
    std::unique_ptr<CClientDC> dc;
    for (int look = 0; look < LOOK_COUNT; ++look) {
        if (!sources[look]) continue;
        // Drops any pending picture for this look so that a later EnsureLook cannot overwrite the
        // image cut here.
        m_pendingLooks[look].reset();
        if (!dc) dc.reset(new CClientDC(this));
        CopyBitmapRect(&m_bmpFirst[look], *dc, sources[look], left, top, right, bottom);
        // The tinted set is copied from the first when first needed; one made already follows the new cut.
        if (m_bmpSecond[look].GetSafeHandle())
            CopyBitmapRect(&m_bmpSecond[look], *dc, sources[look], left, top, right, bottom);
    }
    // The images fill the whole window, so the border is removed along with the tab stop.
    ModifyStyle(WS_BORDER | WS_TABSTOP, 0);
}

// Only non-null pictures replace pending ones, but the single cut rectangle is always replaced, so
// looks still pending from an earlier call will be cut with this new rectangle.
void CBitmapBtn::SetStatePictures(const SkinPictureRef pictures[LOOK_COUNT], const RECT& cut) {
    m_rcPendingCut = cut;
    for (int look = 0; look < LOOK_COUNT; ++look)
        if (pictures[look]) m_pendingLooks[look] = pictures[look];
}

// Out-of-range looks and looks already cut return at once. Moving the reference out of the slot
// makes each look cut only once, and it may release the picture if this was its last holder.
void CBitmapBtn::EnsureLook(int look) {
    if (look < 0 || look >= LOOK_COUNT || !m_pendingLooks[look]) return;
    SkinPictureRef picture = std::move(m_pendingLooks[look]);
    CBitmap* source = picture->Bitmap();
    const RECT& r = m_rcPendingCut;
    CopyBitmapRect(&m_bmpFirst[look], nullptr, source, r.left, r.top, r.right, r.bottom);
    if (m_bmpSecond[look].GetSafeHandle())
        CopyBitmapRect(&m_bmpSecond[look], nullptr, source, r.left, r.top, r.right, r.bottom);
}

void CBitmapBtn::SetCaption(const wchar_t* text, int margin, BOOL marginFromLeft) {
    CString newText(text);
    // Only the text and the margin are compared: the same text and margin with a different side
    // flag returns early and leaves the flag unchanged.
    if (newText.Str() == m_strCaption.Str() && margin == m_nTextMargin) return;
    m_strCaption = newText;
    m_nTextMargin = margin;
    m_bMarginFromLeft = marginFromLeft ? 1 : 0;
    Invalidate();
}

void CBitmapBtn::EnsureToolTip() {
    // A failed Create leaves m_hWnd null, so the next mouse message tries again.
    if (m_toolTip.m_hWnd) return;
    if (!m_toolTip.Create(this)) return;
    if (m_bHasTipText) {
        RECT client;
        GetClientRect(&client);
        // Tool 1 covers the client rectangle as it is at this moment; later resizing does not move
        // it.
        m_toolTip.AddTool(this, m_strTipText, &client, 1);
    }
    m_toolTip.Activate(m_bTipActive);
}

// The text is stored even before the tooltip window exists, so EnsureToolTip can add it later.
// This call also sets activation on again, overriding an earlier ActivateTooltip(FALSE).
void CBitmapBtn::SetTooltipText(const wchar_t* text) {
    if (!text) return;
    m_strTipText = text;
    m_bHasTipText = TRUE;
    m_bTipActive = TRUE;
    // A top-level window per button is costly: most are never pointed at.
    if (!m_toolTip.m_hWnd) return;
    // The tool is missing only when the window was made before any text was set.
    if (m_toolTip.GetToolCount() == 0) {
        RECT client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    m_toolTip.UpdateTipText(text, this, 1);
    m_toolTip.Activate(TRUE);
}

void CBitmapBtn::ActivateTooltip(BOOL active) {
    // The state is kept for a tooltip window that is created later.
    m_bTipActive = active;
    if (m_toolTip.m_hWnd) m_toolTip.Activate(active);
}

BOOL CBitmapBtn::PreTranslateMessage(MSG* msg) {
    // Any message in the mouse range, the wheel included, creates the tooltip; relaying is needed
    // for it to see the pointer over the button.
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) EnsureToolTip();
    if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

void CBitmapBtn::SetChecked(BOOL checked) {
    if (m_bChecked == checked) return;
    m_bChecked = checked;
    // The erase flag has no effect here because OnEraseBkgnd returns 0.
    Invalidate(TRUE);
}

void CBitmapBtn::SetRegionFromImage(const wchar_t* path) {
    LoadImageFile(path, &m_bmpShape);
    HRGN region = BitmapToRegion(m_bmpShape);
    // A null region and a rejected SetWindowRgn both end in the message box. On success the system
    // owns the region, so it is deleted only on failure.
    if (region && SetWindowRgn(region, TRUE)) {
        Invalidate(FALSE);  // the window owns the region now
        return;
    }
    if (region) ::DeleteObject(region);
    MessageBox(L"error", nullptr, MB_OK);
}

void CBitmapBtn::SetSwatch(COLORREF colour, int left, int top, int right, int bottom) {
    // DrawItem paints the swatch only when the caption is empty and the button is not reduced.
    m_crSwatch = colour;
    m_rcSwatch = RECT{left, top, right, bottom};
    m_bSwatch = TRUE;
    Invalidate();
}

// Only 32-bit images are tinted; others are left as they were. Byte 0 of each pixel, blue in GDI's
// BGRA order, is taken as intensity h and the colour is scaled by it with h as alpha. For red=255,
// green=0, blue=0 and h=128, the pixel becomes B 0, G 0, R 128, A 128. Pixels with h 0 keep the
// bytes read.
void CBitmapBtn::Tint(int from, int toA, int toB, BYTE red, BYTE green, BYTE blue, std::vector<BYTE>& bits) {
    BITMAP info{};
    if (!m_bmpFirst[from].GetSafeHandle() || !m_bmpFirst[from].GetBitmap(&info) || info.bmBitsPixel != 32) return;
    LONG count = m_bmpFirst[from].GetBitmapBits((DWORD)bits.size(), bits.data());
    // Testing at+3 < count stops before a trailing partial pixel.
    for (LONG at = 0; at + 3 < count; at += 4) {
        BYTE* pixel = &bits[at];
        BYTE h = pixel[0];
        if (h == 0) continue;
        pixel[0] = (BYTE)(blue * h / 255);
        pixel[1] = (BYTE)(green * h / 255);
        pixel[2] = (BYTE)(red * h / 255);
        pixel[3] = h;
    }
    // A zero or failed read writes nothing. Only second-set images that already exist are
    // overwritten.
    if (count <= 0) return;
    for (int to : {toA, toB}) {
        if (m_bmpSecond[to].GetSafeHandle()) m_bmpSecond[to].SetBitmapBits((DWORD)count, bits.data());
    }
}

// Pending pictures are cut first so the copies see real images. A second image that already exists
// is not copied again, so a tint is kept.
void CBitmapBtn::EnsureSecondSet() {
    for (int look = 0; look < LOOK_COUNT; ++look) {
        EnsureLook(look);
        BITMAP info{};
        if (m_bmpSecond[look].GetSafeHandle() || !m_bmpFirst[look].GetSafeHandle() ||
            !m_bmpFirst[look].GetBitmap(&info))
            continue;
        CopyBitmapRect(&m_bmpSecond[look], nullptr, &m_bmpFirst[look], 0, 0, info.bmWidth, info.bmHeight);
    }
}

void CBitmapBtn::ColorizeButtonBitmaps(BYTE red, BYTE green, BYTE blue) {
    // Normal is tinted into normal and disabled, and over into over and down, so the second set's
    // disabled and down looks follow the normal and over images. Invalidate runs even when there
    // is no normal image to tint.
    if (m_bReduced) return;  // the frame's button has no second set
    EnsureSecondSet();
    BITMAP info{};
    if (m_bmpFirst[LOOK_NORMAL].GetSafeHandle() && m_bmpFirst[LOOK_NORMAL].GetBitmap(&info)) {
        // One buffer for both images: every image of a button has one size.
        std::vector<BYTE> bits((size_t)info.bmWidthBytes * info.bmHeight);
        Tint(LOOK_NORMAL, LOOK_NORMAL, LOOK_DISABLED, red, green, blue, bits);
        Tint(LOOK_OVER, LOOK_OVER, LOOK_DOWN, red, green, blue, bits);
    }
    Invalidate();
}

// Drawing ------------------------------------------------------------------

void CBitmapBtn::ChooseLook(const DRAWITEMSTRUCT* item, bool pushOnly, int& look, COLORREF& textColour) const {
    // For a toggle, checked and pressed gives the down look in the hover colour. A checked push
    // button shows the down look in the normal colour even when disabled. Hover is tested before
    // disabled, so a hovered disabled push button shows the over look.
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    bool disabled = (item->itemState & ODS_DISABLED) != 0;
    if (m_bToggle && !pushOnly) {
        // Hover and press never change a toggle button's look.
        if (disabled) look = LOOK_DISABLED, textColour = m_crTextDisabled;
        else if (m_bChecked) look = LOOK_DOWN, textColour = m_crTextHover;
        else look = LOOK_NORMAL, textColour = m_crTextNormal;
        return;
    }
    if (m_bChecked) look = LOOK_DOWN, textColour = m_crTextNormal;
    else if (pressed) look = LOOK_DOWN, textColour = m_crTextHover;
    else if (m_nHovered) look = LOOK_OVER, textColour = m_crTextHover;
    else if (disabled) look = LOOK_DISABLED, textColour = m_crTextDisabled;
    else look = LOOK_NORMAL, textColour = m_crTextNormal;
}

// An empty face, the reduced default, leaves the choice of typeface to the font mapper.
HFONT CBitmapBtn::CaptionFont() const { return CaptionFonts().Get(m_strFontFace.Str(), m_nFontHeight, m_nFontWeight); }

// DrawText honours DT_VCENTER only with DT_SINGLELINE, so word-break captions sit at the top.
// Alignment 16 on a reduced button, where wordBreak is false, falls through to right-aligned
// single-line text.
UINT CBitmapBtn::CaptionFormat(int align, bool wordBreak) {
    const UINT oneLine = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    if (align == BTN_ALIGN_CENTER) return DT_CENTER | oneLine;
    if (align == BTN_ALIGN_LEFT) return DT_LEFT | oneLine;
    if (align == BTN_ALIGN_WORDBREAK && wordBreak) return DT_WORDBREAK | DT_VCENTER | DT_END_ELLIPSIS;
    return DT_RIGHT | oneLine;
}

RECT CBitmapBtn::MarginRect(const RECT& client, const RECT& base) const {
    RECT text = base;
    if (m_bMarginFromLeft) text.left = client.left + m_nTextMargin;
    else text.right = client.right - m_nTextMargin;
    return text;
}

void CBitmapBtn::CopyLook(CDC& target, CBitmap* image, HDC fallback, const RECT& client) const {
    // Copies from 0,0 at client size, so a larger image is clipped to its top-left part.
    int width = client.right - client.left, height = client.bottom - client.top;
    if (image && image->GetSafeHandle()) {
        CDC source;
        source.CreateCompatibleDC(target.m_hDC);
        source.SelectObject(image);
        target.BitBlt(0, 0, width, height, source, 0, 0);
    } else if (fallback) {
        // A look without an image shows what the window showed before.
        target.BitBlt(0, 0, width, height, fallback, 0, 0);
    }
}

void CBitmapBtn::DrawCaption(CDC& target, COLORREF colour, RECT text, UINT format) const {
    HFONT font = CaptionFont();
    // Restoring the saved state also deselects the cached font, which must survive beyond this
    // context.
    int saved = target.SaveDC();
    target.SetBkMode(TRANSPARENT);
    target.SetTextColor(colour);
    if (font) ::SelectObject(target, font);
    target.DrawText(m_strCaption, &text, format);
    target.RestoreDC(saved);
}

void CBitmapBtn::DrawItem(DRAWITEMSTRUCT* item) {
    RECT client;
    GetClientRect(&client);
    int width = client.right, height = client.bottom;
    int look;
    COLORREF colour;
    ChooseLook(item, false, look, colour);
    EnsureLook(look);
    // A reduced button always draws from the first set.
    const bool second = m_bUseSecondSet && !m_bReduced;
    if (second) EnsureSecondSet();
    CBitmap& image = (second ? m_bmpSecond : m_bmpFirst)[look];

    CDC itemDC;
    itemDC.AttachBorrowed(item->hDC);
    itemDC.SetTextColor(colour);

    if (m_strCaption.IsEmpty()) {
        // With no caption and no image, the DC is left untouched and the earlier pixels stay on
        // screen.
        if (!image.GetSafeHandle()) return;  // nothing to show for this look
        CBrush swatch(m_crSwatch);
        CDC memory;
        memory.CreateCompatibleDC(&itemDC);
        memory.SelectObject(&image);
        // The swatch is drawn into the look's bitmap itself, so it remains part of that image
        // after this draw.
        if (m_bSwatch && !m_bReduced) {
            // Painted into the image itself, outlined with the default black pen.
            memory.SelectObject(&swatch);
            memory.SetBkMode(OPAQUE);
            memory.Rectangle(&m_rcSwatch);
        }
        itemDC.BitBlt(0, 0, width, height, memory, 0, 0);
        return;
    }

    // The caption is composed off-screen and copied in one blit, so the screen never shows the
    // image without its text.
    CBitmap composed;
    composed.CreateCompatibleBitmap(&itemDC, width, height);
    CDC compose;
    compose.CreateCompatibleDC(&itemDC);
    compose.SelectObject(&composed);
    CopyLook(compose, &image, itemDC, client);
    RECT text = MarginRect(client, m_bTextRect ? m_rcText : client);
    DrawCaption(compose, colour, text, CaptionFormat(m_nAlign, !m_bReduced));
    itemDC.BitBlt(0, 0, width, height, compose, 0, 0);
}

// Mouse and keys -------------------------------------------------------------

void CBitmapBtn::LeaveCheck(POINT screen, bool leftDown) {
    HWND under = ::WindowFromPoint(screen);
    // Nothing happens while the point is over the button itself or over no window at all.
    if (!under || under == m_hWnd) return;
    if (m_nHovered == 1) {
        m_nHovered = 0;
        Invalidate(TRUE);
    }
    // The capture is kept while the left button is down, so a press that began here still receives
    // its release.
    if (!leftDown) ReleaseCapture();
}

LRESULT CBitmapBtn::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    // A move with the left button down while not hovering returns here and is not forwarded to the
    // parent.
    Default();
    bool leftDown = (wParam & MK_LBUTTON) != 0;
    if (leftDown && !m_nHovered) return 0;
    POINT screen = CPoint(lParam);
    ClientToScreen(&screen);
    // The first move without capture takes it and shows hover. This happens only when the calling
    // thread has an active window and the button has an owner or a parent; later captured moves go
    // to LeaveCheck.
    if (::GetCapture() != m_hWnd && ::GetActiveWindow() && (::GetWindow(m_hWnd, GW_OWNER) || ::GetParent(m_hWnd))) {
        m_nHovered = 1;
        SetCapture();
        Invalidate(TRUE);
    } else {
        LeaveCheck(screen, leftDown);
    }
    ::PostMessageW(::GetParent(m_hWnd), WM_MOUSEMOVE, wParam, MAKELPARAM(screen.x, screen.y));
    return 0;
}

LRESULT CBitmapBtn::OnCaptureChanged(WPARAM, LPARAM newHolder) {
    // The standard button re-takes the hover capture on a press; any other
    // holder ends the hover. The capture is never released here: it may
    // already belong to the window that took it.
    if ((HWND)newHolder != m_hWnd && m_nHovered == 1) {
        m_nHovered = 0;
        Invalidate(TRUE);
    }
    return Default();
}

LRESULT CBitmapBtn::OnKillFocus(WPARAM, LPARAM) {
    LRESULT result = Default();
    // Hover is cleared without a repaint, so the normal look shows at the next paint.
    m_nHovered = 0;
    return result;
}

// Returning 0 skips erasing; DrawItem covers the whole client area, so an erase would only
// flicker.
LRESULT CBitmapBtn::OnEraseBkgnd(WPARAM, LPARAM) { return 0; }

LRESULT CBitmapBtn::OnPaint(WPARAM, LPARAM) {
    // What the standard owner-drawn button does on a paint, without asking the
    // parent for a brush nobody uses and sending it the drawing request.
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc) {
        // BST_PUSHED becomes ODS_SELECTED, which ChooseLook turns into the down look.
        const LRESULT state = ::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = (UINT)::GetDlgCtrlID(m_hWnd);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ((state & BST_FOCUS) ? ODS_FOCUS : 0) | ((state & BST_PUSHED) ? ODS_SELECTED : 0) |
                         (::IsWindowEnabled(m_hWnd) ? 0 : ODS_DISABLED);
        item.hwndItem = m_hWnd;
        item.hDC = dc;
        ::GetClientRect(m_hWnd, &item.rcItem);
        DrawItem(&item);
    }
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CBitmapBtn::OnNcPaint(WPARAM, LPARAM) {
    // A skinned button has no frame: its client area is the whole window, so
    // there is nothing outside it to paint (the default handling still costs a
    // drawing context per window under Wine).
    RECT window, client;
    // A window 80 by 24 with an 80-by-24 client returns 0 here. With WS_BORDER the client is
    // smaller, so the default frame painting runs.
    if (::GetWindowRect(m_hWnd, &window) && ::GetClientRect(m_hWnd, &client) &&
        window.right - window.left == client.right && window.bottom - window.top == client.bottom)
        return 0;
    return Default();
}

LRESULT CBitmapBtn::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    // Focus moves to the owner, or else the parent, only when that window is not already the
    // active one.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner) owner = ::GetParent(m_hWnd);
    if (owner && owner != ::GetActiveWindow()) ::SetFocus(owner);
    if (m_bAutoRepeat) SetTimer(BTN_REPEAT_TIMER, (UINT)m_nRepeatPeriod);
    // A double-click's second press is a press like the first: the standard
    // button would only notify BN_DOUBLECLICKED and show no pushed look.
    DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
    // DoDragDrop runs its own loop inside StartDrag, so this handler returns only after the drag
    // ends.
    if (m_bDragEnabled) StartDrag();
    else ::PostMessageW(::GetParent(m_hWnd), WM_BTN_PRESSED, 0, 0);
    return 0;
}

void CBitmapBtn::StartDrag() {
    // m_nDropId 7 becomes L"7", which is 4 bytes with the terminator.
    std::wstring text = FormatText(L"%d", m_nDropId);
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block) {
        void* at = GlobalLock(block);
        if (at) memcpy(at, text.c_str(), bytes);
        GlobalUnlock(block);
    }
    BOOL dropped = FALSE;
    {
        COleDataSource data;
        if (block) data.CacheGlobalData(CF_UNICODETEXT, block);
        COleDropSourceEx source;
        if (!m_strDragImagePath.IsEmpty()) source.SetDragImage(m_strDragImagePath);
        data.DoDragDrop(DROPEFFECT_COPY, &source, this, &dropped);
    }
    HWND parent = ::GetParent(m_hWnd);
    // An undropped drag counts as a plain press.
    if (!dropped) {
        ::PostMessageW(parent, WM_BTN_PRESSED, 0, 0);
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    LeaveCheck(cursor, (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0);
    // The button posts a release to itself so the standard button leaves its pushed state. The
    // parent gets the button handle in lParam, which tells a drop apart from a plain press (lParam
    // 0).
    PostMessage(WM_LBUTTONUP, 0, 0);
    ::PostMessageW(parent, WM_BTN_PRESSED, 0, (LPARAM)m_hWnd);
}

LRESULT CBitmapBtn::OnLButtonUp(WPARAM, LPARAM) {
    // The repeat timer is stopped on every release, in both modes.
    KillTimer(BTN_REPEAT_TIMER);
    if (!m_bToggle) return Default();
    // The release is ours: the standard button never sees it, so no ordinary click.
    m_bChecked = !m_bChecked;
    Invalidate(TRUE);
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, BTN_NOTIFY_TOGGLE, (LPARAM)m_hWnd);
    return 0;
}

LRESULT CBitmapBtn::OnRButtonDown(WPARAM, LPARAM) {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BTN_NOTIFY_RCLICK), (LPARAM)m_hWnd);
    return Default();
}

// Swallowing key messages means the space bar never presses the button.
LRESULT CBitmapBtn::OnKeyIgnored(WPARAM, LPARAM) { return 0; }

LRESULT CBitmapBtn::OnTimer(WPARAM id, LPARAM) {
    if (id == BTN_REPEAT_TIMER) ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, BTN_NOTIFY_REPEAT, (LPARAM)m_hWnd);
    return Default();
}

// Drop target ----------------------------------------------------------------

void CBitmapBtn::RegisterDropRange(int minimum, int maximum) {
    // The range is inclusive at both ends, and registering needs the window to exist.
    m_nDropMin = minimum;
    m_nDropMax = maximum;
    m_dropTarget.Register(this);
}

// With range 0..20, L"12" gives 12, L"5abc" gives 5, while L"x" and L"25" are rejected.
bool CBitmapBtn::DroppedNumber(COleDropInfo* info, int& value) const {
    if (!info || !info->m_pDataObject) return false;
    HGLOBAL block = info->m_pDataObject->GetGlobalData(CF_UNICODETEXT);
    if (!block) return false;
    std::wstring text;
    if (const wchar_t* at = (const wchar_t*)GlobalLock(block)) {
        // The block need not end with a terminator: read no further than its size.
        size_t units = GlobalSize(block) / sizeof(wchar_t);
        text.assign(at, wcsnlen(at, units));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    wchar_t* end = nullptr;
    long number = wcstol(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;  // no digits
    if (number < m_nDropMin || number > m_nDropMax) return false;
    value = (int)number;
    return true;
}

DROPEFFECT CBitmapBtn::OnOleDragOver(COleDropInfo* info) {
    int value;
    if (!DroppedNumber(info, value)) return DROPEFFECT_NONE;
    ::SendMessageW(::GetParent(m_hWnd), WM_BTN_DRAGOVER, (WPARAM)value << 16, m_nDropId);
    return DROPEFFECT_COPY;
}

void CBitmapBtn::OnOleDragLeave(COleDropInfo*) { ::SendMessageW(::GetParent(m_hWnd), WM_BTN_DRAGOVER, 1, m_nDropId); }

BOOL CBitmapBtn::OnOleDrop(COleDropInfo* info) {
    int value;
    if (!DroppedNumber(info, value)) return FALSE;
    ::PostMessageW(::GetParent(m_hWnd), WM_BTN_DROP, (WPARAM)value, m_nDropId);
    return TRUE;
}

// (DROPEFFECT)-1 is returned for every drop, and the message wrapper passes it through LONG, so it
// arrives as -1.
DROPEFFECT CBitmapBtn::OnOleDropEx(COleDropInfo*) { return (DROPEFFECT)-1; }

// These wrappers cast wParam to COleDropInfo*, so the OLE messages must only be sent with that
// pointer.
LRESULT CBitmapBtn::OnOleDragOverMessage(WPARAM wParam, LPARAM) { return OnOleDragOver((COleDropInfo*)wParam); }
LRESULT CBitmapBtn::OnOleDragLeaveMessage(WPARAM wParam, LPARAM) {
    OnOleDragLeave((COleDropInfo*)wParam);
    return 0;
}
LRESULT CBitmapBtn::OnOleDropExMessage(WPARAM wParam, LPARAM) {
    return (LRESULT)(LONG)OnOleDropEx((COleDropInfo*)wParam);
}
LRESULT CBitmapBtn::OnOleDropMessage(WPARAM wParam, LPARAM) { return OnOleDrop((COleDropInfo*)wParam); }
