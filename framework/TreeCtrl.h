// CTreeCtrl: a non-owning view of a tree view control; its parent window destroys it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/Wnd.h"

class CTreeCtrl : public CWnd {
public:
    using CWnd::CWnd;

    // Null on failure.
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* pInsert) const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pInsert)));
    }
    BOOL DeleteItem(HTREEITEM hItem) const { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
    BOOL GetItem(TVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const TVITEMA* pItem) const { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    DWORD_PTR GetItemData(HTREEITEM hItem) const;  // 0 for a null item
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR data) const;
    BOOL SetItemText(HTREEITEM hItem, const char* pszText) const;
    CString GetItemText(HTREEITEM hItem) const;
    BOOL ItemHasChildren(HTREEITEM hItem) const { return GetChildItem(hItem) != nullptr; }

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {  // null when there is none
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, reinterpret_cast<LPARAM>(hItem)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    BOOL SelectItem(HTREEITEM hItem) const { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem))); }
    BOOL Expand(HTREEITEM hItem, UINT nCode) const { return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, reinterpret_cast<LPARAM>(hItem))); }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }

    int SetItemHeight(int cyHeight) const { return static_cast<int>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(cyHeight))); }  // the previous height
    HIMAGELIST SetImageList(HIMAGELIST hImageList, int nImageList) const {  // the previous list
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageList), reinterpret_cast<LPARAM>(hImageList)));
    }
    HIMAGELIST GetImageList(int nImageList) const {
        return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
    }
};

inline DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    return hItem && GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

inline BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR data) const {
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

inline BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const char* pszText) const {
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<char*>(pszText);
    return SetItem(&item);
}

inline CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    char buffer[260] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    return GetItem(&item) ? CString(buffer) : CString();
}
