#include "OleBase.h"

#include <shlobj.h>

#include <cstring>

#include "Wnd.h"

namespace {

HGLOBAL CopyGlobal(HGLOBAL source) {
    SIZE_T size = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!copy) return nullptr;
    void* from = GlobalLock(source);
    void* to = GlobalLock(copy);
    if (from && to && size) memcpy(to, from, size);
    if (to) GlobalUnlock(copy);
    if (from) GlobalUnlock(source);
    return copy;
}

FORMATETC GlobalFormat(CLIPFORMAT format) {
    FORMATETC etc{};
    etc.cfFormat = format;
    etc.dwAspect = DVASPECT_CONTENT;
    etc.lindex = -1;
    etc.tymed = TYMED_HGLOBAL;
    return etc;
}

template <class Interface>
HRESULT QueryOne(Interface* self, REFIID wanted, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, wanted)) {
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

}  // namespace

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    if (!m_lpDataObject) return FALSE;
    FORMATETC etc = GlobalFormat(format);
    return m_lpDataObject->QueryGetData(&etc) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    if (!m_lpDataObject) return nullptr;
    FORMATETC etc = GlobalFormat(format);
    STGMEDIUM medium{};
    if (FAILED(m_lpDataObject->GetData(&etc, &medium))) return nullptr;
    // A copy, so the caller always owns what it gets whoever owned the medium.
    HGLOBAL copy = medium.tymed == TYMED_HGLOBAL && medium.hGlobal ? CopyGlobal(medium.hGlobal) : nullptr;
    ReleaseStgMedium(&medium);
    return copy;
}

COleDataSource::~COleDataSource() {
    for (Entry& entry : m_entries) GlobalFree(entry.block);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
    for (Entry& entry : m_entries) {
        if (entry.format == format) {
            GlobalFree(entry.block);
            entry.block = block;
            return;
        }
    }
    m_entries.push_back({format, block});
}

const COleDataSource::Entry* COleDataSource::Find(CLIPFORMAT format) const {
    for (const Entry& entry : m_entries) {
        if (entry.format == format) return &entry;
    }
    return nullptr;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, COleDropSource* source, CWnd* from, BOOL* dropped) {
    if (dropped) *dropped = FALSE;
    if (!source || !source->OnBeginDrag(from)) return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = ::DoDragDrop(this, source, allowed, &effect);
    if (result != DRAGDROP_S_DROP) return DROPEFFECT_NONE;
    if (dropped) *dropped = TRUE;
    return effect;
}

STDMETHODIMP COleDataSource::QueryInterface(REFIID iid, void** object) {
    return QueryOne<IDataObject>(this, IID_IDataObject, iid, object);
}

STDMETHODIMP COleDataSource::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    HRESULT available = QueryGetData(format);
    if (available != S_OK) return available;
    HGLOBAL copy = CopyGlobal(Find(format->cfFormat)->block);
    if (!copy) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP COleDataSource::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return Find(format->cfFormat) ? S_OK : DV_E_FORMATETC;
}

STDMETHODIMP COleDataSource::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP COleDataSource::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
    if (!formats) return E_POINTER;
    *formats = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> list;
    for (const Entry& entry : m_entries) list.push_back(GlobalFormat(entry.format));
    return SHCreateStdEnumFmtEtc((UINT)list.size(), list.data(), formats);
}

BOOL COleDropSource::OnBeginDrag(CWnd*) {
    POINT start;
    GetCursorPos(&start);
    RECT still = {start.x - GetSystemMetrics(SM_CXDRAG), start.y - GetSystemMetrics(SM_CYDRAG),
                  start.x + GetSystemMetrics(SM_CXDRAG) + 1, start.y + GetSystemMetrics(SM_CYDRAG) + 1};
    const DWORD dragDelayMs = 200;
    DWORD began = GetTickCount();
    for (;;) {
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return FALSE;
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) return FALSE;
        POINT now;
        GetCursorPos(&now);
        if (!PtInRect(&still, now) || GetTickCount() - began >= dragDelayMs) return TRUE;
        // Input is left queued for the drag loop; only wait for it to change.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_INPUT);
    }
}

STDMETHODIMP COleDropSource::QueryInterface(REFIID iid, void** object) {
    return QueryOne<IDropSource>(this, IID_IDropSource, iid, object);
}

STDMETHODIMP COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}

BOOL COleDropTarget::Register(CWnd* wnd) {
    Revoke();
    if (!wnd || !wnd->m_hWnd) return FALSE;
    if (FAILED(RegisterDragDrop(wnd->m_hWnd, this))) return FALSE;
    m_pWnd = wnd;
    m_registered = true;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (m_registered && m_pWnd && ::IsWindow(m_pWnd->m_hWnd)) RevokeDragDrop(m_pWnd->m_hWnd);
    m_registered = false;
    m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return (DROPEFFECT)-1; }
void COleDropTarget::OnDragLeave(CWnd*) {}

STDMETHODIMP COleDropTarget::QueryInterface(REFIID iid, void** object) {
    return QueryOne<IDropTarget>(this, IID_IDropTarget, iid, object);
}

CPoint COleDropTarget::ClientPoint(POINTL screen) const {
    POINT point = {screen.x, screen.y};
    if (m_pWnd) ::ScreenToClient(m_pWnd->m_hWnd, &point);
    return CPoint(point);
}

STDMETHODIMP COleDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    m_entered = data;
    COleDataObject object(data);
    *effect = m_lastEffect = OnDragEnter(m_pWnd, &object, keyState, ClientPoint(point)) & *effect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    COleDataObject object(m_entered);
    *effect = m_lastEffect = OnDragOver(m_pWnd, &object, keyState, ClientPoint(point)) & *effect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::DragLeave() {
    OnDragLeave(m_pWnd);
    m_entered = nullptr;
    return S_OK;
}

STDMETHODIMP COleDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    COleDataObject object(data);
    CPoint at = ClientPoint(point);
    // The default is what the last drag-over settled on.
    DROPEFFECT chosen = m_lastEffect & *effect;
    DROPEFFECT handled = OnDropEx(m_pWnd, &object, chosen, *effect, at);
    if (handled == (DROPEFFECT)-1) handled = OnDrop(m_pWnd, &object, chosen, at) ? chosen : DROPEFFECT_NONE;
    *effect = handled;
    m_entered = nullptr;
    return S_OK;
}
