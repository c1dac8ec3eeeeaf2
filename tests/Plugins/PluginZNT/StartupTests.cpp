#include <gtest/gtest.h>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "PluginTestSupport.h"
#include "common/Registry.h"

extern "C" {
int PlugStart(int nConsole, int nNotFirstRun);
int PlugStop();
DWORD PlugApiVersion(DWORD dwHostVersion);
}

namespace {

// This test executable has no engine folder next to it: a service start finds no engine.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPluginRegistry();
        PlugApiVersion(2);
        theApp.m_config.m_bConsole = 0;
        theApp.m_config.m_responses.m_map.clear();
        theApp.m_strLockName.Empty();
    }
    void TearDown() override {
        PlugStop();
        theApp.m_config.m_bConsole = 0;
        theApp.m_config.m_nEngineState = ENGINE_NONE;
        theApp.m_config.m_lastError.Set(CLastError::kNoFailure, "", "");
        theApp.m_config.m_strEngineFolder.clear();
        theApp.m_config.m_strBasesFolder.clear();
        theApp.m_strStatus.clear();
        ClearPluginRegistry();
    }
};

TEST_F(Startup, ConsoleFirstStartReadsSettingsAndLoadsNoEngine) {
    RegWriteDWORD(HKEY_LOCAL_MACHINE, kPluginKey, "HeuristicLevel", 0x4000);
    theApp.m_config.m_bSelectNewUsers = 0;
    EXPECT_EQ(1, PlugStart(1, 0));
    EXPECT_STREQ("Zanthor Core", theApp.m_strLockName);
    EXPECT_EQ(1, theApp.m_config.m_bConsole);
    EXPECT_EQ(10u, theApp.m_config.m_responses.m_map.size());
    EXPECT_EQ(0x4000, theApp.m_config.m_nHeuristicLevel);
    EXPECT_EQ(1, theApp.m_config.m_bSelectNewUsers);  // no access rights in the registry
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    EXPECT_EQ(0, g_nEngineRefs);
    EXPECT_EQ("", theApp.m_config.m_strEngineFolder);
    theApp.m_config.m_nHeuristicLevel = 0x2000;
}

TEST_F(Startup, ServiceStartWithoutEngineStillStarts) {
    theApp.m_config.m_bSelectNewUsers = 1;
    RegWriteDWORD(HKEY_LOCAL_MACHINE, kPluginKey, "HeuristicLevel", 0x8000);
    EXPECT_EQ(1, PlugStart(0, 1));
    EXPECT_EQ(1, theApp.m_config.m_bSelectNewUsers);  // not a first run: no registry read
    EXPECT_EQ(0x2000, theApp.m_config.m_nHeuristicLevel);
    EXPECT_EQ(0, theApp.m_config.m_bConsole);
    EXPECT_EQ(ENGINE_NOT_LOADED, theApp.m_config.m_nEngineState);
    EXPECT_EQ("Antivirus engine unavailable.", theApp.m_strStatus);
    EXPECT_EQ(TestExecutableFolder() + "bin\\", theApp.m_config.m_strEngineFolder);
    EXPECT_EQ(1, PlugStop());
    EXPECT_EQ(1, PlugStop());  // a second stop unloads nothing further
    EXPECT_EQ(ENGINE_NOT_LOADED, theApp.m_config.m_nEngineState);
}

TEST_F(Startup, ClosedGateStartsNothing) {
    PlugApiVersion(1);
    EXPECT_EQ(0, PlugStart(1, 0));
    EXPECT_TRUE(theApp.m_strLockName.IsEmpty());
    EXPECT_TRUE(theApp.m_config.m_responses.m_map.empty());
    PlugApiVersion(2);
}

}  // namespace
