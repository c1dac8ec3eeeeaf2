// The User setup page, driven by control ids in the configuration dialog: the rows of the user
// tree, "Apply plugin to all users", the Set and Clear menus, and OK writing back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "sdk/host/HostCodes.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"

namespace {
using gui::IsEnabled;

const char kReconnect[] =
    "You will need to disconnect and reconnect Mardock to see the list of users published to the plugin.";

// Users and groups added out of order; "staff" is a group of the host's own kind 2.
void FillUsers() {
    g_userList.RemoveAll();
    g_userList.Add("staff", "Everyone on the staff", 2, 0, 0, 0);
    g_userList.Add("alice", "Alice Example", 0, 1, 0, 0);
    g_userList.Add("Bob", "", 0, 0, 0, 0);
    g_userList.Add("Alice", "the group", 1, 7, 0, 0);
    g_userList.Add("admins", "", 1, 0, 0, 0);
    g_userList.Find("admins")->AddChild("carol", "", 0, 0, 0, 0);
}

std::vector<int> States() {
    std::vector<int> states;
    for (const auto& [name, pEntry] : g_userList.m_map) states.push_back(pEntry->m_nState);
    return states;
}

class UserSetupPage : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
        FillUsers();
        theApp.m_config.m_bApplyToAllUsers = 0;
    }
    static DWORD Run(const std::function<void(HWND, HWND, const CListCtrl&)>& script) {
        return console::ShowListPage("User setup", IDC_USERS_LIST, script);
    }
};
}  // namespace

TEST_F(UserSetupPage, RowsInNameOrderWithIconsAndSelection) {
    Run([&](HWND hDialog, HWND, const CListCtrl& list) {
        RECT rc{};
        list.GetWindowRect(&rc);
        const int descriptionWidth = (rc.right - rc.left) - ::GetSystemMetrics(SM_CXVSCROLL) - 6 - 130;
        EXPECT_EQ((std::vector<std::string>{"Scanning enabled for 130", "Description " + std::to_string(descriptionWidth)}),
                  gui::Columns(list));
        EXPECT_EQ((std::vector<std::string>{"Alice", "Bob", "admins", "alice", "staff"}), gui::ColumnTexts(list, 0));
        EXPECT_EQ((std::vector<std::string>{"the group", "", "", "Alice Example", "Everyone on the staff"}),
                  gui::ColumnTexts(list, 1));
        std::vector<int> images;
        for (int i = 0; i < list.GetItemCount(); ++i) images.push_back(gui::ItemImage(list, i));
        EXPECT_EQ((std::vector<int>{2, 1, 2, 1, 2}), images);
        EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0}), gui::Checks(list));
        EXPECT_EQ(g_iconCache.m_pImageList->Get(),
                  reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)));
        ::PostMessageA(hDialog, WM_CLOSE, 0, 0);
    });
}

TEST_F(UserSetupPage, ApplyToAllDisablesTheListAndAnEmptyListAsksToReconnect) {
    theApp.m_config.m_bApplyToAllUsers = 1;
    Run([&](HWND, HWND hPage, const CListCtrl&) {
        auto enabled = [&] {
            return std::vector<bool>{IsEnabled(hPage, IDC_USERS_LIST), IsEnabled(hPage, IDC_USERS_SET),
                                     IsEnabled(hPage, IDC_USERS_CLEAR)};
        };
        const std::vector<bool> none{false, false, false}, all{true, true, true};
        EXPECT_EQ(BST_CHECKED, ::SendDlgItemMessageA(hPage, IDC_USERS_APPLY_TO_ALL, BM_GETCHECK, 0, 0));
        EXPECT_EQ(none, enabled());
        gui::Click(hPage, IDC_USERS_APPLY_TO_ALL);
        EXPECT_TRUE(gui::WaitUntil([&] { return enabled() == all; }));
        EXPECT_EQ(nullptr, gui::WaitForBoxWithText(hPage, kReconnect, 300)) << "the list has rows";
        gui::Click(hPage, IDC_USERS_APPLY_TO_ALL);
        EXPECT_TRUE(gui::WaitUntil([&] { return enabled() == none; }));
    });

    g_userList.RemoveAll();
    Run([&](HWND, HWND hPage, const CListCtrl&) {
        gui::Click(hPage, IDC_USERS_APPLY_TO_ALL);
        HWND hBox = gui::WaitForBoxWithText(hPage, kReconnect);
        ASSERT_NE(nullptr, hBox);
        gui::ExpectModalToDialog(::GetAncestor(hPage, GA_ROOT), hBox, hPage, IDC_USERS_SET);
        gui::CloseMessageBox(hBox);
    });
}

TEST_F(UserSetupPage, SetAndClearMenusCheckTheirRowsAndADismissedMenuNone) {
    // Rows: Alice (group), Bob, admins (group), alice, staff (group of kind 2).
    struct Case {
        int button;
        int downs;  // 0: dismissed with Escape
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {IDC_USERS_SET, 1, {0, 0, 0, 0, 0}, {0, 1, 0, 1, 0}},    // Add all users
        {IDC_USERS_SET, 2, {0, 1, 0, 0, 0}, {1, 1, 1, 0, 1}},    // Add all groups
        {IDC_USERS_SET, 3, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},    // Add everyone
        {IDC_USERS_SET, 0, {0, 1, 0, 0, 1}, {0, 1, 0, 0, 1}},
        {IDC_USERS_CLEAR, 1, {1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}},  // Clear all users
        {IDC_USERS_CLEAR, 2, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 0}},  // Clear all groups
        {IDC_USERS_CLEAR, 3, {1, 0, 1, 1, 0}, {0, 0, 0, 0, 0}},  // Clear everyone
        {IDC_USERS_CLEAR, 0, {1, 0, 1, 1, 0}, {1, 0, 1, 1, 0}},
    };
    Run([&](HWND, HWND hPage, const CListCtrl& list) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.button << " down " << c.downs);
            gui::SetChecks(list, c.before);
            gui::Click(hPage, c.button);
            HWND hMenu = gui::WaitForMenu(hPage);
            ASSERT_NE(nullptr, hMenu);
            if (c.button == IDC_USERS_SET)
                EXPECT_EQ((std::vector<std::string>{"1977 Add all users", "1978 Add all groups", "1979 Add everyone"}),
                          gui::MenuItemTexts(hMenu));
            else
                EXPECT_EQ((std::vector<std::string>{"1977 Clear all users", "1978 Clear all groups", "1979 Clear everyone"}),
                          gui::MenuItemTexts(hMenu));
            RECT rcButton{}, rcMenu{};
            ::GetWindowRect(::GetDlgItem(hPage, c.button), &rcButton);
            ::GetWindowRect(hMenu, &rcMenu);
            EXPECT_EQ(rcButton.left, rcMenu.left);
            EXPECT_EQ(rcButton.bottom, rcMenu.top);
            gui::ChooseMenuItem(hMenu, c.downs);
            ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindowVisible(hMenu); }));
            EXPECT_TRUE(gui::WaitUntil([&] { return gui::Checks(list) == c.after; })) << ::testing::PrintToString(gui::Checks(list));
        }
    });
}

TEST_F(UserSetupPage, OkWritesEveryRowsCheckAndTheSwitchCancelNothing) {
    for (INT_PTR end : {IDCANCEL, IDOK}) {
        FillUsers();
        theApp.m_config.m_bApplyToAllUsers = 0;
        DWORD result = Run([&](HWND hDialog, HWND hPage, const CListCtrl& rows) {
            rows.SetCheck(1, TRUE);   // Bob
            rows.SetCheck(3, FALSE);  // alice
            gui::Click(hPage, IDC_USERS_APPLY_TO_ALL);
            ASSERT_TRUE(gui::WaitUntil([&] { return !IsEnabled(hPage, IDC_USERS_LIST); }));
            gui::Click(hDialog, end == IDOK ? IDC_CONFIG_OK : IDC_CONFIG_CANCEL);
        });
        EXPECT_EQ(end == IDOK ? DSA_OK : DSA_ERROR_CANCELLED, result);
        // Alice keeps its check and is written as 1; the member carol is not a row.
        std::vector<int> expected = end == IDOK ? std::vector<int>{1, 1, 0, 0, 0} : std::vector<int>{7, 0, 0, 1, 0};
        EXPECT_EQ(expected, States()) << end;
        EXPECT_EQ(end == IDOK ? 1 : 0, theApp.m_config.m_bApplyToAllUsers) << end;
        EXPECT_EQ(0, g_userList.Find("admins")->FindChild("carol")->m_nState);
    }
}

TEST_F(UserSetupPage, AddAllGroupsAndOkScanTheGroupsMembers) {
    g_userList.Add("carol", "", 0, 0, 0, 0);  // the host lists every user at the top as well
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    ASSERT_NE(nullptr, p);
    auto selected = [&](const char* pszUser) {
        p->m_strUser = pszUser;
        return p->IsUserSelected();
    };
    EXPECT_FALSE(selected("carol"));  // a member of admins, which is not selected
    DWORD result = Run([&](HWND hDialog, HWND hPage, const CListCtrl& list) {
        gui::Click(hPage, IDC_USERS_SET);
        HWND hMenu = gui::WaitForMenu(hPage);
        ASSERT_NE(nullptr, hMenu);
        gui::ChooseMenuItem(hMenu, 2);  // Add all groups
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::Checks(list) == std::vector<int>{1, 0, 1, 1, 0, 1}; }));
        gui::Click(hDialog, IDC_CONFIG_OK);
    });
    EXPECT_EQ(DSA_OK, result);
    EXPECT_TRUE(selected("carol"));
    EXPECT_FALSE(selected("Bob"));
    p->Release();
}
