// CVirusListPage: one alphabetical range of a virus-name list of the application object.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "framework/ListCtrl.h"
#include "framework/String.h"

class CVirusListPage : public CPluginPage {
public:
    CVirusListPage();

    // The names go in on the first activation that finds the list view empty.
    void OnPageActivate() override;
    bool Apply() override { return true; }

    CListCtrl m_list;
    CString m_strCount;
    int m_nList = 0;  // which of the application object's virus-name lists the page shows

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
