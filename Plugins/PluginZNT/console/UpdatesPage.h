// CUpdatesPage: the proxy that the updater uses to download new bases: whether one is
// used, detected or given by address and port, and its user name and password.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "framework/Controls.h"

class CUpdatesPage : public CPluginPage {
public:
    CUpdatesPage();

    // Refuses, with a message and the focus on the edit concerned, an address, port or
    // user name that the proxy needs and lacks, and a port outside 1 to 65535.
    bool Apply() override;

    CEdit m_editUserName;
    CButton m_btnUseProxy;
    CButton m_btnRequiresAuth;
    CEdit m_editPort;
    CEdit m_editPassword;
    CButton m_btnAutoDetect;
    CEdit m_editAddress;
    UINT m_nPort;
    CString m_strAddress;
    int m_bAutoDetect;
    CString m_strPassword;
    int m_bRequiresAuth;
    CString m_strUserName;
    int m_bUseProxy;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void UpdateControls();
    void OnOptionClicked();

    DECLARE_MESSAGE_MAP()

private:
    bool Refuse(const char* pszText, CEdit& edit);
};
