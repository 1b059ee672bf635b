/*
 * Decodes whole-window skin pictures on demand or on one background thread, and builds skinned
 * buttons and sliders from layout values. DecodeInBackground gives each queued picture a shared
 * DecodeQueue, its index there and the shared DecodeThread holder. The thread fills entries under
 * the queue's mutex, Bitmap() waits for and takes its entry's bitmap, and a destroyed picture
 * marks its entry dropped. The thread is joined when the last picture holding it is destroyed. The
 * factory functions parse a layout value into a rectangle, create the control there and hand it
 * looks cut from the layout's images.
 */
#include "SkinFactory.h"

#include <ole2.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "ImageHelpers.h"
#include "SkinLookup.h"

namespace {

tagSKIN_RECT ParsedRect(const wchar_t* value) {
    // Starts zeroed, so any field ParseSkinRect does not set reads as zero.
    tagSKIN_RECT parsed{};
    ParseSkinRect(value, parsed);
    return parsed;
}

CSkinPicture::DecodeWatch& Watch() {
    // There is one watch per process, created on first use. Each queue copies it when started, so
    // a later change does not reach decodes already running.
    static CSkinPicture::DecodeWatch watch;
    return watch;
}

}  // namespace

// Shared by the decoding thread and its pictures: what each picture's file
// decoded to, and whether the picture still wants it.
struct CSkinPicture::DecodeQueue {
    struct Entry {
        std::wstring path;
        HBITMAP bitmap = nullptr;
        bool decoded = false;
        bool dropped = false;  // its picture is gone: nobody takes the bitmap
    };
    std::mutex lock;
    std::condition_variable decodedOne;
    // The entries are filled before the thread starts and never resized after, so the thread walks
    // the vector without the lock; only the entry fields are guarded.
    std::vector<Entry> entries;
    DecodeWatch watch;

    void DecodeAll() {
        // The picture loader may use COM; this thread has its own apartment.
        HRESULT com = CoInitialize(nullptr);
        for (Entry& entry : entries) {
            std::wstring path;
            {
                // The lock is held only to check and copy. The slow decode runs unlocked, so
                // pictures can drop or poll entries meanwhile.
                std::lock_guard<std::mutex> hold(lock);
                if (entry.dropped) continue;
                path = entry.path;
            }
            HBITMAP bitmap = DecodeImageFile(path.c_str(), nullptr);
            {
                std::lock_guard<std::mutex> hold(lock);
                // A picture dropped during the decode never takes the bitmap, so it is freed here.
                // decoded is set either way, so no waiter sleeps forever.
                if (entry.dropped && bitmap) DeleteObject(bitmap);
                else entry.bitmap = bitmap;
                entry.decoded = true;
                // Several pictures may wait on this one condition, each for its own entry, hence
                // notify_all.
                decodedOne.notify_all();
            }
            // Told once the picture holds it, so a watcher never sees it still decoding.
            if (watch) watch(path, bitmap);
        }
        // COM needs each successful CoInitialize balanced, and only that.
        if (SUCCEEDED(com)) CoUninitialize();
    }
};

struct CSkinPicture::DecodeThread {
    std::thread thread;
    ~DecodeThread() {
        if (thread.joinable()) thread.join();
    }
};

CSkinPicture::~CSkinPicture() {
    if (!m_queue) return;
    // Under the lock, either the thread sees dropped and frees its bitmap itself, or it has stored
    // the bitmap and it is freed here. m_thread is released after this body. If this picture was
    // its last holder, that joins the thread; every entry is dropped by then, so only a decode
    // under way finishes.
    std::lock_guard<std::mutex> hold(m_queue->lock);
    DecodeQueue::Entry& entry = m_queue->entries[m_nQueued];
    entry.dropped = true;
    if (entry.bitmap) DeleteObject(entry.bitmap);
    entry.bitmap = nullptr;
}

void CSkinPicture::WatchBackgroundDecodes(DecodeWatch watch) { Watch() = std::move(watch); }

void CSkinPicture::DecodeInBackground(const std::vector<CSkinPicture*>& pictures) {
    std::vector<CSkinPicture*> waiting;
    auto queue = std::make_shared<DecodeQueue>();
    for (CSkinPicture* picture : pictures) {
        // Null pictures, decoded ones and ones already queued are skipped. Entry i belongs to
        // waiting[i] because both are pushed together.
        if (!picture || picture->m_bDecoded || picture->m_queue) continue;
        waiting.push_back(picture);
        queue->entries.push_back(DecodeQueue::Entry{picture->m_strPath});
    }
    if (waiting.empty()) return;
    queue->watch = Watch();
    auto decoder = std::make_shared<DecodeThread>();
    try {
        // The lambda holds the queue, so the queue stays alive for the thread even after every
        // picture is gone.
        decoder->thread = std::thread([queue] { queue->DecodeAll(); });
    } catch (const std::system_error&) {
        return;  // no thread to be had: each picture is decoded when first needed
    }
    // Pictures are attached only after the thread started, so when starting fails none points at a
    // queue nobody fills.
    for (size_t i = 0; i < waiting.size(); ++i) {
        waiting[i]->m_queue = queue;
        waiting[i]->m_nQueued = i;
        waiting[i]->m_thread = decoder;
    }
}

bool CSkinPicture::IsDecoding() const {
    // A picture not queued, or already taken by Bitmap(), has nothing to wait for.
    if (m_bDecoded || !m_queue) return false;
    std::lock_guard<std::mutex> hold(m_queue->lock);
    return !m_queue->entries[m_nQueued].decoded;
}

CBitmap* CSkinPicture::Bitmap() {
    if (m_bDecoded) return &m_bitmap;
    // Marked first, so every later call returns this bitmap, loaded or empty, without a second
    // attempt.
    m_bDecoded = true;
    if (!m_queue) {
        LoadImageFile(m_strPath.c_str(), &m_bitmap);
        return &m_bitmap;
    }
    std::unique_lock<std::mutex> hold(m_queue->lock);
    DecodeQueue::Entry& entry = m_queue->entries[m_nQueued];
    // Blocks until the thread sets decoded, which it does for every entry not dropped; the
    // predicate covers spurious wakeups.
    m_queue->decodedOne.wait(hold, [&entry] { return entry.decoded; });
    if (entry.bitmap) m_bitmap.Attach(entry.bitmap);
    // The handle now belongs to m_bitmap; clearing it keeps the destructor from deleting it.
    entry.bitmap = nullptr;
    return &m_bitmap;
}

void CreateSkinButtonFromRect(const tagSKIN_LAYOUT& layout, CBitmapBtn* button, const wchar_t* value, CWnd* parent) {
    if (!button) return;
    tagSKIN_RECT parsed = ParsedRect(value);
    CRect place(parsed.rcPos);
    place.OffsetRect(layout.nOffsetX, layout.nOffsetY);
    button->CreateEx(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, parent, 0);

    CRect cut(parsed.rcPos);
    // Example: rcPos (40, 20, 100, 50) with offset (5, 0) places the button at (45, 20, 105, 50).
    // Its looks are cut there too, or at (5, 0, 65, 30) with bCutAtOrigin.
    if (layout.bCutAtOrigin) cut.SetRect(0, 0, cut.Width(), cut.Height());
    cut.OffsetRect(layout.nOffsetX, layout.nOffsetY);
    CBitmap* eager[CBitmapBtn::LOOK_COUNT] = {layout.pNormal, layout.pOver, layout.pDown, layout.pDisabled};
    // A look that has a picture gets no eager bitmap, so the button cuts it from the picture when
    // first drawn.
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
    // The layout's own document wins and the host's is the fallback; with neither, the value is
    // empty.
    CXmlDoc* layoutDoc = layout.pLayoutDoc ? layout.pLayoutDoc : host.pLayoutDoc;
    std::wstring value = OptionalXmlValue(layoutDoc, section, key);
    CreateSkinButtonFromRect(layout, button, value.c_str(), parent);
    // The caption is looked up only when a language document exists.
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
    // The thumbs go in before Create. SetBarImages cuts through the window's own client DC, so it
    // comes after Create, and SetRange then replaces Create's 0..10.
    slider->SetThumbImages(normalThumb, disabledThumb, hoverThumb);
    slider->Create(place, id, parent);
    slider->SetBarImages(layout.pNormal, layout.pDown, place.left, place.top, place.right, place.bottom);
    slider->SetRange(0, 3);
}

int SelectRadioButton(HWND clicked, CBitmapBtn* buttons, int count, int* index) {
    // On a null argument or a click outside the group, no check state is touched and index is left
    // as it was.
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
        // Only buttons whose check state actually changes are repainted.
        if (buttons[k].m_bChecked == checked) continue;
        buttons[k].m_bChecked = checked;
        buttons[k].Invalidate(TRUE);
    }
    if (index) *index = found;
    return found;
}

void MoveToPictureSize(CWnd& window, SIZE picture) {
    // A zero or negative picture size keeps the window's current size, so the window only moves to
    // (0, 0).
    if (picture.cx <= 0 || picture.cy <= 0) {
        RECT own{};
        window.GetWindowRect(&own);
        picture = SIZE{own.right - own.left, own.bottom - own.top};
    }
    window.MoveWindow(0, 0, picture.cx, picture.cy, TRUE);
}
