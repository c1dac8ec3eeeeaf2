#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"

namespace {

std::string Trace(const std::string& text) { return ExpectedBody("0.0.0.0", "<system>", true, text); }

struct BasesRecord {
    DWORD count, year, month, day;
    DWORD rest[3];
};

class EngineLife : public EngineTest {};

TEST_F(EngineLife, FoldersNextToTheModule) {
    theApp.ComputeEngineFolders();
    EXPECT_EQ(1, theApp.m_bBasesFolderKnown);
    // The tests run without PluginZNT.dll: the executable's folder is taken.
    EXPECT_EQ(TestExecutableFolder() + "bin\\", theApp.m_config.m_strEngineFolder);
    EXPECT_EQ(TestExecutableFolder() + "bin\\Bases\\", theApp.m_config.m_strBasesFolder);
}

TEST_F(EngineLife, ServiceStartAndStopWithTheEngine) {
    ASSERT_TRUE(theApp.OnStartup(true, false));
    EXPECT_EQ(ENGINE_READY, theApp.m_config.m_nEngineState);
    EXPECT_EQ(1, g_nEngineRefs);
    EXPECT_EQ("8.2.1.5", theApp.m_strEngineVersion);
    EXPECT_EQ(10, theApp.m_nBasesRecords);
    COleDateTime date;
    date.SetDate(2024, 1, 15);
    EXPECT_EQ(date.m_dt, theApp.m_basesDate.m_dt);
    EXPECT_EQ(COleDateTime::valid, theApp.m_basesDate.GetStatus());

    EXPECT_TRUE(theApp.Stop());
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    EXPECT_EQ(0, g_nEngineRefs);
    EXPECT_EQ("8.2.1.5", theApp.m_strEngineVersion);  // display values outlive the engine
}

TEST_F(EngineLife, MissingEngine) {
    theApp.m_bLogDebug = 1;
    EXPECT_FALSE(InitialiseFrom("missing"));
    EXPECT_EQ(ENGINE_NOT_LOADED, theApp.m_config.m_nEngineState);
    EXPECT_EQ(HRESULT(0x80040067), theApp.m_config.m_lastError.m_hr);
    EXPECT_EQ("zntLoad", theApp.m_config.m_lastError.m_strOperation);
    EXPECT_EQ("Antivirus engine unavailable.", theApp.m_config.m_lastError.m_strMessage);
    EXPECT_EQ(1u, BodiesWith("zntLoad - failed error ").size());
    EXPECT_EQ(0, g_nEngineRefs);

    // Streams are refused by every interface created in this state.
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->SetSource("http://host/a", nullptr, 0, "user"));
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->Verify());
    p->Release();

    EXPECT_TRUE(theApp.Stop());
    EXPECT_FALSE(theApp.UnloadEngine());
    EXPECT_EQ(ENGINE_NOT_LOADED, theApp.m_config.m_nEngineState);
}

TEST_F(EngineLife, InitialiseResults) {
    const struct {
        HRESULT hr;
        int state;
        const char* message;  // null: the last error is not touched
        const char* trace;
    } cases[] = {
        {S_OK, ENGINE_READY, nullptr, nullptr},
        {S_FALSE, ENGINE_READY, nullptr, nullptr},
        {HRESULT(0x8004025B), ENGINE_READY, nullptr, "DB path %s does not contain valid bases, please run update"},
        {E_FAIL, ENGINE_FAILED, "The function failed. Unable to Initialize the Zanthor Engine.",
         "zntInitialize - The function failed. Unable to Initialize the Zanthor Engine."},
        {E_INVALIDARG, ENGINE_FAILED, "One of parameters is wrong.", "zntInitialize - One of parameters is wrong."},
        {HRESULT(0x80040001), ENGINE_FAILED, "Unable to initialize Zanthor AntiVirus Interface",
         "zntInitialize - Unable to initialize Zanthor AntiVirus Interface (80040001)"},
    };
    theApp.m_bLogDebug = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hr);
        probe.Reset();
        sink.Clear();
        theApp.m_config.m_lastError.Set(CLastError::kNoFailure, "", "");
        probe.SetReturn("zntef53", c.hr);
        EXPECT_EQ(c.state == ENGINE_READY, InitialiseFrom("probe"));
        EXPECT_EQ(c.state, theApp.m_config.m_nEngineState);
        EXPECT_EQ(1, g_nEngineRefs);  // a failed initialisation keeps its reference until the unload
        ProbeCall after = probe.Last("zntef38");
        EXPECT_EQ(c.state == ENGINE_READY ? 1 : 0, after.nCount);
        if (after.nCount) {
            EXPECT_EQ(1u, after.args[0]);
        }
        if (c.message) {
            EXPECT_EQ(c.hr, theApp.m_config.m_lastError.m_hr);
            EXPECT_EQ("zntInitialize", theApp.m_config.m_lastError.m_strOperation);
            EXPECT_EQ(c.message, theApp.m_config.m_lastError.m_strMessage);
        } else {
            EXPECT_EQ(CLastError::kNoFailure, theApp.m_config.m_lastError.m_hr);
        }
        if (c.trace) {
            CString trace;
            trace.Format(c.trace, theApp.m_config.m_strBasesFolder.c_str());
            EXPECT_EQ(1u, BodiesWith(trace.GetString()).size()) << trace.GetString();
        }
        EXPECT_TRUE(theApp.UnloadEngine());
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
        EXPECT_EQ(0, g_nEngineRefs);
        EXPECT_EQ(c.state == ENGINE_READY ? 1 : 0, probe.Last("zntef03").nCount);
    }
}

TEST_F(EngineLife, InitialiseArgumentsAndTraces) {
    theApp.m_bLogDebug = 1;
    for (BYTE heuristic : {0, 1}) {
        probe.Reset();
        sink.Clear();
        theApp.m_config.m_bScanHeuristic = heuristic;
        ASSERT_TRUE(InitialiseFrom("probe"));
        const std::string engine = TestFolder("probe");
        const std::string bases = engine + "Bases\\";
        ProbeCall init = probe.Last("zntef53");
        EXPECT_EQ(1, init.nCount);
        EXPECT_EQ(bases, init.szText);
        const DWORD expected[9] = {0, init.args[1], heuristic ? 0x25u : 0x05u, 1, 10, 0xFFFFFFFF,
                                   DWORD(reinterpret_cast<UINT_PTR>(&ScanCallback)), 0, 1};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], init.args[i]) << i;

        std::vector<std::string> traces = sink.Bodies();
        const std::vector<std::string> expectedTraces = {
            Trace("InitialiseZanthor - Engine: " + engine + " and Bases: " + bases),
            Trace("Calling zntInitialize - bases = " + bases),
            Trace("CallZntInitiase Bases:" + bases + "  HeuristicEngine:" + (heuristic ? "1" : "0")),
            Trace("zntInitialize - hr = 0"),
        };
        EXPECT_EQ(expectedTraces, traces);
        EXPECT_TRUE(theApp.UnloadEngine());
    }
    theApp.m_config.m_strEngineFolder = TestFolder("probe");
    theApp.m_bBasesFolderKnown = 0;
    ASSERT_TRUE(theApp.InitialiseZanthor());
    EXPECT_EQ(1u, BodiesWith("Calling zntInitialize - bases = Not specified").size());
}

TEST_F(EngineLife, StateTransitions) {
    // Ready, deinitialised with or without success: the library is released, state 0.
    for (HRESULT deinit : {S_OK, E_FAIL}) {
        probe.Reset();
        probe.SetReturn("zntef03", deinit);
        ASSERT_TRUE(InitialiseFrom("probe"));
        EXPECT_TRUE(theApp.UnloadEngine());
        EXPECT_EQ(1, probe.Last("zntef03").nCount);
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
        EXPECT_EQ(0, g_nEngineRefs);
    }
    // A second initialisation takes a second reference; one unload releases one.
    ASSERT_TRUE(InitialiseFrom("probe"));
    ASSERT_TRUE(InitialiseFrom("probe"));
    EXPECT_EQ(2, g_nEngineRefs);
    EXPECT_TRUE(theApp.UnloadEngine());
    EXPECT_EQ(1, g_nEngineRefs);
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    ASSERT_TRUE(UnloadEngineLibrary());

    // Loaded, not initialised: unload and stop leave it as it is.
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    theApp.SetEngineState(ENGINE_LOADED);
    EXPECT_FALSE(theApp.UnloadEngine());
    EXPECT_TRUE(theApp.Stop());
    EXPECT_EQ(ENGINE_LOADED, theApp.m_config.m_nEngineState);
    EXPECT_EQ(1, g_nEngineRefs);

    theApp.SetEngineState(ENGINE_READY);
    EXPECT_TRUE(theApp.Stop());
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    EXPECT_EQ(0, g_nEngineRefs);
}

TEST_F(EngineLife, ConsoleInstanceHasItsOwnEngineState) {
    theApp.m_config.m_bConsole = 1;
    theApp.m_config.m_nEngineState = ENGINE_FAILED;  // the service's state, as received
    ASSERT_TRUE(InitialiseFrom("probe"));
    EXPECT_EQ(ENGINE_READY, theApp.m_config.m_nConsoleEngineState);
    EXPECT_EQ(ENGINE_READY, theApp.GetEngineState());
    EXPECT_EQ(ENGINE_FAILED, theApp.m_config.m_nEngineState);
    theApp.Refresh();  // the console asks no engine information
    EXPECT_EQ(0, probe.Last("zntef11").nCount);
    EXPECT_TRUE(theApp.UnloadEngine());
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
    EXPECT_EQ(ENGINE_FAILED, theApp.m_config.m_nEngineState);

    // The console can use an engine that it can load; the check leaves nothing loaded.
    theApp.m_config.m_strEngineFolder = TestFolder("probe");
    EXPECT_TRUE(theApp.IsEngineAvailable());
    EXPECT_EQ(0, g_nEngineRefs);
    theApp.m_config.m_strEngineFolder = TestFolder("missing");
    EXPECT_FALSE(theApp.IsEngineAvailable());

    // The service asks its state only.
    theApp.m_config.m_bConsole = 0;
    theApp.m_config.m_strEngineFolder = TestFolder("probe");
    theApp.m_config.m_nEngineState = ENGINE_NOT_LOADED;
    EXPECT_FALSE(theApp.IsEngineAvailable());
    theApp.m_config.m_nEngineState = ENGINE_LOADED;
    EXPECT_TRUE(theApp.IsEngineAvailable());
    EXPECT_EQ(0, g_nEngineRefs);
}

TEST_F(EngineLife, RefreshVersionAndBases) {
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    theApp.m_config.m_nEngineState = ENGINE_READY;
    theApp.m_bLogDebug = 1;
    probe.SetVersion(0x00050007, 0x00020001);
    BasesRecord record = {1234, 2023, 12, 31, {0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC}};
    probe.SetBases(reinterpret_cast<const BYTE*>(&record));
    theApp.Refresh();
    EXPECT_EQ("5.7.2.1", theApp.m_strEngineVersion);
    EXPECT_EQ(1234, theApp.m_nBasesRecords);
    COleDateTime date;
    date.SetDate(2023, 12, 31);
    EXPECT_EQ(date.m_dt, theApp.m_basesDate.m_dt);
    EXPECT_EQ(COleDateTime::valid, theApp.m_basesDate.GetStatus());
    const std::vector<std::string> traces = {
        Trace("Obtaining lock in Refresh"), Trace("Engine available, setting engine version: 5.7.2.1"),
        Trace("znteGetDatabasesInfo succeeded"), Trace("Releasing lock in Refresh")};
    EXPECT_EQ(traces, sink.Bodies());

    // Bases that are no date, no bases at all, and failed queries.
    const struct {
        BasesRecord record;
        HRESULT hr;
        int records;
    } cases[] = {
        {{5, 2023, 13, 1, {}}, S_OK, 5},
        {{0, 2023, 12, 31, {}}, S_OK, 0},
        {{7, 2023, 12, 31, {}}, S_FALSE, 0},
        {{7, 2023, 12, 31, {}}, E_FAIL, 0},
    };
    for (const auto& c : cases) {
        probe.SetBases(reinterpret_cast<const BYTE*>(&c.record));
        probe.SetReturn("zntef14", c.hr);
        theApp.Refresh();
        EXPECT_EQ(c.records, theApp.m_nBasesRecords);
        EXPECT_EQ(0.0, theApp.m_basesDate.m_dt);
        EXPECT_EQ(COleDateTime::invalid, theApp.m_basesDate.GetStatus());
    }
    EXPECT_EQ(3u, BodiesWith("znteGetDatabasesInfo failed").size());

    probe.SetReturn("zntef11", E_FAIL);
    theApp.Refresh();
    EXPECT_EQ("Unknown", theApp.m_strEngineVersion);
}

// A ready engine without bases passes every stream clean: its status asks for an update
// until bases arrive through the engine's reload. Other states keep the failure's text.
TEST_F(EngineLife, StatusOfAReadyEngineTellsWhetherItHasBases) {
    ASSERT_TRUE(InitialiseFrom("probe"));
    BasesRecord none = {0, 0, 0, 0, {}};
    probe.SetBases(reinterpret_cast<const BYTE*>(&none));
    probe.SetReturn("zntef14", HRESULT(0x8004025B));
    theApp.Refresh();
    EXPECT_EQ("Antivirus engine has no valid bases. An update is needed.", theApp.m_strStatus);

    BasesRecord loaded = {10, 2024, 1, 15, {}};
    probe.SetBases(reinterpret_cast<const BYTE*>(&loaded));
    probe.SetReturn("zntef14", S_OK);
    EXPECT_EQ(0, probe.Fire(0x400, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ("Ready", theApp.m_strStatus);

    theApp.m_config.m_nEngineState = ENGINE_FAILED;
    theApp.m_strStatus = "Unable to initialize Zanthor AntiVirus Interface";
    probe.SetBases(reinterpret_cast<const BYTE*>(&none));
    theApp.Refresh();
    EXPECT_EQ("Unable to initialize Zanthor AntiVirus Interface", theApp.m_strStatus);
    theApp.m_strStatus.clear();
}

TEST_F(EngineLife, RefreshByEngineState) {
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    const struct {
        int state;
        int versionCalls;
        int basesCalls;
    } cases[] = {{ENGINE_NOT_LOADED, 0, 0}, {ENGINE_LOADED, 1, 0}, {ENGINE_FAILED, 1, 1}, {ENGINE_READY, 1, 1}};
    for (const auto& c : cases) {
        probe.Reset();
        theApp.m_config.m_nEngineState = c.state;
        theApp.Refresh();
        EXPECT_EQ(c.versionCalls, probe.Last("zntef11").nCount) << c.state;
        EXPECT_EQ(c.basesCalls, probe.Last("zntef14").nCount) << c.state;
    }
    // Without the lock nothing is read or written.
    probe.Reset();
    CLockHolder holder;
    theApp.m_strEngineVersion = "before";
    theApp.Refresh();
    EXPECT_EQ(0, probe.Last("zntef11").nCount);
    EXPECT_EQ("before", theApp.m_strEngineVersion);
}

TEST(HResultText, KnownAndUnknownCodes) {
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {1, "Failure"},
        {0x80004001, "Not implemented"},
        {0x80004017, "A RunAs specification must be <domain name>\\<user name> or simply <user name>"},
        {0x80004018, "The server process could not be started.  The pathname may be incorrect."},
        {0x8000401A, "The server process could not be started because the configured identity is incorrect.  "
                     "Check the username and password."},
        {0x8004025F, "There was a timeout while waiting for the object to be scanned."},
        {0x80070057, "One or more arguments are invalid"},
        {0x8004025B, "(8004025b)"},
        {2, "(2)"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.text, ZanthorDataScanningInterface::HResultText(HRESULT(c.code))) << c.code;
    CString first = ZanthorDataScanningInterface::HResultText(E_FAIL);
    CString second = ZanthorDataScanningInterface::HResultText(E_OUTOFMEMORY);
    EXPECT_STREQ("Unspecified error", first);
    EXPECT_STREQ("Ran out of memory", second);
}

}  // namespace
