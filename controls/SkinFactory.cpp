#include "SkinFactory.h"

#include <string>

#include "ImageHelpers.h"
#include "SkinLookup.h"

namespace {

tagSKIN_RECT ParsedRect(const wchar_t* value) {
    tagSKIN_RECT parsed{};
    ParseSkinRect(value, parsed);
    return parsed;
}

}  // namespace

CBitmap* CSkinPicture::Bitmap() {
    if (!m_bDecoded) {
        m_bDecoded = true;
        LoadImageFile(m_strPath.c_str(), &m_bitmap);
    }
    return m_pDecoded;
}

void CreateSkinButtonFromRect(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* value, CWnd* parent) {
    if (!button) return;
    tagSKIN_RECT parsed = ParsedRect(value);
    CRect place(parsed.rcPos);
    place.OffsetRect(layout.nOffsetX, layout.nOffsetY);
    button->CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, parent, 0);

    CRect cut(parsed.rcPos);
    if (layout.bCutAtOrigin) cut.SetRect(0, 0, cut.Width(), cut.Height());
    cut.OffsetRect(layout.nOffsetX, layout.nOffsetY);
    CBitmap* eager[CBitmapBtn::LOOK_COUNT] = {layout.pNormal, layout.pOver, layout.pDown, layout.pDisabled};
    for (int look = 0; look < CBitmapBtn::LOOK_COUNT; ++look)
        if (layout.pictures[look]) eager[look] = nullptr;
    button->SetStateImages(eager[0], eager[1], eager[2], eager[3], cut.left, cut.top, cut.right, cut.bottom);
    button->SetStatePictures(layout.pictures, cut);
    button->m_bToggle = parsed.bFlag;
    button->SetTooltipText(parsed.strName.c_str());
}

void CreateSkinButton(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* section, const wchar_t* key,
                      CWnd* parent, BYTE withCaption, int alignment, int margin, int fontHeight) {
    if (!button) return;
    const tagSKIN_BUTTON_HOST& host = GetSkinButtonHost();
    CXmlDoc* layoutDoc = layout.pLayoutDoc ? layout.pLayoutDoc : host.pLayoutDoc;
    std::wstring value = layoutDoc ? GetXmlValue(*layoutDoc, section, key) : std::wstring();
    CreateSkinButtonFromRect(layout, button, value.c_str(), parent);
    if (withCaption && host.pLanguageDoc) {
        std::wstring caption = GetXmlValue(*host.pLanguageDoc, section, key);
        button->SetCaption(caption.c_str(), margin, TRUE);
    }
    button->m_nAlign = alignment;
    if (fontHeight != -1) button->m_nFontHeight = fontHeight;
}

void CreateSkinSlider(CPngHSliderBar* slider, UINT id, const tagSKIN_LAYOUT& layout, const wchar_t* section,
                      const wchar_t* key, CWnd* parent, CBitmap* normalThumb, CBitmap* disabledThumb,
                      CBitmap* hoverThumb) {
    if (!slider) return;
    CXmlDoc* layoutDoc = GetSkinButtonHost().pLayoutDoc;
    std::wstring value = layoutDoc ? GetXmlValue(*layoutDoc, section, key) : std::wstring();
    tagSKIN_RECT parsed = ParsedRect(value.c_str());
    const RECT& place = parsed.rcPos;
    slider->SetThumbImages(normalThumb, disabledThumb, hoverThumb);
    slider->Create(place, id, parent);
    slider->SetBarImages(layout.pNormal, layout.pDown, place.left, place.top, place.right, place.bottom);
    slider->SetRange(0, 3);
}

int SelectRadioButton(HWND clicked, CBitmapBtn* buttons, int count, int* index) {
    if (!buttons || !clicked) return -1;
    int found = -1;
    for (int k = 0; k < count; ++k) {
        if (buttons[k].m_hWnd == clicked) {
            found = k;
            break;
        }
    }
    if (found < 0) return -1;
    for (int k = 0; k < count; ++k) {
        BOOL checked = k == found;
        if (buttons[k].m_bChecked == checked) continue;
        buttons[k].m_bChecked = checked;
        buttons[k].Invalidate(TRUE);
    }
    if (index) *index = found;
    return found;
}

void MoveToPictureSize(CWnd& window, SIZE picture) {
    if (picture.cx <= 0 || picture.cy <= 0) {
        RECT own{};
        window.GetWindowRect(&own);
        picture = SIZE{own.right - own.left, own.bottom - own.top};
    }
    window.MoveWindow(0, 0, picture.cx, picture.cy, TRUE);
}
