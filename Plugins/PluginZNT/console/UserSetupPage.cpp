#include "Plugins/PluginZNT/console/UserSetupPage.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "framework/DataExchange.h"
#include "framework/Menu.h"
#include "framework/MessageBox.h"

namespace {
const int kUserImage = 1;
const int kGroupImage = 2;
const int kNameColumnWidth = 130;
const int kDescriptionMargin = 6;

// The pop-up menus' commands.
const UINT kAllUsers = 1977;
const UINT kAllGroups = 1978;
const UINT kEveryone = 1979;

const char* const kSetItems[] = {"Add all users", "Add all groups", "Add everyone"};
const char* const kClearItems[] = {"Clear all users", "Clear all groups", "Clear everyone"};

// A group is any non-zero kind, as its icon shows; users are the rest.
bool Matches(UINT nCommand, const CUserEntry& entry) {
    switch (nCommand) {
    case kAllUsers: return entry.m_bGroup == 0;
    case kAllGroups: return entry.m_bGroup != 0;
    default: return true;
    }
}
}  // namespace

BEGIN_MESSAGE_MAP(CUserSetupPage, CPluginPage)
    ON_BN_CLICKED(IDC_USERS_SET, OnSet)
    ON_BN_CLICKED(IDC_USERS_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_USERS_APPLY_TO_ALL, OnApplyToAllClicked)
END_MESSAGE_MAP()

CUserSetupPage::CUserSetupPage() : CPluginPage(IDD_USER_SETUP) { m_nImage = kUserImage; }

void CUserSetupPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_USERS_LIST, m_listUsers);
    DDX_Check(pDX, IDC_USERS_APPLY_TO_ALL, m_bApplyToAll);
}

BOOL CUserSetupPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    int scrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    RECT rc{};
    m_listUsers.GetWindowRect(&rc);
    m_listUsers.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_listUsers.SetImageList(g_iconCache.m_pImageList ? g_iconCache.m_pImageList->Get() : nullptr, LVSIL_SMALL);
    m_listUsers.InsertColumn(0, "Scanning enabled for", LVCFMT_LEFT, kNameColumnWidth);
    m_listUsers.InsertColumn(1, "Description", LVCFMT_LEFT,
                             (rc.right - rc.left) - scrollBarWidth - kDescriptionMargin - kNameColumnWidth);

    for (const auto& [name, pEntry] : g_userList.m_map) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = m_listUsers.GetItemCount();
        item.pszText = const_cast<char*>(name.c_str());
        item.iImage = pEntry->m_bGroup ? kGroupImage : kUserImage;
        item.lParam = reinterpret_cast<LPARAM>(pEntry.get());
        int nItem = m_listUsers.InsertItem(&item);
        if (nItem < 0) continue;
        m_listUsers.SetItemText(nItem, 1, pEntry->m_strDescription.c_str());
        m_listUsers.SetCheck(nItem, pEntry->m_nState != 0);
    }

    m_bApplyToAll = theApp.m_config.m_bApplyToAllUsers ? 1 : 0;
    UpdateData(FALSE);
    EnableList();
    return TRUE;
}

void CUserSetupPage::EnableList() const {
    BOOL bEnable = m_bApplyToAll == 0;
    m_listUsers.EnableWindow(bEnable);
    ::EnableWindow(GetDlgItem(IDC_USERS_SET), bEnable);
    ::EnableWindow(GetDlgItem(IDC_USERS_CLEAR), bEnable);
}

void CUserSetupPage::OnApplyToAllClicked() {
    if (!UpdateData(TRUE)) return;
    EnableList();
    if (m_bApplyToAll == 0 && m_listUsers.GetItemCount() == 0)
        AfxMessageBox(m_hWnd,
                      "You will need to disconnect and reconnect Mardock to see the list of users published to the "
                      "plugin.",
                      MB_OK | MB_ICONINFORMATION);
}

void CUserSetupPage::OnSet() { ChooseRows(IDC_USERS_SET, kSetItems, TRUE); }

void CUserSetupPage::OnClear() { ChooseRows(IDC_USERS_CLEAR, kClearItems, FALSE); }

void CUserSetupPage::ChooseRows(int nButtonId, const char* const pszItems[3], BOOL bCheck) {
    RECT rc{};
    ::GetWindowRect(GetDlgItem(nButtonId), &rc);
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    menu.AppendMenu(MF_STRING, kAllUsers, pszItems[0]);
    menu.AppendMenu(MF_STRING, kAllGroups, pszItems[1]);
    menu.AppendMenu(MF_STRING, kEveryone, pszItems[2]);
    UINT nCommand = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, rc.left, rc.bottom, m_hWnd));
    if (nCommand == 0) return;
    for (int i = 0; i < m_listUsers.GetItemCount(); ++i) {
        const CUserEntry* pEntry = GetEntry(i);
        if (pEntry && Matches(nCommand, *pEntry)) m_listUsers.SetCheck(i, bCheck);
    }
}

bool CUserSetupPage::Apply() {
    if (!UpdateData(TRUE)) return false;
    for (int i = 0; i < m_listUsers.GetItemCount(); ++i)
        if (CUserEntry* pEntry = GetEntry(i)) pEntry->m_nState = m_listUsers.GetCheck(i) ? 1 : 0;
    theApp.m_config.m_bApplyToAllUsers = m_bApplyToAll == 1 ? 1 : 0;
    return true;
}
