#include "Plugins/PluginZNT/console/AdvancedResponseDlg.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"

BEGIN_MESSAGE_MAP(CAdvancedResponseDlg, CDialog)
    ON_BN_CLICKED(IDC_ADVANCED_OK, OnOkButton)
    ON_BN_CLICKED(IDC_ADVANCED_CANCEL, OnCancel)
    ON_BN_CLICKED(ID_HELP, OnHelp)
END_MESSAGE_MAP()

const CAdvancedResponseDlg::Row CAdvancedResponseDlg::kRows[11] = {
    {&CAdvancedResponseDlg::m_nAccessDenied, IDC_ACTION_ACCESS_DENIED, ACT_ACCESS_DENIED},
    {&CAdvancedResponseDlg::m_nCancelled, IDC_ACTION_CANCELLED, ACT_CANCELLED},
    {&CAdvancedResponseDlg::m_nCleaned, IDC_ACTION_CLEANED, ACT_CLEANED},
    {&CAdvancedResponseDlg::m_nCorrupted, IDC_ACTION_CORRUPTED, ACT_CORRUPTED},
    {&CAdvancedResponseDlg::m_nInfected, IDC_ACTION_INFECTED, ACT_INFECTED},
    {&CAdvancedResponseDlg::m_nNotScanned, IDC_ACTION_NOT_SCANNED, ACT_NOT_SCANNED},
    {&CAdvancedResponseDlg::m_nSkipped, IDC_ACTION_SKIPPED, ACT_SKIPPED},
    {&CAdvancedResponseDlg::m_nSuspicious, IDC_ACTION_SUSPICIOUS, ACT_SUSPICIOUS},
    {&CAdvancedResponseDlg::m_nPasswordProtected, IDC_ACTION_PASSWORD_PROTECTED, ACT_PASSWORD_PROTECTED},
    {&CAdvancedResponseDlg::m_nUnexpectedFailure, IDC_ACTION_UNEXPECTED_FAILURE, ACT_UNEXPECTED_FAILURE},
    {&CAdvancedResponseDlg::m_nUnknown, IDC_ACTION_UNKNOWN, ACT_UNKNOWN},
};

CAdvancedResponseDlg::CAdvancedResponseDlg(CWnd* pParentWnd) : CDialog(IDD_ADVANCED_RESPONSE, pParentWnd) {}

void CAdvancedResponseDlg::DoDataExchange(CDataExchange* pDX) {
    for (const Row& row : kRows) DDX_CBIndex(pDX, row.nControlId, this->*row.pMember);
}

void CAdvancedResponseDlg::OnOkButton() {
    if (!UpdateData(TRUE)) return;
    CDialog::OnOK();
}

void CAdvancedResponseDlg::OnHelp() { theApp.ShowHelp(CPluginApp::DialogHelpContext(IDD_ADVANCED_RESPONSE)); }
