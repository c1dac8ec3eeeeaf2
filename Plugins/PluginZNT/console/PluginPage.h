// CPluginPage: the base of every page of the configuration dialog, which owns it and
// makes it store its values through Apply.
#pragma once

#include "Plugins/PluginZNT/console/TabPage.h"

class CPluginConfigDlg;

class CPluginPage : public CTabPage {
public:
    // The caption always comes from the template.
    explicit CPluginPage(UINT nTemplateId) : CTabPage(nTemplateId, -1, 0) {}

    virtual CPluginConfigDlg* GetOwnerDialog() const { return m_pOwnerDialog; }
    virtual void SetOwnerDialog(CPluginConfigDlg* pOwnerDialog) { m_pOwnerDialog = pOwnerDialog; }
    // Reads the controls and stores the values into the application object. False when
    // the page refuses; it has then told the user.
    virtual bool Apply() = 0;

    CPluginConfigDlg* m_pOwnerDialog = nullptr;
};
