#include "Plugins/PluginZNT/console/VirusListPage.h"

#include <iterator>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"

CVirusListPage::CVirusListPage() : CPluginPage(IDD_VIRUS_LIST) {}

BOOL CVirusListPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    RECT rc;
    m_list.GetWindowRect(&rc);
    m_list.InsertColumn(0, "Virus/Trojan", LVCFMT_LEFT, rc.right - rc.left - ::GetSystemMetrics(SM_CXVSCROLL) - 2);
    return TRUE;
}

void CVirusListPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_VIRUS_LIST, m_list);
    DDX_Text(pDX, IDC_VIRUS_COUNT, m_strCount);
}

void CVirusListPage::OnPageActivate() {
    if (m_nList < 0 || m_nList >= static_cast<int>(std::size(theApp.m_virusLists))) return;
    const std::vector<std::string>& names = theApp.m_virusLists[m_nList];
    if (names.empty() || m_list.GetItemCount() > 0) return;
    int count = 0;
    for (const std::string& name : names) {
        ++count;
        m_strCount.Format("%d", count);
        UpdateData(FALSE);
        m_list.InsertItem(count - 1, name.c_str());
    }
}
