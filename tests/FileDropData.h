// A data object as the shell gives for dropped files, for tests that drive a
// window's drop target: CF_HDROP with the paths, or only text when made
// without files.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

// Presents a fixed set of paths to a window's drop target as the shell would. QueryGetData decides
// the single format on offer: CF_HDROP when paths were given, CF_UNICODETEXT when the list is
// empty, and in either case only on an HGLOBAL medium. GetData checks the request against it, then
// builds a new DROPFILES block on each call and hands it over. The reference count starts at 1 and
// Release never frees the object, so its lifetime is the scope that declares it.
class FileData : public IDataObject {
public:
    explicit FileData(const std::vector<std::wstring>& paths) : paths_(paths) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        std::wstring list;
        // Each path ends with its own NUL, and one more NUL ends the list: {"a","bc"} gives
        // a\0bc\0\0, which is 6 wide characters.
        for (const std::wstring& p : paths_) list += p + L'\0';
        list += L'\0';
        // Header plus list, so the list above takes 12 bytes after the DROPFILES header; GHND
        // zero-fills the block.
        HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
        auto* d = static_cast<DROPFILES*>(GlobalLock(g));
        // pFiles is the offset from the block's start to the list, which the memcpy at d + 1 puts
        // right after the header.
        d->pFiles = sizeof(DROPFILES);
        d->fWide = TRUE;
        memcpy(d + 1, list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(g);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = g;
        // No release object, so the receiver frees the global block itself.
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        const CLIPFORMAT wanted = paths_.empty() ? CF_UNICODETEXT : CF_HDROP;
        return f && f->cfFormat == wanted && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> paths_;
    ULONG refs_ = 1;
};
