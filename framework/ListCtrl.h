// CListCtrl: a non-owning view of a list view control; the dialog holding it destroys it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/Wnd.h"

class CListCtrl : public CWnd {
public:
    using CWnd::CWnd;

    // The new column's index, or -1.
    int InsertColumn(int nCol, const char* pszHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1) const;
    // The new item's index, or -1.
    int InsertItem(const LVITEMA* pItem) const {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    int InsertItem(int nItem, const char* pszText, int nImage = -1) const;
    BOOL SetItemText(int nItem, int nSubItem, const char* pszText) const;
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR data) const;
    DWORD_PTR GetItemData(int nItem) const;  // 0 for a bad index
    BOOL DeleteItem(int nItem) const { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() const { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    int GetNextItem(int nItem, int nFlags) const {  // -1 when none
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags));
    }
    BOOL GetCheck(int nItem) const {
        return ((static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), LVIS_STATEIMAGEMASK)) >> 12) - 1) == 1;
    }
    BOOL SetCheck(int nItem, BOOL bCheck) const;
    DWORD SetExtendedStyle(DWORD dwStyle) const {  // the previous styles
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwStyle)));
    }
    HIMAGELIST SetImageList(HIMAGELIST hImageList, int nImageList) const {  // the previous list
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageList), reinterpret_cast<LPARAM>(hImageList)));
    }
};

inline int CListCtrl::InsertColumn(int nCol, const char* pszHeading, int nFormat, int nWidth) const {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT | (nWidth >= 0 ? LVCF_WIDTH : 0);
    column.fmt = nFormat;
    column.cx = nWidth;
    column.pszText = const_cast<char*>(pszHeading);
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
}

inline int CListCtrl::InsertItem(int nItem, const char* pszText, int nImage) const {
    LVITEMA item{};
    item.mask = LVIF_TEXT | (nImage >= 0 ? LVIF_IMAGE : 0);
    item.iItem = nItem;
    item.pszText = const_cast<char*>(pszText);
    item.iImage = nImage;
    return InsertItem(&item);
}

inline BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char* pszText) const {
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<char*>(pszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// The whole text: a buffer that the text fills up may have cut it, so it is read again
// with a larger one.
inline CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    CString text;
    for (int size = 256;; size *= 2) {
        LVITEMA item{};
        item.iSubItem = nSubItem;
        item.pszText = text.GetBuffer(size);
        item.cchTextMax = size;
        int length = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        text.ReleaseBuffer(length > 0 ? length : 0);
        if (length < size - 1 || size >= (1 << 24)) return text;
    }
}

inline BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR data) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

inline DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

inline BOOL CListCtrl::SetCheck(int nItem, BOOL bCheck) const {
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(bCheck ? 2 : 1);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}
