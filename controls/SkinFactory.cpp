#include "SkinFactory.h"

#include <ole2.h>

#include <string>
#include <system_error>

#include "ImageHelpers.h"
#include "SkinLookup.h"

namespace {

tagSKIN_RECT ParsedRect(const wchar_t* value) {
    tagSKIN_RECT parsed{};
    ParseSkinRect(value, parsed);
    return parsed;
}

struct PictureDecode {
    std::wstring path;
    std::promise<HBITMAP> result;
};

void DecodeAll(std::vector<PictureDecode>& decodes) {
    // The picture loader may use COM; this thread has its own apartment.
    HRESULT com = CoInitialize(nullptr);
    for (PictureDecode& decode : decodes) decode.result.set_value(DecodeImageFile(decode.path.c_str(), nullptr));
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace

CSkinPicture::~CSkinPicture() {
    if (m_pending.valid()) {
        HBITMAP unused = m_pending.get();
        if (unused) DeleteObject(unused);
    }
}

void CSkinPicture::DecodeInBackground(const std::vector<CSkinPicture*>& pictures) {
    std::vector<CSkinPicture*> waiting;
    auto decodes = std::make_shared<std::vector<PictureDecode>>();
    for (CSkinPicture* picture : pictures) {
        if (!picture || picture->m_bDecoded || picture->m_pending.valid()) continue;
        waiting.push_back(picture);
        decodes->push_back(PictureDecode{picture->m_strPath, {}});
    }
    if (waiting.empty()) return;
    std::vector<std::future<HBITMAP>> results;
    for (PictureDecode& decode : *decodes) results.push_back(decode.result.get_future());
    std::shared_ptr<std::future<void>> decoder;
    try {
        decoder =
            std::make_shared<std::future<void>>(std::async(std::launch::async, [decodes] { DecodeAll(*decodes); }));
    } catch (const std::system_error&) {
        return;  // no thread to be had: each picture is decoded when first needed
    }
    for (size_t i = 0; i < waiting.size(); ++i) {
        waiting[i]->m_pending = std::move(results[i]);
        waiting[i]->m_decoder = decoder;
    }
}

CBitmap* CSkinPicture::Bitmap() {
    if (!m_bDecoded) {
        m_bDecoded = true;
        if (m_pending.valid()) {
            if (HBITMAP decoded = m_pending.get()) m_bitmap.Attach(decoded);
        } else {
            LoadImageFile(m_strPath.c_str(), &m_bitmap);
        }
    }
    return &m_bitmap;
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

std::wstring OptionalXmlValue(CXmlDoc* doc, const wchar_t* section, const wchar_t* key) {
    return doc ? GetXmlValue(*doc, section, key) : std::wstring();
}

void CreateSkinButton(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* section, const wchar_t* key,
                      CWnd* parent, BYTE withCaption, int alignment, int margin, int fontHeight) {
    if (!button) return;
    const tagSKIN_BUTTON_HOST& host = GetSkinButtonHost();
    CXmlDoc* layoutDoc = layout.pLayoutDoc ? layout.pLayoutDoc : host.pLayoutDoc;
    std::wstring value = OptionalXmlValue(layoutDoc, section, key);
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
    std::wstring value = OptionalXmlValue(layoutDoc, section, key);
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
