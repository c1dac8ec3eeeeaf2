// CInfoPage: the first page of the configuration dialog: the product and legal lines
// over the picture, and the engine's version, status, bases and folders.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "framework/String.h"

class CInfoPage : public CPluginPage {
public:
    CInfoPage();

    // Shows values only.
    bool Apply() override { return true; }

    CString m_strPatternsText;
    CString m_strStatusText;
    CString m_strUpdatedText;
    CString m_strVersionText;
    CString m_strDatabaseText;
    CString m_strEngineText;

protected:
    // The texts come from the application object once, when the window is created.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The lines over the picture draw without a background of their own.
    HBRUSH OnCtlColor(HDC hDC, HWND hWndCtrl, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()
};
