/*
 * Builds the tree of configuration pages and closes it down in an order that keeps the scan engine
 * loaded while a quick scan may still call it. The constructor fills the icon list, and
 * OnInitDialog gives the pages their owner and fills the navigator; the scan pages reach each
 * other through that owner. OK ends a running scan, unloads the engine and then applies the pages,
 * while Cancel leaves out the applying.
 */
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"

#include <iterator>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/UniqueHandle.h"
#include "framework/WinApp.h"

BEGIN_MESSAGE_MAP(CPluginConfigDlg, CTreeSheetDialog)
    ON_BN_CLICKED(IDC_CONFIG_APPLY, OnApplyButton)
    ON_BN_CLICKED(IDC_CONFIG_CANCEL, OnCancelButton)
    ON_BN_CLICKED(IDC_CONFIG_HELP, OnHelpButton)
    ON_BN_CLICKED(IDC_CONFIG_OK, OnOK)
END_MESSAGE_MAP()

namespace {
const char* const kVirusListCaptions[] = {
    "Virus List: 123",    "Virus List: A to C", "Virus List: D to G", "Virus List: H to L",
    "Virus List: M to R", "Virus List: S to U", "Virus List: V to W", "Virus List: X to Z",
};
const COLORREF kIconMask = RGB(0, 255, 0);
const int kNavigatorWidth = 160;
}  // namespace

CPluginConfigDlg::CPluginConfigDlg(CWnd* pParentWnd) : CTreeSheetDialog(IDD_CONFIG, pParentWnd) {
    m_nHelpId = IDD_CONFIG;
    m_imageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120);
    CUniqueBitmap strip(::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDB_NAVIGATOR)));
    m_imageList.Add(strip.Get(), kIconMask);
    g_iconCache.LoadFromImageList(&m_imageList);
    // The index is also the one into kVirusListCaptions: page 1 gets list 1 and the caption "Virus
    // List: A to C".
    for (int i = 0; i < static_cast<int>(std::size(m_pageVirusLists)); ++i) m_pageVirusLists[i].m_nList = i;
}

CPluginConfigDlg::~CPluginConfigDlg() { g_iconCache.m_pImageList = nullptr; }

void CPluginConfigDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_CONFIG_SHEET, m_sheet); }

BOOL CPluginConfigDlg::OnInitDialog() {
    CTreeSheetDialog::OnInitDialog();
    for (int i = 0; i < static_cast<int>(std::size(m_pageVirusLists)); ++i)
        m_pageVirusLists[i].m_strCaption = kVirusListCaptions[i];

    // The Progress page gets its owner here although it is not added below; ShowProgressPage adds
    // it when a scan starts.
    m_pageInfo.SetOwnerDialog(this);
    m_pageSettings.SetOwnerDialog(this);
    m_pageCustomResponses.SetOwnerDialog(this);
    m_pageScanningRules.SetOwnerDialog(this);
    m_pageQuickScan.SetOwnerDialog(this);
    m_pageProgress.SetOwnerDialog(this);
    m_pageUserSetup.SetOwnerDialog(this);
    m_pageUpdates.SetOwnerDialog(this);
    for (CVirusListPage& page : m_pageVirusLists) page.SetOwnerDialog(this);
    m_pageLogging.SetOwnerDialog(this);

    m_sheet.SetImageList(&m_imageList);
    m_sheet.m_nNavigatorWidth = kNavigatorWidth;

    HTREEITEM hInfo = m_sheet.AddPage(&m_pageInfo);
    m_sheet.AddPage(&m_pageSettings);
    m_sheet.AddPage(&m_pageScanningRules);
    m_sheet.AddPage(&m_pageUserSetup);
    m_sheet.AddPage(&m_pageCustomResponses);
    m_sheet.AddPage(&m_pageQuickScan);
    m_sheet.AddPage(&m_pageUpdates);
    if (theApp.m_bSessionLoggingCapable) m_sheet.AddPage(&m_pageLogging);

    // The first list stands for all eight: when it is empty, no virus list page is added under the
    // Info page.
    if (!theApp.m_virusLists[0].empty())
        for (CVirusListPage& page : m_pageVirusLists) m_sheet.AddPage(hInfo, &page, false);

    m_sheet.SetActivePage(&m_pageInfo);
    return TRUE;
}

bool CPluginConfigDlg::ApplyOrShow(CPluginPage& page) {
    if (page.Apply()) return true;
    m_sheet.SetActivePage(&page);
    return false;
}

// A refusal does not stop the run, so later pages still store their values, and of several
// refusing pages the last stays active. A refusal by Updates returns before Logging is applied.
bool CPluginConfigDlg::ApplyAll() {
    ApplyOrShow(m_pageInfo);
    ApplyOrShow(m_pageSettings);
    ApplyOrShow(m_pageCustomResponses);
    ApplyOrShow(m_pageScanningRules);
    ApplyOrShow(m_pageQuickScan);
    ApplyOrShow(m_pageProgress);
    ApplyOrShow(m_pageUserSetup);
    // Only a refusal of the Updates page keeps the dialog open.
    if (!ApplyOrShow(m_pageUpdates)) return false;
    // Only the host's session logging makes the Logging page part of the dialog.
    if (theApp.m_bSessionLoggingCapable) ApplyOrShow(m_pageLogging);
    return true;
}

// The scan has to end first because its worker uses the engine. If Updates then refuses, the
// dialog stays open after the unload; the next quick scan initialises the engine when its state is
// not ready.
void CPluginConfigDlg::OnOK() {
    // The engine stays loaded under a quick-scan worker that would not end.
    if (EndQuickScan()) theApp.UnloadEngine();  // its result changes nothing here
    if (ApplyAll()) CTreeSheetDialog::OnOK();
}

// Values stored earlier through the Apply button are kept.
void CPluginConfigDlg::OnCancelButton() {
    if (EndQuickScan()) theApp.UnloadEngine();
    EndDialog(IDCANCEL);
}

void CPluginConfigDlg::ShowProgressPage(bool bShow) {
    if (!bShow)
        m_sheet.RemovePage(&m_pageProgress);
    else if (m_sheet.GetPageIndex(&m_pageProgress) < 0)
        m_sheet.AddPage(&m_pageQuickScan, &m_pageProgress, true);
    else
        m_sheet.SetActivePage(&m_pageProgress);
}

DWORD CPluginConfigDlg::HelpContextOf(const CTabPage* pPage) const {
    return pPage ? CPluginApp::DialogHelpContext(static_cast<DWORD>(pPage->m_nTemplateId)) : 0;
}

void CPluginConfigDlg::OnHelpButton() { theApp.ShowHelp(HelpContextOf(m_sheet.GetActivePage())); }
