/*
 * Fills a tree sheet with three pages and settles on OK which of them comes to the front. The
 * constructor loads the navigator strip into the image list and points the global icon cache at
 * it, and OnInitDialog hands the same list to the sheet. The destructor clears the cache's pointer
 * before the list goes with the other members.
 */
#include "ResponsePagesDialog.h"

#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/WinApp.h"

BEGIN_MESSAGE_MAP(CResponsePagesDialog, CTreeSheetDialog)
    ON_BN_CLICKED(IDC_CONFIG_OK, OnOK)
    ON_BN_CLICKED(IDC_CONFIG_CANCEL, OnCancel)
END_MESSAGE_MAP()

CResponsePagesDialog::CResponsePagesDialog() : CTreeSheetDialog(IDD_CONFIG) {
    m_imageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120);
    HBITMAP hStrip = ::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDB_NAVIGATOR));
    m_imageList.Add(hStrip, RGB(0, 255, 0));
    ::DeleteObject(hStrip);
    g_iconCache.LoadFromImageList(&m_imageList);
}

CResponsePagesDialog::~CResponsePagesDialog() { g_iconCache.m_pImageList = nullptr; }

void CResponsePagesDialog::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_CONFIG_SHEET, m_sheet); }

BOOL CResponsePagesDialog::OnInitDialog() {
    CTreeSheetDialog::OnInitDialog();
    m_sheet.SetImageList(&m_imageList);
    m_sheet.m_nNavigatorWidth = 160;
    m_sheet.AddPage(&m_general);
    m_sheet.AddPage(&m_pageCustomResponses);
    m_sheet.AddPage(&m_pageUpdates);
    m_sheet.SetActivePage(&m_general);
    return TRUE;
}

// A refusal by the custom responses only brings their page forward, and the dialog still closes if
// Updates applies. When both refuse, Updates ends up in front.
void CResponsePagesDialog::OnOK() {
    if (!m_pageCustomResponses.Apply()) m_sheet.SetActivePage(&m_pageCustomResponses);
    if (!m_pageUpdates.Apply()) {
        m_sheet.SetActivePage(&m_pageUpdates);
        return;
    }
    CTreeSheetDialog::OnOK();
}
