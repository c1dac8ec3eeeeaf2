#include "Plugins/PluginZNT/console/ScanningRulesPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/EditOverrideDlg.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/Override.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"

namespace {
const int kNavigatorImage = 14;
const int kTypeColumnWidth = 95;
const int kComparisonColumnWidth = 75;
const int kTextColumnMargin = 174;  // the two other columns and the list's frame
}  // namespace

DWORD MakeOverrideItemData(int nType, int nComparison) {
    return (static_cast<DWORD>(nComparison) & 0xFFFF) << 16 | (static_cast<DWORD>(nType) & 0xFFFF);
}

const char* GetOverrideTypeName(int nType) {
    switch (nType) {
    case OVERRIDE_FILE_NAME: return "File name";
    case OVERRIDE_SITE_NAME: return "Site name";
    default: return "Content-Type";
    }
}

const char* GetComparisonName(int nComparison) {
    switch (nComparison) {
    case COMPARE_STARTS_WITH: return "Starts with";
    case COMPARE_CONTAINS: return "Contains";
    case COMPARE_EQUALS: return "Equals";
    default: return "Ends with";
    }
}

BEGIN_MESSAGE_MAP(CScanningRulesPage, CPluginPage)
    ON_BN_CLICKED(IDC_RULES_NEW, OnNew)
    ON_BN_CLICKED(IDC_RULES_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_RULES_EDIT, OnEdit)
    ON_NOTIFY(NM_DBLCLK, IDC_RULES_LIST, OnDblClkList)
    ON_NOTIFY(NM_CLICK, IDC_RULES_LIST, OnClickList)
END_MESSAGE_MAP()

CScanningRulesPage::CScanningRulesPage() : CPluginPage(IDD_SCANNING_RULES) { m_nImage = kNavigatorImage; }

void CScanningRulesPage::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_RULES_LIST, m_listOverrides); }

BOOL CScanningRulesPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    RECT rc{};
    m_listOverrides.GetWindowRect(&rc);
    int textWidth = (rc.right - rc.left) - ::GetSystemMetrics(SM_CXVSCROLL) - kTextColumnMargin;
    m_listOverrides.InsertColumn(0, "Text", LVCFMT_LEFT, textWidth);
    m_listOverrides.InsertColumn(0, "Type", LVCFMT_LEFT, kTypeColumnWidth);
    m_listOverrides.InsertColumn(1, "Comparison", LVCFMT_LEFT, kComparisonColumnWidth);
    m_listOverrides.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);

    m_listOverrides.DeleteAllItems();
    for (const COverride& o : theApp.m_config.m_overrides)
        AppendRow(o.m_strLocation.c_str(), o.m_nType, o.m_nComparison, o.m_bEnabled != 0);

    m_listOverrides.EnableWindow(TRUE);
    ::EnableWindow(GetDlgItem(IDC_RULES_NEW), TRUE);
    UpdateButtons();
    return TRUE;
}

void CScanningRulesPage::AppendRow(const char* pszText, int nType, int nComparison, BOOL bEnabled) const {
    int nItem = m_listOverrides.InsertItem(m_listOverrides.GetItemCount(), GetOverrideTypeName(nType));
    if (nItem < 0) return;
    SetRow(nItem, pszText, nType, nComparison);
    m_listOverrides.SetCheck(nItem, bEnabled);
}

void CScanningRulesPage::SetRow(int nItem, const char* pszText, int nType, int nComparison) const {
    m_listOverrides.SetItemData(nItem, MakeOverrideItemData(nType, nComparison));
    m_listOverrides.SetItemText(nItem, 2, pszText);
    m_listOverrides.SetItemText(nItem, 0, GetOverrideTypeName(nType));
    m_listOverrides.SetItemText(nItem, 1, GetComparisonName(nComparison));
}

void CScanningRulesPage::UpdateButtons() const {
    BOOL bSelected = m_listOverrides.GetItemCount() > 0 && GetSelectedItem() >= 0;
    ::EnableWindow(GetDlgItem(IDC_RULES_REMOVE), bSelected);
    ::EnableWindow(GetDlgItem(IDC_RULES_EDIT), bSelected);
}

void CScanningRulesPage::OnNew() {
    AppendRow("Site Name", OVERRIDE_SITE_NAME, COMPARE_ENDS_WITH, TRUE);
    EditItem(m_listOverrides.GetItemCount() - 1);
}

void CScanningRulesPage::OnEdit() {
    int nItem = GetSelectedItem();
    if (nItem >= 0) EditItem(nItem);
}

void CScanningRulesPage::OnDblClkList(NMHDR*, LRESULT* pResult) {
    int nItem = GetSelectedItem();
    if (nItem < 0) return;
    EditItem(nItem);
    *pResult = 0;
}

void CScanningRulesPage::OnClickList(NMHDR*, LRESULT* pResult) {
    UpdateButtons();
    *pResult = 0;
}

void CScanningRulesPage::EditItem(int nItem) {
    if (nItem < 0) return;
    DWORD_PTR data = m_listOverrides.GetItemData(nItem);
    // Owned by the configuration dialog, which is disabled meanwhile: the rows and the
    // page cannot change under the edit.
    CEditOverrideDlg dialog(static_cast<int>(GetItemType(data)), static_cast<int>(GetItemComparison(data)),
                            m_listOverrides.GetItemText(nItem, 2), this);
    if (dialog.DoModal() != IDOK) return;
    SetRow(nItem, dialog.GetText(), dialog.GetType(), dialog.GetComparison());
}

void CScanningRulesPage::OnRemove() {
    int nItem = GetSelectedItem();
    if (nItem < 0) return;
    CString question;
    question.Format("Are you sure you want to delete '%s'?", m_listOverrides.GetItemText(nItem, 0).GetString());
    if (AfxMessageBox(m_hWnd, question, MB_YESNO | MB_ICONQUESTION, "Confirm Delete") != IDYES) return;
    m_listOverrides.DeleteItem(nItem);
    UpdateButtons();
}

bool CScanningRulesPage::Apply() {
    if (!m_hWnd) return true;  // no rows were ever shown: the stored list stays
    std::list<COverride>& overrides = theApp.m_config.m_overrides;
    overrides.clear();
    for (int i = 0; i < m_listOverrides.GetItemCount(); ++i) {
        DWORD_PTR data = m_listOverrides.GetItemData(i);
        COverride o;
        o.m_strLocation = m_listOverrides.GetItemText(i, 2).GetString();
        o.m_nType = static_cast<INT32>(GetItemType(data));
        o.m_nComparison = static_cast<INT32>(GetItemComparison(data));
        o.m_bEnabled = m_listOverrides.GetCheck(i) ? 1 : 0;
        overrides.push_back(o);
    }
    return true;
}
