#include "Plugins/PluginZNT/console/SettingsPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/AdvancedResponseDlg.h"
#include "Plugins/PluginZNT/console/HeuristicLevels.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/Controls.h"
#include "framework/DataExchange.h"

BEGIN_MESSAGE_MAP(CSettingsPage, CPluginPage)
    ON_CBN_SELCHANGE(IDC_SETTINGS_ACTION, OnActionSelChange)
    ON_BN_CLICKED(IDC_SETTINGS_HEURISTIC, OnHeuristicsClicked)
    ON_BN_CLICKED(IDC_SETTINGS_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

namespace {
const int kScanOptionBoxes[] = {IDC_SETTINGS_PACKED, IDC_SETTINGS_ARCHIVES, IDC_SETTINGS_EMAIL_DATABASES,
                                IDC_SETTINGS_EMAIL_PLAIN, IDC_SETTINGS_HEURISTIC};

BYTE AsByte(int value) { return value ? 1 : 0; }
}  // namespace

int ResponseActionToIndex(int nAction) { return nAction == 1 || nAction == 2 ? nAction : 0; }

CSettingsPage::CSettingsPage() : CPluginPage(IDD_SETTINGS) {
    m_nImage = 6;
    CopyScanOptions();
    int mode = theApp.m_config.m_actions[ACT_MODE];
    m_nActionIndex = mode == VIRAL_DISCARD ? 1 : mode == VIRAL_CUSTOM ? 2 : 0;
    m_nLevelIndex = HeuristicLevelPosition(theApp.m_config.m_nHeuristicLevel);
}

void CSettingsPage::CopyScanOptions() {
    const CPluginConfig& c = theApp.m_config;
    m_bPacked = c.m_bScanPacked;
    m_bArchives = c.m_bScanArchives;
    m_bEmailDatabases = c.m_bScanEmailDatabase;
    m_bEmailPlain = c.m_bScanEmailPlain;
    m_bHeuristic = c.m_bScanHeuristic;
    m_bRedundant = c.m_bScanRedundant;
}

void CSettingsPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_SETTINGS_ARCHIVES, m_bArchives);
    DDX_Check(pDX, IDC_SETTINGS_EMAIL_DATABASES, m_bEmailDatabases);
    DDX_Check(pDX, IDC_SETTINGS_PACKED, m_bPacked);
    DDX_Check(pDX, IDC_SETTINGS_EMAIL_PLAIN, m_bEmailPlain);
    DDX_Check(pDX, IDC_SETTINGS_HEURISTIC, m_bHeuristic);
    DDX_CBIndex(pDX, IDC_SETTINGS_LEVEL, m_nLevelIndex);
    DDX_CBIndex(pDX, IDC_SETTINGS_ACTION, m_nActionIndex);
}

BOOL CSettingsPage::OnInitDialog() {
    CPluginPage::OnInitDialog();  // the lists are still empty: only the boxes take their states

    CComboBox action(GetDlgItem(IDC_SETTINGS_ACTION));
    m_nQuarantineItem = action.AddString("Quarantine File");
    m_nDiscardItem = action.AddString("Discard File");
    m_nCustomItem = action.AddString("Custom");
    CopyScanOptions();
    int mode = theApp.m_config.m_actions[ACT_MODE];
    m_nActionIndex = mode == VIRAL_DISCARD ? m_nDiscardItem : mode == VIRAL_CUSTOM ? m_nCustomItem : m_nQuarantineItem;

    HWND hLevel = GetDlgItem(IDC_SETTINGS_LEVEL);
    FillHeuristicLevels(hLevel, &m_nLowItem, &m_nMediumItem, &m_nHighItem);
    m_nLevelIndex = HeuristicLevelItem(theApp.m_config.m_nHeuristicLevel, m_nLowItem, m_nMediumItem, m_nHighItem);

    OnActionSelChange();
    for (int id : kScanOptionBoxes) ::EnableWindow(GetDlgItem(id), TRUE);
    action.EnableWindow(TRUE);
    ::EnableWindow(hLevel, m_bHeuristic != 0);
    return TRUE;
}

void CSettingsPage::OnActionSelChange() {
    int selected = CComboBox(GetDlgItem(IDC_SETTINGS_ACTION)).GetCurSel();
    bool custom = selected != CB_ERR ? selected == m_nCustomItem : m_nActionIndex == m_nCustomItem;
    ::EnableWindow(GetDlgItem(IDC_SETTINGS_ADVANCED), custom);
}

void CSettingsPage::OnHeuristicsClicked() {
    UpdateData(TRUE);  // a failed read leaves the members as they were
    ::EnableWindow(GetDlgItem(IDC_SETTINGS_LEVEL), m_bHeuristic != 0);
}

void CSettingsPage::OnAdvanced() {
    int* actions = theApp.m_config.m_actions;
    // Owned by the configuration dialog, which is disabled meanwhile: a second dialog, or
    // the dialog's OK, cannot run under this one.
    CAdvancedResponseDlg dialog(this);
    for (const CAdvancedResponseDlg::Row& row : CAdvancedResponseDlg::kRows)
        dialog.*row.pMember = ResponseActionToIndex(actions[row.nSlot]);
    if (dialog.DoModal() != IDOK) return;
    for (const CAdvancedResponseDlg::Row& row : CAdvancedResponseDlg::kRows)
        actions[row.nSlot] = ResponseActionToIndex(dialog.*row.pMember);
}

bool CSettingsPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    CPluginConfig& c = theApp.m_config;
    c.m_bScanPacked = AsByte(m_bPacked);
    c.m_bScanArchives = AsByte(m_bArchives);
    c.m_bScanEmailDatabase = AsByte(m_bEmailDatabases);
    c.m_bScanEmailPlain = AsByte(m_bEmailPlain);
    c.m_bScanHeuristic = AsByte(m_bHeuristic);
    c.m_bScanRedundant = AsByte(m_bRedundant);
    // A list that failed to fill has no entry to match: its index is below 0.
    if (m_nActionIndex >= 0) {
        if (m_nActionIndex == m_nDiscardItem)
            c.m_actions[ACT_MODE] = VIRAL_DISCARD;
        else if (m_nActionIndex == m_nCustomItem)
            c.m_actions[ACT_MODE] = VIRAL_CUSTOM;
        else if (m_nActionIndex == m_nQuarantineItem)
            c.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
    }
    if (int level = HeuristicLevelOfItem(m_nLevelIndex, m_nLowItem, m_nMediumItem, m_nHighItem))
        c.m_nHeuristicLevel = level;
    return true;
}
