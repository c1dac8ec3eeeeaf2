// A host of the console's own pages for their tests: the configuration dialog's template
// and navigator icons, the Scanning rules and User setup pages, and OK applying both.
#pragma once

#include "Plugins/PluginZNT/console/ScanningRulesPage.h"
#include "Plugins/PluginZNT/console/TreeSheetDialog.h"
#include "Plugins/PluginZNT/console/UserSetupPage.h"
#include "framework/ImageList.h"

class CPageTestDialog : public CTreeSheetDialog {
public:
    CPageTestDialog();
    ~CPageTestDialog() override;

    CTreeSheet* GetPageHost() override { return &m_sheet; }

    CTreeSheet m_sheet;
    CImageList m_imageList;
    CScanningRulesPage m_pageScanningRules;
    CUserSetupPage m_pageUserSetup;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(IDCANCEL); }

    DECLARE_MESSAGE_MAP()
};
