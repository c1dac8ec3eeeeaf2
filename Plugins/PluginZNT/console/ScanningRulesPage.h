// CScanningRulesPage: the scanning-rule overrides as rows of a list with check boxes,
// edited one by one; the application object's list is rebuilt from the rows on Apply.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"
#include "framework/ListCtrl.h"

// A row's item data: the comparison in the high 16 bits, the type in the low 16 bits.
DWORD MakeOverrideItemData(int nType, int nComparison);
// "File name", "Site name", else "Content-Type".
const char* GetOverrideTypeName(int nType);
// "Starts with", "Contains", "Equals", else "Ends with".
const char* GetComparisonName(int nComparison);

class CScanningRulesPage : public CPluginPage {
public:
    CScanningRulesPage();

    // Always true.
    bool Apply() override;

    static UINT GetItemType(DWORD_PTR data) { return static_cast<UINT>(data & 0xFFFF); }
    static UINT GetItemComparison(DWORD_PTR data) { return static_cast<UINT>((data >> 16) & 0xFFFF); }

    CListCtrl m_listOverrides;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnNew();
    void OnRemove();
    void OnEdit();
    void OnDblClkList(NMHDR* pNotify, LRESULT* pResult);
    void OnClickList(NMHDR* pNotify, LRESULT* pResult);

    // Runs the edit dialog on the row; OK rewrites it, keeping its check box.
    void EditItem(int nItem);
    // "Edit..." and "Remove" while a row is selected.
    void UpdateButtons() const;

    DECLARE_MESSAGE_MAP()

private:
    int GetSelectedItem() const { return m_listOverrides.GetNextItem(-1, LVNI_SELECTED); }
    void AppendRow(const char* pszText, int nType, int nComparison, BOOL bEnabled) const;
    void SetRow(int nItem, const char* pszText, int nType, int nComparison) const;
};
