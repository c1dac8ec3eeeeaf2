/*
 * Shows the state of the engine and its database as texts taken from theApp when the dialog is
 * initialised; later changes there do not reach the page by themselves. OnInitDialog sets the
 * member strings, DoDataExchange ties them to the controls, and OnCtlColor gives four labels a
 * white ground.
 */
#include "Plugins/PluginZNT/console/InfoPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"

BEGIN_MESSAGE_MAP(CInfoPage, CPluginPage)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {
const char kNotAvailable[] = "Database not available";

bool StandsOnPicture(int nId) {
    return nId == IDC_INFO_PRODUCT || nId == IDC_INFO_COPYRIGHT || nId == IDC_INFO_TRADEMARK ||
           nId == IDC_INFO_ENGINE_NOTICE;
}
}  // namespace

CInfoPage::CInfoPage() : CPluginPage(IDD_INFO) { m_nImage = 5; }

BOOL CInfoPage::OnInitDialog() {
    m_strVersionText = theApp.m_strEngineVersion.c_str();
    // A count of 0 is taken as no database, so the page never shows the number 0.
    if (theApp.m_nBasesRecords != 0)
        m_strPatternsText.Format("%d", theApp.m_nBasesRecords);
    else
        m_strPatternsText = kNotAvailable;
    // An invalid date formats as the empty text.
    m_strUpdatedText =
        theApp.m_basesDate.m_dt != 0.0 ? theApp.m_basesDate.Format("%A, %B %d, %Y") : CString(kNotAvailable);
    const CLastError& lastError = theApp.m_config.m_lastError;
    m_strStatusText = lastError.m_hr == CLastError::kNoFailure ? "Ready." : lastError.m_strMessage.c_str();
    m_strEngineText = theApp.m_config.m_strEngineFolder.c_str();
    m_strDatabaseText = theApp.m_config.m_strBasesFolder.c_str();
    // Called after the strings are set, since the base initialisation runs the exchange that
    // copies them to the controls, as in MFC.
    CPluginPage::OnInitDialog();
    return TRUE;
}

void CInfoPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_INFO_PATTERNS, m_strPatternsText);
    DDX_Text(pDX, IDC_INFO_STATUS, m_strStatusText);
    DDX_Text(pDX, IDC_INFO_UPDATED, m_strUpdatedText);
    DDX_Text(pDX, IDC_INFO_VERSION, m_strVersionText);
    DDX_Text(pDX, IDC_INFO_BASES_FOLDER, m_strDatabaseText);
    DDX_Text(pDX, IDC_INFO_ENGINE_FOLDER, m_strEngineText);
}

HBRUSH CInfoPage::OnCtlColor(HDC hDC, HWND hWndCtrl, UINT nCtlColor) {
    HBRUSH hBrush = CPluginPage::OnCtlColor(hDC, hWndCtrl, nCtlColor);
    if (StandsOnPicture(::GetDlgCtrlID(hWndCtrl))) {
        ::SetBkMode(hDC, TRANSPARENT);
        // A stock brush belongs to the system, so it can be returned at each paint and needs no
        // deletion.
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    return hBrush;
}
