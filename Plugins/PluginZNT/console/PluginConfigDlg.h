// CPluginConfigDlg: the plug-in's configuration dialog. It owns every page, shows them in
// a tree-navigated sheet and, on OK, makes each page store its values into the
// application object.
#pragma once

#include "Plugins/PluginZNT/console/CustomResponsesPage.h"
#include "Plugins/PluginZNT/console/InfoPage.h"
#include "Plugins/PluginZNT/console/LoggingPage.h"
#include "Plugins/PluginZNT/console/QuickScanPage.h"
#include "Plugins/PluginZNT/console/ScanProgressPage.h"
#include "Plugins/PluginZNT/console/ScanningRulesPage.h"
#include "Plugins/PluginZNT/console/SettingsPage.h"
#include "Plugins/PluginZNT/console/TreeSheetDialog.h"
#include "Plugins/PluginZNT/console/UpdatesPage.h"
#include "Plugins/PluginZNT/console/UserSetupPage.h"
#include "Plugins/PluginZNT/console/VirusListPage.h"
#include "framework/ImageList.h"

class CPluginConfigDlg : public CTreeSheetDialog {
public:
    explicit CPluginConfigDlg(CWnd* pParentWnd = nullptr);
    // Detaches the image list from the icon cache before the members go.
    ~CPluginConfigDlg() override;

    CTreeSheet* GetPageHost() override { return &m_sheet; }

    // Every page's Apply; a refusing page is activated. False only when the Updates page
    // refuses, which keeps the dialog open.
    bool ApplyAll();
    // True: the Progress page goes under Quick scan, expanded, or is activated when it is
    // there already. False: it leaves the navigator.
    void ShowProgressPage(bool bShow);

    // Members in construction order.
    CTreeSheet m_sheet;
    CImageList m_imageList;
    CInfoPage m_pageInfo;
    CSettingsPage m_pageSettings;
    CCustomResponsesPage m_pageCustomResponses;
    CScanningRulesPage m_pageScanningRules;
    CQuickScanPage m_pageQuickScan;
    CScanProgressPage m_pageProgress;
    CUserSetupPage m_pageUserSetup;
    CVirusListPage m_pageVirusLists[8];
    CLoggingPage m_pageLogging;
    CUpdatesPage m_pageUpdates;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // OK, and IDOK from Enter in the dialog or in a page.
    void OnOK() override;
    // IDCANCEL from Escape, the close box or a page.
    void OnCancel() override { OnCancelButton(); }
    void OnCancelButton();
    void OnHelpButton();
    void OnApplyButton() { ApplyAll(); }

    DECLARE_MESSAGE_MAP()

private:
    // Ends a quick scan that still runs, waiting a few seconds at most for its worker, before
    // the engine goes; false when the worker still runs, and the engine must stay.
    bool EndQuickScan() { return m_pageProgress.EndScan(); }
    // The Help button's context for the page; 0 for a page without help.
    DWORD HelpContextOf(const CTabPage* pPage) const;
    bool ApplyOrShow(CPluginPage& page);
};
