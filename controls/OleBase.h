// Small adapters over OLE drag and drop: a data object as a drop target sees
// it, a data source holding global memory blocks, and the source and target
// callbacks as virtual functions of plain C++ objects.
//
// The objects are not reference counted: each lives as long as its owner (a
// data source and a drop source for the length of one drag, a drop target as
// long as its window), so AddRef and Release only report a count.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <vector>

#include "Geometry.h"

class CWnd;

using DROPEFFECT = DWORD;

// A borrowed IDataObject: what is being dragged over or dropped on a target.
class COleDataObject {
public:
    explicit COleDataObject(IDataObject* data = nullptr) : m_lpDataObject(data) {}
    IDataObject* m_lpDataObject;
    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A copy of the data in a new global memory block that the caller frees; null when absent.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;
};

// The data offered by a drag: one global memory block per format, owned here.
class COleDataSource : public IDataObject {
public:
    COleDataSource() = default;
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes ownership of the block; a block already held for the format is freed.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
    // Runs the drag; the effect of a completed drop, DROPEFFECT_NONE when the
    // drag did not start or was cancelled. `dropped` tells which, when asked.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed, class COleDropSource* source, CWnd* from, BOOL* dropped = nullptr);

    // IDataObject.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    struct Entry {
        CLIPFORMAT format;
        HGLOBAL block;
    };
    const Entry* Find(CLIPFORMAT format) const;
    std::vector<Entry> m_entries;
};

// The source side of a drag.
class COleDropSource : public IDropSource {
public:
    COleDropSource() = default;
    virtual ~COleDropSource() = default;

    // Whether the drag starts: once the pointer leaves the system's drag
    // rectangle or the drag delay passes with the left button held; a release
    // or Esc first means no drag.
    virtual BOOL OnBeginDrag(CWnd* wnd);
    // IDropSource. Esc cancels, releasing the left button drops, otherwise the drag goes on.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The target side: registered for one window, it turns OLE's calls into the
// virtuals below with points in that window's client coordinates.
class COleDropTarget : public IDropTarget {
public:
    COleDropTarget() = default;
    virtual ~COleDropTarget() { Revoke(); }
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    BOOL Register(CWnd* wnd);
    void Revoke();
    CWnd* m_pWnd = nullptr;

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);
    // (DROPEFFECT)-1 means not handled: OnDrop then decides.
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT effectList,
                                CPoint point);
    virtual void OnDragLeave(CWnd* wnd);

    // IDropTarget.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

private:
    CPoint ClientPoint(POINTL screen) const;
    IDataObject* m_entered = nullptr;  // the object of the drag in progress
    DROPEFFECT m_lastEffect = DROPEFFECT_NONE;
    bool m_registered = false;
};
