// CUserSetupPage: whose traffic is scanned: the top-level users and groups of the user
// tree with a check box each, or "Apply plugin to all users".
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "framework/ListCtrl.h"

class CUserEntry;

class CUserSetupPage : public CPluginPage {
public:
    CUserSetupPage();

    // Writes each row's check state into its entry and the switch into the application
    // object; false only when the controls cannot be read.
    bool Apply() override;

    CListCtrl m_listUsers;
    int m_bApplyToAll = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSet();
    void OnClear();
    void OnApplyToAllClicked();

    DECLARE_MESSAGE_MAP()

private:
    // The pop-up menu under the button; the rows that match the chosen item get bCheck.
    void ChooseRows(int nButtonId, const char* const pszItems[3], BOOL bCheck);
    void EnableList() const;
    CUserEntry* GetEntry(int nItem) const { return reinterpret_cast<CUserEntry*>(m_listUsers.GetItemData(nItem)); }
};
