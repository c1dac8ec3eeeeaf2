/*
 * Checks the start values of the application object and what assigning one CPluginConfig to
 * another carries over. The start values are read in a GoogleTest environment, because theApp is
 * shared by the whole test program and tests elsewhere write to it. The plug-in record is only
 * read, and the assignment test works on two local objects, so neither of these tests changes
 * theApp.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "PluginTestSupport.h"

namespace {

// Runs before any test changes the application object.
class FreshModuleCheck : public ::testing::Environment {
public:
    void SetUp() override;
};
::testing::Environment* const g_freshModuleCheck = ::testing::AddGlobalTestEnvironment(new FreshModuleCheck);

// GoogleTest calls this once theApp is constructed and before the first test body runs. An
// ordinary test would depend on its place in the run order.
void FreshModuleCheck::SetUp() {
    EXPECT_EQ(0u, theApp.m_dwHostApiVersion);
    EXPECT_EQ(0, theApp.m_config.m_bConsole);
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
    EXPECT_EQ(0x40000, theApp.m_config.m_lastError.m_hr);
    EXPECT_EQ("", theApp.m_config.m_lastError.m_strOperation);
    EXPECT_EQ("", theApp.m_config.m_lastError.m_strMessage);
    EXPECT_EQ("Unknown", theApp.m_strEngineVersion);
    EXPECT_EQ(0, theApp.m_nBasesRecords);
    // The zero date counts as valid, so the status alone does not tell that no bases date has been
    // set.
    EXPECT_EQ(0.0, theApp.m_basesDate.m_dt);
    EXPECT_EQ(COleDateTime::valid, theApp.m_basesDate.GetStatus());
    EXPECT_EQ(300000u, theApp.m_dwLockTimeout);
    EXPECT_EQ(0, theApp.m_bSessionLoggingCapable);
    EXPECT_EQ(1, theApp.m_bLoggingEnabled);
    EXPECT_EQ(1, theApp.m_bLogRequestBlocked);
    EXPECT_EQ(1, theApp.m_bLogDatabaseUpdates);
    EXPECT_EQ(1, theApp.m_bLogConfigChanges);
    EXPECT_EQ(0, theApp.m_bLogDebug);
    EXPECT_EQ(0, theApp.m_bLogRequestAllowed);
    EXPECT_EQ(2, theApp.m_nEngines);
    // ACT_CLEANED is the one action that does not start at 0; the index is printed on failure to
    // name the slot.
    for (int i = 0; i < ACT_COUNT; ++i) EXPECT_EQ(i == ACT_CLEANED ? 2 : 0, theApp.m_config.m_actions[i]) << i;
    const CPluginConfig& c = theApp.m_config;
    EXPECT_EQ(0, c.m_bScanSynchronous);
    EXPECT_EQ(1, c.m_bScanPacked);
    EXPECT_EQ(1, c.m_bScanArchives);
    EXPECT_EQ(1, c.m_bScanEmailDatabase);
    EXPECT_EQ(1, c.m_bScanEmailPlain);
    EXPECT_EQ(0, c.m_bScanHeuristic);
    EXPECT_EQ(0x2000, c.m_nHeuristicLevel);
    EXPECT_EQ(1, c.m_bApplyToAllUsers);
    EXPECT_TRUE(c.m_responses.m_map.empty());
    EXPECT_EQ("localhost", c.m_proxy.m_strAddress);
    // Compares addresses, not characters: the block has to point into the string object next to
    // it.
    EXPECT_EQ(c.m_proxy.m_strAddress.c_str(), c.m_proxy.m_block.pszAddress);
    // Without a login the block holds null pointers rather than pointers to empty texts.
    EXPECT_EQ(nullptr, c.m_proxy.m_block.pszLoginName);
    EXPECT_EQ(nullptr, c.m_proxy.m_block.pszPassword);
    EXPECT_EQ(1, c.m_proxy.m_block.bAutoDetect);
    EXPECT_EQ(80, c.m_proxy.m_block.nPort);
}

TEST(AppObject, PluginInfoValues) {
    const PluginInfo& info = theApp.m_config.m_info;
    const DWORD expected[5] = {0, 0, 1, 1, 2};
    // Compares all five values at once, 20 bytes.
    EXPECT_EQ(0, std::memcmp(expected, info.dwInfo, sizeof expected));
    EXPECT_STREQ("Zanthor AV for Veltrane", info.szName);
    EXPECT_STRNE("", info.szCompany);
    // Starts at the terminator, so the unused rest of the field must be zero too. The name has 23
    // characters, so bytes 23 to 256 are checked.
    for (size_t i = std::strlen(info.szName); i < sizeof info.szName; ++i) EXPECT_EQ(0, info.szName[i]);
}

TEST(SnapshotCopy, CopiesSettingsButNotLastErrorOrOverrides) {
    CPluginConfig source, copy;
    source.m_nEngineState = ENGINE_READY;
    source.m_bConsole = 1;
    source.m_actions[ACT_INFECTED] = 2;
    source.m_bScanHeuristic = 1;
    source.m_nHeuristicLevel = 0x8000;
    source.m_strBasesFolder = "C:\\bases\\";
    source.m_lastError.Set(0x80040067, "zntLoad", "Antivirus engine unavailable.");
    source.m_overrides.push_back(COverride());
    source.m_responses.SetTemplate(3, CResponseTemplate(3, "three"));
    source.m_responses.SetTemplate(1, CResponseTemplate(1, "one"));
    // The target gets an entry and an error of its own first, so the test can tell replacing from
    // merging and keeping from overwriting.
    copy.m_responses.SetTemplate(7, CResponseTemplate(7, "seven"));
    copy.m_lastError.Set(5, "own", "own message");
    source.m_proxy.SetAddress("proxy.example");
    source.m_proxy.SetLoginName("bob");

    copy = source;
    EXPECT_EQ(ENGINE_READY, copy.m_nEngineState);
    EXPECT_EQ(1, copy.m_bConsole);
    EXPECT_EQ(2, copy.m_actions[ACT_INFECTED]);
    EXPECT_EQ(0x8000, copy.m_nHeuristicLevel);
    EXPECT_EQ("C:\\bases\\", copy.m_strBasesFolder);
    // The target keeps its own error, 5, instead of taking 0x80040067 from the source.
    EXPECT_EQ(5, copy.m_lastError.m_hr);
    EXPECT_EQ("own message", copy.m_lastError.m_strMessage);
    EXPECT_TRUE(copy.m_overrides.empty());
    // Two entries, 1 and 3, mean the map was replaced: a merge would have kept 7 and given three.
    ASSERT_EQ(2u, copy.m_responses.m_map.size());
    EXPECT_EQ(1u, copy.m_responses.m_map.begin()->first);
    EXPECT_EQ(3u, copy.m_responses.m_map.rbegin()->first);

    // The copy's block points at the copy's own texts.
    source.m_proxy.SetAddress("changed.example");
    EXPECT_STREQ("proxy.example", copy.m_proxy.m_block.pszAddress);
    // A plain copy of the block would leave it pointing at the source's strings, which change or
    // die independently of the copy.
    EXPECT_EQ(copy.m_proxy.m_strAddress.c_str(), copy.m_proxy.m_block.pszAddress);
    EXPECT_EQ(copy.m_proxy.m_strLoginName.c_str(), copy.m_proxy.m_block.pszLoginName);
    // Only a login name was set, yet the password pointer also has to refer to the copy's own
    // string.
    EXPECT_EQ(copy.m_proxy.m_strPassword.c_str(), copy.m_proxy.m_block.pszPassword);
}

}  // namespace
