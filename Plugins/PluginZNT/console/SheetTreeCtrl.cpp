#include "Plugins/PluginZNT/console/SheetTreeCtrl.h"

#include "Plugins/PluginZNT/console/TreeSheet.h"

BEGIN_MESSAGE_MAP(CSheetTreeCtrl, CTreeCtrl)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

int CSheetTreeCtrl::OnCreate(CREATESTRUCTA* pCreate) {
    if (CTreeCtrl::OnCreate(pCreate) == -1) return -1;
    SetItemHeight(19);
    return 0;
}

void CSheetTreeCtrl::OnSelChanged(NMHDR* pHeader, LRESULT* pResult) {
    HTREEITEM hItem = reinterpret_cast<NMTREEVIEWA*>(pHeader)->itemNew.hItem;
    auto* pPage = reinterpret_cast<CTabPage*>(GetItemData(hItem));
    if (m_pSheet && pPage)
        m_pSheet->SetActivePage(pPage);
    else if (hItem && ItemHasChildren(hItem))
        Expand(hItem, TVE_EXPAND);
    *pResult = 1;
}

void CSheetTreeCtrl::OnDblClk(NMHDR*, LRESULT*) {
    auto* pPage = reinterpret_cast<CTabPage*>(GetItemData(GetSelectedItem()));
    if (pPage && m_pSheet) pPage->OnNavigatorDblClk();
}
