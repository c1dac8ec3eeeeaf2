// What the console hands back to the service after ShowConfiguration: the configuration
// blob holds exactly the changes made on the Scanning rules and User setup pages after OK,
// and is unchanged after Cancel.
#include <gtest/gtest.h>

#include <vector>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "sdk/host/HostCodes.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"

namespace {
using console::Override;

// Rebuilds both the overrides and the users from nothing, so it can be called again in a later
// round or before an expected blob is made. Without RemoveAll the users of the earlier call would
// still be listed.
void StartingSettings() {
    theApp.m_config.m_overrides = {Override("a.example", 1, 2, 1), Override("text/css", 2, 3, 1)};
    g_userList.RemoveAll();
    g_userList.Add("alice", "", 0, 1, 0, 0);
    g_userList.Add("bob", "", 0, 0, 0, 0);
    g_userList.Add("staff", "", 1, 0, 0, 0);
    theApp.m_config.m_bApplyToAllUsers = 0;
}

// The blob the console instance writes for the service.
std::vector<BYTE> Blob() { return FetchBlob(NewInterface().get()); }

class PagesBlob : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
    }
};
}  // namespace

TEST_F(PagesBlob, OkHandsBackExactlyTheChangesAndCancelNothing) {
    for (INT_PTR end : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(end == IDOK ? "OK" : "Cancel");
        StartingSettings();
        const std::vector<BYTE> before = Blob();
        DWORD result = console::ShowConfiguration([&](HWND hDialog) {
            HWND hRules = console::ShowPage(hDialog, "Scanning rules", IDC_RULES_LIST);
            ASSERT_NE(nullptr, hRules);
            CListCtrl rules(::GetDlgItem(hRules, IDC_RULES_LIST));
            // Row 1 is "text/css", the last starting override. The expected settings below switch
            // off the same one through back().
            rules.SetCheck(1, FALSE);
            HWND hEdit = console::OpenEditDialog(hRules, IDC_RULES_NEW);
            ASSERT_NE(nullptr, hEdit);
            ::SetDlgItemTextA(hEdit, IDC_OVERRIDE_TEXT, "b.example");
            ASSERT_TRUE(console::EndEditDialog(hEdit, IDOK));
            // The two starting overrides and the new one.
            ASSERT_EQ(3, rules.GetItemCount());
            HWND hUsers = console::ShowPage(hDialog, "User setup", IDC_USERS_LIST);
            ASSERT_NE(nullptr, hUsers);
            CListCtrl(::GetDlgItem(hUsers, IDC_USERS_LIST)).SetCheck(1, TRUE);  // bob
            gui::Click(hDialog, end == IDOK ? IDC_CONFIG_OK : IDC_CONFIG_CANCEL);
        });
        EXPECT_EQ(end == IDOK ? DSA_OK : DSA_ERROR_CANCELLED, result);
        const std::vector<BYTE> after = Blob();
        if (end == IDCANCEL) {
            EXPECT_EQ(before, after);
            continue;
        }
        // The expected blob is made from the starting settings with the same three changes written
        // straight into them, so nothing else may differ.
        StartingSettings();
        // This has to come before push_back, since back() would otherwise be the new "b.example".
        theApp.m_config.m_overrides.back().m_bEnabled = 0;
        // The edit dialog was given a text alone, so 1, 2, 1 are the values a new rule has when
        // its other fields are left as they open.
        theApp.m_config.m_overrides.push_back(Override("b.example", 1, 2, 1));
        g_userList.Find("bob")->m_nState = 1;
        EXPECT_EQ(Blob(), after);
        // Equal blobs would also result if the changes never reached the blob at all; this rules
        // that out.
        EXPECT_NE(before, after);
    }
}
