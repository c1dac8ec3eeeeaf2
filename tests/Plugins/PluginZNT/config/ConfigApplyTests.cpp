// Blobs received: the round trip service -> console -> service, what each instance takes,
// the change line, the registry, and the calls without the application lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConfigTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/Registry.h"

namespace {

const std::string kOverridesKey = std::string(kPluginKey) + "\\Custom Overrides";

bool ProxySlotsAreOwn(const CUpdaterProxy& proxy) {
    return proxy.m_block.pszAddress == proxy.m_strAddress.c_str() &&
           proxy.m_block.pszPassword == proxy.m_strPassword.c_str() &&
           proxy.m_block.pszLoginName == proxy.m_strLoginName.c_str();
}

std::vector<BYTE> RichServiceBlob() {
    SetRichSettings();
    SetEngineReport();
    InterfacePtr service = NewInterface();
    return FetchBlob(service.get());
}

using ConfigApply = ConfigTest;

TEST_F(ConfigApply, ConsoleTakesTheServiceBlobWithItsEngineReport) {
    std::vector<BYTE> blob = RichServiceBlob();
    ASSERT_FALSE(blob.empty());
    ResetApplication();
    BecomeConsole(true);
    theApp.m_config.m_nConsoleEngineState = ENGINE_READY;
    RecordingSink sink;
    InterfacePtr console = NewInterface();

    ASSERT_EQ(DSA_OK, console->SetConfiguration(blob.data(), DWORD(blob.size())));

    const CPluginConfig& c = theApp.m_config;
    EXPECT_EQ(3, c.m_actions[ACT_MODE]);
    EXPECT_EQ(2, c.m_actions[ACT_CLEANED]);
    EXPECT_EQ(0, c.m_actions[ACT_SKIPPED]);
    EXPECT_EQ(0, c.m_bScanPacked);
    EXPECT_EQ(1, c.m_bScanRedundant);
    EXPECT_EQ(0x8000, c.m_nHeuristicLevel);
    EXPECT_EQ(0, c.m_bApplyToAllUsers);
    // The received tree: the top-level entries alone, the writer's 5 as 1, no descriptions.
    ASSERT_EQ(3u, g_userList.m_map.size());
    const CUserEntry* staff = g_userList.Find("Staff");
    ASSERT_TRUE(staff);
    EXPECT_EQ(1, staff->m_bGroup);
    EXPECT_EQ(1, staff->m_nState);
    EXPECT_EQ(1, staff->m_hostFlag);
    EXPECT_EQ(-7, staff->m_hostValue);
    EXPECT_TRUE(staff->m_members.empty());
    EXPECT_EQ("", staff->m_strDescription);
    EXPECT_EQ(3, g_userList.Find("bob")->m_hostValue);
    ASSERT_EQ(2u, c.m_overrides.size());
    EXPECT_EQ("text/plain", c.m_overrides.back().m_strLocation);
    EXPECT_EQ(OVERRIDE_CONTENT_TYPE, c.m_overrides.back().m_nType);
    EXPECT_EQ(0, c.m_overrides.back().m_bEnabled);
    // No built-in template comes back when the blob lacks it.
    ASSERT_EQ(2u, c.m_responses.m_map.size());
    const CResponseTemplate& infected = c.m_responses.m_map.at(1);
    EXPECT_EQ("My infected", infected.m_name);
    EXPECT_EQ("B0\r\nline", infected.m_body[0]);
    EXPECT_EQ("<b>B1</b>", infected.m_body[1]);
    EXPECT_EQ(1, theApp.m_bSessionLoggingCapable);
    EXPECT_EQ(0, theApp.m_bLoggingEnabled);
    EXPECT_EQ(1, theApp.m_bLogRequestAllowed);
    EXPECT_EQ(8080, c.m_proxy.m_block.nPort);
    EXPECT_EQ(1, c.m_proxy.m_block.bRequiresAuth);
    EXPECT_EQ("Pa55-w0rd!", c.m_proxy.m_strPassword);
    EXPECT_EQ("svc-update", c.m_proxy.m_strLoginName);
    EXPECT_TRUE(ProxySlotsAreOwn(c.m_proxy));
    // The engine report lands in the service's state; the console's own is untouched.
    EXPECT_EQ(ENGINE_NOT_LOADED, c.m_nEngineState);
    EXPECT_EQ(ENGINE_READY, c.m_nConsoleEngineState);
    EXPECT_EQ("C:\\Plugin\\bin\\Bases\\", c.m_strBasesFolder);
    EXPECT_EQ("8.2.0.14", theApp.m_strEngineVersion);
    EXPECT_EQ(271828, theApp.m_nBasesRecords);
    EXPECT_EQ(45000.0, theApp.m_basesDate.m_dt);
    EXPECT_EQ(HRESULT(0x80040067), c.m_lastError.m_hr);
    EXPECT_EQ("Antivirus engine unavailable.", c.m_lastError.m_strMessage);
    EXPECT_EQ("Ready", theApp.m_strStatus);
    // The object shows what arrived; the console neither saves nor logs the change.
    EXPECT_EQ(ENGINE_NOT_LOADED, console->m_config.m_nEngineState);
    EXPECT_EQ(0x8000, console->m_config.m_nHeuristicLevel);
    EXPECT_TRUE(ProxySlotsAreOwn(console->m_config.m_proxy));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));
    EXPECT_FALSE(sink.Contains("Configuration has changed"));
}

TEST_F(ConfigApply, ConsoleEditsReachTheServiceAndItsRegistry) {
    std::vector<BYTE> fromService = RichServiceBlob();
    ResetApplication();
    BecomeConsole(true);
    std::vector<BYTE> fromConsole;
    {
        InterfacePtr console = NewInterface();
        ASSERT_EQ(DSA_OK, console->SetConfiguration(fromService.data(), DWORD(fromService.size())));
        // What the pages would change.
        theApp.m_config.m_nHeuristicLevel = 0x4000;
        g_userList.Find("bob")->m_nState = 1;
        theApp.m_config.m_overrides.push_back({"*.zip", OVERRIDE_FILE_NAME, COMPARE_ENDS_WITH, 1});
        theApp.m_bLoggingEnabled = 1;
        theApp.m_bLogConfigChanges = 1;
        theApp.m_bLogDebug = 1;
        theApp.m_config.m_proxy.SetPassword("n3w");
        fromConsole = FetchBlob(console.get());
    }
    ResetApplication();
    theApp.m_config.m_nEngineState = ENGINE_NOT_LOADED;
    theApp.m_strStatus = "Antivirus engine unavailable.";
    RecordingSink sink;
    {
        InterfacePtr service = NewInterface();
        service->m_dwClientAddress = 0x0A010203;
        service->m_strUser = "admin";
        ASSERT_EQ(DSA_OK, service->SetConfiguration(fromConsole.data(), DWORD(fromConsole.size())));
    }
    std::vector<LoggedLine> lines = sink.Lines();
    std::vector<std::string> bodies = sink.Bodies();
    auto change = std::find(bodies.begin(), bodies.end(),
                            ExpectedBody("10.1.2.3", "admin", false, "Configuration has changed"));
    ASSERT_NE(bodies.end(), change);
    EXPECT_EQ(LOG_TRACE, lines[size_t(change - bodies.begin())].level);
    // The service's own engine state is not in a console's blob.
    EXPECT_EQ(ENGINE_NOT_LOADED, theApp.m_config.m_nEngineState);
    EXPECT_EQ("Antivirus engine unavailable.", theApp.m_strStatus);

    // A fresh read of the registry shows what the console sent.
    ResetApplication();
    theApp.LoadSettings();
    const CPluginConfig& c = theApp.m_config;
    EXPECT_EQ(0x4000, c.m_nHeuristicLevel);
    EXPECT_EQ(3, c.m_actions[ACT_MODE]);
    EXPECT_EQ(2, c.m_actions[ACT_NOT_SCANNED]);
    EXPECT_EQ(0, c.m_bScanPacked);
    EXPECT_EQ(1, c.m_bScanHeuristic);
    EXPECT_EQ(0, c.m_bApplyToAllUsers);
    ASSERT_EQ(3u, g_userList.m_map.size());
    EXPECT_EQ(1, g_userList.Find("bob")->m_nState);
    EXPECT_EQ(1, g_userList.Find("Staff")->m_bGroup);
    for (const auto& [name, entry] : g_userList.m_map) EXPECT_EQ("", entry->m_strDescription) << name;
    ASSERT_EQ(3u, c.m_overrides.size());
    EXPECT_EQ("*.zip", c.m_overrides.back().m_strLocation);
    EXPECT_EQ("My infected", c.m_responses.m_map.at(1).m_name);
    EXPECT_EQ("T0 ##VIRUS##", c.m_responses.m_map.at(1).m_title[0]);
    EXPECT_EQ(1, theApp.m_bLogConfigChanges);
    EXPECT_EQ(1, theApp.m_bLogDebug);
    EXPECT_EQ(1, theApp.m_bLogRequestAllowed);
    EXPECT_EQ(8080, c.m_proxy.m_block.nPort);
    EXPECT_EQ(0, c.m_proxy.m_block.bAutoDetect);
    EXPECT_EQ("proxy.example", c.m_proxy.m_strAddress);
    EXPECT_EQ("svc-update", c.m_proxy.m_strLoginName);
    EXPECT_EQ("n3w", c.m_proxy.m_strPassword);
}

TEST_F(ConfigApply, ChangeLineFollowsTheReceivedSwitch) {
    for (int logChanges : {1, 0}) {
        SCOPED_TRACE(logChanges);
        BecomeConsole(true);
        theApp.m_bSessionLoggingCapable = 1;
        theApp.m_bLogConfigChanges = logChanges;
        std::vector<BYTE> blob = FetchBlob(NewInterface().get());
        ResetApplication();
        ClearPluginRegistry();
        theApp.m_bLogConfigChanges = 1 - logChanges;
        RecordingSink sink;

        EXPECT_EQ(DSA_OK, NewInterface()->SetConfiguration(blob.data(), DWORD(blob.size())));

        EXPECT_EQ(logChanges == 1, sink.Contains("Configuration has changed"));
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));  // saved either way
        ResetApplication();
    }
}

TEST_F(ConfigApply, DateTravelsAsAWholeDay) {
    const struct {
        double sent;
        COleDateTime::DateTimeStatus status;
        double received;
    } cases[] = {
        {0.0, COleDateTime::valid, 0.0},
        {45123.75, COleDateTime::valid, 45123.0},
        {-1.5, COleDateTime::valid, -1.0},
        {0.0, COleDateTime::invalid, 0.0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.sent);
        ResetApplication();
        theApp.m_basesDate = COleDateTime(t.sent);
        theApp.m_basesDate.m_status = t.status;
        std::vector<BYTE> blob = FetchBlob(NewInterface().get());
        BecomeConsole(true);
        theApp.m_basesDate = COleDateTime(99.0);
        theApp.m_basesDate.m_status = COleDateTime::invalid;

        EXPECT_EQ(DSA_OK, NewInterface()->SetConfiguration(blob.data(), DWORD(blob.size())));

        EXPECT_EQ(t.received, theApp.m_basesDate.m_dt);
        EXPECT_EQ(COleDateTime::valid, theApp.m_basesDate.GetStatus());
    }
}

TEST_F(ConfigApply, ServiceLeavesTheEngineReportUnread) {
    std::vector<BYTE> blob = RichServiceBlob();
    ResetApplication();
    theApp.m_config.m_nEngineState = ENGINE_FAILED;
    theApp.m_config.m_lastError.Set(E_FAIL, "zntInitialize", "failed");
    theApp.m_strEngineVersion = "9.9";
    theApp.m_strStatus = "failed";

    EXPECT_EQ(DSA_OK, NewInterface()->SetConfiguration(blob.data(), DWORD(blob.size())));

    EXPECT_EQ(0x8000, theApp.m_config.m_nHeuristicLevel);  // section A was read
    EXPECT_EQ(ENGINE_FAILED, theApp.m_config.m_nEngineState);
    EXPECT_EQ(E_FAIL, theApp.m_config.m_lastError.m_hr);
    EXPECT_EQ("9.9", theApp.m_strEngineVersion);
    EXPECT_EQ("failed", theApp.m_strStatus);
}

TEST_F(ConfigApply, MembershipOfAReceivedGroupWaitsForTheHostsList) {
    HostUserRecord alice{"alice", "", 0, 0, 0, 0, nullptr};
    const HostUserRecord* members[] = {&alice};
    HostUserRecord staff{"staff", "", 1, 0, 0, 1, members};
    const HostUserRecord* top[] = {&alice, &staff};
    HostUserList list{2, top};
    theApp.m_config.m_bApplyToAllUsers = 0;
    InterfacePtr service = NewInterface();
    service->m_strUser = "alice";
    ASSERT_EQ(DSA_OK, service->SetUserList(&list));
    g_userList.Find("staff")->m_nState = 1;
    ASSERT_TRUE(service->IsUserSelected());
    BecomeConsole(true);
    std::vector<BYTE> blob = FetchBlob(service.get());
    BecomeConsole(false);

    ASSERT_EQ(DSA_OK, service->SetConfiguration(blob.data(), DWORD(blob.size())));
    EXPECT_EQ(1, g_userList.Find("staff")->m_nState);
    EXPECT_FALSE(service->IsUserSelected());

    ASSERT_EQ(DSA_OK, service->SetUserList(&list));
    EXPECT_TRUE(service->IsUserSelected());
}

TEST_F(ConfigApply, LockTracesNameBothPlaces) {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLogDebug = 1;
    RecordingSink sink;
    InterfacePtr p = NewInterface();
    p->m_dwClientAddress = 0x7F000001;
    p->m_strUser = "ops";
    std::vector<BYTE> blob = FetchBlob(p.get());
    p->SetConfiguration(blob.data(), DWORD(blob.size()));

    std::vector<std::string> bodies = sink.Bodies();
    auto at = [&](const char* text) {
        return std::find(bodies.begin(), bodies.end(), ExpectedBody("127.0.0.1", "ops", true, text)) - bodies.begin();
    };
    const auto n = bodies.end() - bodies.begin();
    EXPECT_LT(at("Obtaining lock in configuration retrieval"), at("Releasing lock in configuration retrieval"));
    EXPECT_LT(at("Releasing lock in configuration retrieval"), n);
    EXPECT_LT(at("Obtaining lock in configuration setup"), at("Releasing lock in configuration setup"));
    EXPECT_LT(at("Releasing lock in configuration setup"), n);
}

// The save's registry writes wait for their turn without the application lock: streams can
// take it meanwhile and see the applied configuration, and the writes follow in the end.
TEST_F(ConfigApply, SaveWritesRunAfterTheApplicationLockIsGivenBack) {
    std::vector<BYTE> blob = RichServiceBlob();
    ResetApplication();
    InterfacePtr service = NewInterface();
    std::unique_lock<std::mutex> earlierSave(theApp.m_saveMutex);  // an earlier save still writing
    std::atomic<bool> bReturned{false};
    std::thread applier([&] {
        EXPECT_EQ(DSA_OK, service->SetConfiguration(blob.data(), DWORD(blob.size())));
        bReturned = true;
    });
    const DWORD dwOldTimeout = theApp.m_dwLockTimeout;
    theApp.m_dwLockTimeout = 5000;
    size_t nApplied = 0;
    for (int i = 0; i < 500 && nApplied == 0 && theApp.Lock(); ++i, ::Sleep(10)) {
        nApplied = theApp.m_config.m_overrides.size();
        theApp.Unlock();
    }
    theApp.m_dwLockTimeout = dwOldTimeout;
    EXPECT_EQ(2u, nApplied) << "the applied configuration is not to be seen under the lock";
    EXPECT_FALSE(bReturned);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kOverridesKey.c_str()));

    earlierSave.unlock();
    applier.join();
    ResetApplication();
    theApp.LoadSettings();
    const std::list<COverride>& saved = theApp.m_config.m_overrides;
    ASSERT_EQ(2u, saved.size());
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(), [](const COverride& o) { return o.m_strLocation == "text/plain"; }));
}

TEST_F(ConfigApply, WithoutTheLockNothingIsReadOrChanged) {
    std::vector<BYTE> blob = RichServiceBlob();
    ResetApplication();
    InterfacePtr p = NewInterface();
    {
        CLockHolder holder;
        DWORD length = 12345;
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetConfiguration(nullptr, &length));
        EXPECT_EQ(0u, length);  // a host that reads the size fetches nothing
        std::vector<BYTE> buffer(64, 0xCC);
        length = DWORD(buffer.size());
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetConfiguration(buffer.data(), &length));
        EXPECT_EQ(64u, length);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0xCC; }));

        p->m_nLastResult = 0;
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->SetConfiguration(blob.data(), DWORD(blob.size())));
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetLastResult());
        // An empty blob is no configuration: answered at once, without the lock.
        EXPECT_EQ(DSA_OK, p->SetConfiguration(nullptr, 100));
        EXPECT_EQ(DSA_OK, p->SetConfiguration(blob.data(), 0));
    }
    EXPECT_EQ(0x2000, theApp.m_config.m_nHeuristicLevel);
    EXPECT_EQ(10u, theApp.m_config.m_responses.m_map.size());
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));
}

}  // namespace
