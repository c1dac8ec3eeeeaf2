#include "TestSheetDialog.h"

#include "Plugins/PluginZNT/console/IconCache.h"
#include "framework/WinApp.h"

CTestSheetDialog::CTestSheetDialog(int nNavigatorWidth, bool bImages)
    : CTreeSheetDialog(IDD_TEST_SHEET), m_nNavigatorWidth(nNavigatorWidth), m_bImages(bImages) {
    m_nHelpId = IDD_TEST_SHEET;
    m_imageList.Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120);
    HBITMAP hStrip = ::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDB_PAGE_ICONS));
    m_imageList.Add(hStrip, RGB(0, 255, 0));
    ::DeleteObject(hStrip);
    g_iconCache.LoadFromImageList(&m_imageList);
}

CTestSheetDialog::~CTestSheetDialog() { g_iconCache.m_pImageList = nullptr; }

void CTestSheetDialog::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_SHEET, m_sheet); }

BOOL CTestSheetDialog::OnInitDialog() {
    CTreeSheetDialog::OnInitDialog();
    m_sheet.SetImageList(m_bImages ? &m_imageList : nullptr);
    m_sheet.m_nNavigatorWidth = m_nNavigatorWidth;
    m_sheet.AddPage(&m_general);
    m_sheet.AddPage(&m_choices);
    m_sheet.AddPage(&m_general, &m_details, true);
    m_sheet.SetPageTitle(&m_details, "Details");
    m_sheet.SetActivePage(&m_general);
    return TRUE;
}
