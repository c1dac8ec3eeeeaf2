// CSheetTreeCtrl: the sheet's navigator tree; a selection switches the page. A child of
// the sheet's window, destroyed with it.
#pragma once

#include "framework/TreeCtrl.h"

class CTreeSheet;

class CSheetTreeCtrl : public CTreeCtrl {
public:
    CSheetTreeCtrl() = default;
    ~CSheetTreeCtrl() override = default;

    CTreeSheet* m_pSheet = nullptr;  // the owning sheet; null once it is gone

protected:
    int OnCreate(CREATESTRUCTA* pCreate);
    void OnSelChanged(NMHDR* pHeader, LRESULT* pResult);
    void OnDblClk(NMHDR* pHeader, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};
