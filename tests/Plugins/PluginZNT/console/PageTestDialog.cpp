/*
 * Cuts the navigator's icons from one bitmap strip, shares the list through the global icon cache
 * while the dialog lives, and puts two pages on the sheet. OK closes the dialog only when both
 * pages apply.
 */
#include "PageTestDialog.h"

#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/WinApp.h"

BEGIN_MESSAGE_MAP(CPageTestDialog, CTreeSheetDialog)
    ON_BN_CLICKED(IDC_CONFIG_OK, OnOK)
    ON_BN_CLICKED(IDC_CONFIG_CANCEL, OnCancel)
END_MESSAGE_MAP()

CPageTestDialog::CPageTestDialog() : CTreeSheetDialog(IDD_CONFIG) {
    m_imageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120);
    HBITMAP hStrip = ::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDB_NAVIGATOR));
    m_imageList.Add(hStrip, RGB(0, 255, 0));
    ::DeleteObject(hStrip);
    g_iconCache.LoadFromImageList(&m_imageList);
}

// The cache is global and outlives this dialog, so its pointer goes before m_imageList is
// destroyed.
CPageTestDialog::~CPageTestDialog() { g_iconCache.m_pImageList = nullptr; }

void CPageTestDialog::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_CONFIG_SHEET, m_sheet); }

BOOL CPageTestDialog::OnInitDialog() {
    CTreeSheetDialog::OnInitDialog();
    m_sheet.SetImageList(&m_imageList);
    m_sheet.m_nNavigatorWidth = 160;
    m_sheet.AddPage(&m_pageScanningRules);
    m_sheet.AddPage(&m_pageUserSetup);
    m_sheet.SetActivePage(&m_pageScanningRules);
    return TRUE;
}

void CPageTestDialog::OnOK() {
    bool applied = m_pageScanningRules.Apply();
    // Apply stands left of && so that this page is applied even when the first one has refused.
    applied = m_pageUserSetup.Apply() && applied;
    if (applied) EndDialog(IDOK);
}
