#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "tests/support/AppStateScope.h"

namespace {

// Changes a member of each group the scope keeps, and the members it once left out.
void ChangeEveryGroup() {
    theApp.m_bLogDebug = !theApp.m_bLogDebug;
    theApp.m_strEngineVersion = "9.9";
    theApp.m_virusLists[3] = {"Hare.A"};
    theApp.m_pLogTarget = reinterpret_cast<ZanthorDataScanningInterface*>(&theApp);
    theApp.m_strHelpFile = "C:\\elsewhere\\Znt.chm";
    theApp.m_config.m_nHeuristicLevel += 1;
    theApp.m_config.m_lastError.Set(theApp.m_config.m_lastError.m_hr + 1, "zntLoad", "gone");
    theApp.m_config.m_overrides.push_back({"x", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1});
    theApp.m_dwLockTimeout += 5;
    g_userList.RemoveAll();
    g_userList.Add("mallory", "", 0, 1, 0, 0);
}

TEST(AppStateScope, PutsEveryGroupBack) {
    g_userList.RemoveAll();
    g_userList.Add("Staff", "The staff", 1, 1, 0, 0);
    g_userList.Find("Staff")->AddChild("alice", "A.", 0, 1, 0, 0);
    const int bLogDebug = theApp.m_bLogDebug;
    const std::string strEngineVersion = theApp.m_strEngineVersion;
    const std::vector<std::string> virusList = theApp.m_virusLists[3];
    ZanthorDataScanningInterface* const pLogTarget = theApp.m_pLogTarget;
    const std::string strHelpFile = theApp.m_strHelpFile;
    const int nHeuristicLevel = theApp.m_config.m_nHeuristicLevel;
    const HRESULT hrLastError = theApp.m_config.m_lastError.m_hr;
    const size_t nOverrides = theApp.m_config.m_overrides.size();
    const DWORD dwLockTimeout = theApp.m_dwLockTimeout;
    {
        CAppStateScope scope;
        ChangeEveryGroup();
    }
    EXPECT_EQ(bLogDebug, theApp.m_bLogDebug);
    EXPECT_EQ(strEngineVersion, theApp.m_strEngineVersion);
    EXPECT_EQ(virusList, theApp.m_virusLists[3]);
    EXPECT_EQ(pLogTarget, theApp.m_pLogTarget);
    EXPECT_EQ(strHelpFile, theApp.m_strHelpFile);
    EXPECT_EQ(nHeuristicLevel, theApp.m_config.m_nHeuristicLevel);
    EXPECT_EQ(hrLastError, theApp.m_config.m_lastError.m_hr);
    EXPECT_EQ(nOverrides, theApp.m_config.m_overrides.size());
    EXPECT_EQ(dwLockTimeout, theApp.m_dwLockTimeout);
    EXPECT_EQ(nullptr, g_userList.Find("mallory"));
    const CUserEntry* staff = g_userList.Find("Staff");
    ASSERT_NE(nullptr, staff);
    EXPECT_EQ("The staff", staff->m_strDescription);
    ASSERT_NE(nullptr, staff->FindChild("alice"));
    EXPECT_EQ("A.", staff->FindChild("alice")->m_strDescription);
    EXPECT_EQ(1, g_userList.m_nUsers + g_userList.m_nGroups);
    g_userList.RemoveAll();
}

}  // namespace
