#include "Plugins/PluginZNT/console/UpdatesPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"

BEGIN_MESSAGE_MAP(CUpdatesPage, CPluginPage)
    ON_BN_CLICKED(IDC_PROXY_USE, OnOptionClicked)
    ON_BN_CLICKED(IDC_PROXY_AUTO_DETECT, OnOptionClicked)
    ON_BN_CLICKED(IDC_PROXY_REQUIRES_AUTH, OnOptionClicked)
END_MESSAGE_MAP()

CUpdatesPage::CUpdatesPage() : CPluginPage(IDD_UPDATES) {
    m_nImage = 10;
    const CUpdaterProxy& proxy = theApp.m_config.m_proxy;
    m_bUseProxy = proxy.m_block.bUse;
    m_bAutoDetect = proxy.m_block.bAutoDetect;
    m_bRequiresAuth = proxy.m_block.bRequiresAuth;
    m_strAddress = proxy.m_strAddress.c_str();
    m_nPort = static_cast<UINT>(proxy.m_block.nPort);
    m_strUserName = proxy.m_strLoginName.c_str();
    m_strPassword = proxy.m_strPassword.c_str();
}

void CUpdatesPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PROXY_USER_NAME, m_editUserName);
    DDX_Control(pDX, IDC_PROXY_USE, m_btnUseProxy);
    DDX_Control(pDX, IDC_PROXY_REQUIRES_AUTH, m_btnRequiresAuth);
    DDX_Control(pDX, IDC_PROXY_PORT, m_editPort);
    DDX_Control(pDX, IDC_PROXY_PASSWORD, m_editPassword);
    DDX_Control(pDX, IDC_PROXY_AUTO_DETECT, m_btnAutoDetect);
    DDX_Control(pDX, IDC_PROXY_ADDRESS, m_editAddress);
    // An emptied port that no proxy or auto detection uses keeps the stored one: neither
    // leaving the page nor OK reports it.
    bool portUnused = m_btnUseProxy.GetCheck() != BST_CHECKED || m_btnAutoDetect.GetCheck() == BST_CHECKED;
    if (!pDX->m_bSaveAndValidate || !portUnused || !m_editPort.GetWindowText().IsEmpty())
        DDX_Text(pDX, IDC_PROXY_PORT, m_nPort);
    DDX_Text(pDX, IDC_PROXY_ADDRESS, m_strAddress);
    DDX_Check(pDX, IDC_PROXY_AUTO_DETECT, m_bAutoDetect);
    DDX_Text(pDX, IDC_PROXY_PASSWORD, m_strPassword);
    DDX_Check(pDX, IDC_PROXY_REQUIRES_AUTH, m_bRequiresAuth);
    DDX_Text(pDX, IDC_PROXY_USER_NAME, m_strUserName);
    DDX_Check(pDX, IDC_PROXY_USE, m_bUseProxy);
}

BOOL CUpdatesPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CUpdatesPage::UpdateControls() {
    // The boxes alone: the whole exchange reads the port first, so an emptied port would
    // be reported at every click and the boxes' members would not follow it.
    m_bUseProxy = m_btnUseProxy.GetCheck();
    m_bAutoDetect = m_btnAutoDetect.GetCheck();
    m_bRequiresAuth = m_btnRequiresAuth.GetCheck();
    bool use = m_bUseProxy != 0;
    bool given = use && !m_bAutoDetect;
    bool auth = use && m_bRequiresAuth;
    m_btnAutoDetect.EnableWindow(use);
    m_editAddress.EnableWindow(given);
    m_editPort.EnableWindow(given);
    m_btnRequiresAuth.EnableWindow(use);
    m_editUserName.EnableWindow(auth);
    m_editPassword.EnableWindow(auth);
}

void CUpdatesPage::OnOptionClicked() { UpdateControls(); }

bool CUpdatesPage::Refuse(const char* pszText, CEdit& edit) {
    AfxMessageBox(m_hWnd, pszText, MB_OK | MB_ICONEXCLAMATION);
    edit.SetFocus();
    return false;
}

// A port text that the exchange cannot read has been reported by it, with the focus on
// the port: the page then refuses rather than store values the edits no longer show.
bool CUpdatesPage::Apply() {
    if (m_bUseProxy) {
        if (!m_bAutoDetect && m_editAddress.GetWindowText().IsEmpty())
            return Refuse("Server address cannot be empty", m_editAddress);
        if (!m_bAutoDetect && m_editPort.GetWindowText().IsEmpty()) return Refuse("Port cannot be empty", m_editPort);
        if (m_btnRequiresAuth.GetCheck() == BST_CHECKED && m_editUserName.GetWindowText().IsEmpty())
            return Refuse("Username cannot be empty", m_editUserName);
        if (!UpdateData(TRUE)) return false;
        if (!m_bAutoDetect && (m_nPort < 1 || m_nPort > 65535))
            return Refuse("Port must be between 1 and 65535", m_editPort);
    }
    if (!UpdateData(TRUE)) return false;

    CUpdaterProxy& proxy = theApp.m_config.m_proxy;
    proxy.m_block.bUse = m_bUseProxy != 0;
    proxy.m_block.bAutoDetect = m_bAutoDetect != 0;
    proxy.m_block.bBypassLocal = 0;
    proxy.m_block.bRequiresAuth = m_bRequiresAuth != 0;
    proxy.SetAddress(m_strAddress);
    proxy.m_block.nPort = static_cast<INT32>(m_nPort);
    proxy.SetLoginName(m_strUserName);
    proxy.SetPassword(m_strPassword);
    return true;
}
