#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/ScanJob.h"

namespace {

std::string Trace(const std::string& text) { return ExpectedBody("0.0.0.0", "<system>", true, text); }

// The engine calls back through the pointer that the initialisation gave it.
class ScanCallbackTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(InitialiseFrom("probe"));
        theApp.m_bLogDebug = 1;
        context.m_pJob = &job;
        sink.Clear();
    }
    void TearDown() override {
        job.m_notifier.Close();
        theApp.UnloadEngine();
        EngineTest::TearDown();
    }
    int Fire(DWORD type, DWORD code, const char* text, ScanContext* pContext) {
        return probe.Fire(type, code, "C:\\in\\a.zip", text, pContext);
    }

    CScanJob job;
    ScanContext context;
};

TEST_F(ScanCallbackTest, ThreatNameIsCutToItsField) {
    const std::string name(300, 'N');
    for (DWORD type : {4u, 8u}) {
        job.m_result.Reset();
        EXPECT_EQ(0, Fire(type, 0, name.c_str(), &context));
        EXPECT_EQ(std::string(255, 'N'), job.m_result.m_szName) << type;
        EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, job.m_result.m_nKind);
    }
    // A context with its own record takes the name there.
    CScanResult own;
    context.m_pResult = &own;
    job.m_result.Reset();
    EXPECT_EQ(0, Fire(8, 0, "Eicar", &context));
    EXPECT_STREQ("Eicar", own.m_szName);
    EXPECT_STREQ("", job.m_result.m_szName);
}

TEST_F(ScanCallbackTest, CompletionStoresTheKindAndSignalsTheJob) {
    job.m_notifier = CScanNotifier("ZntScanMemory1");
    ASSERT_TRUE(job.m_notifier.m_hEvent);
    EXPECT_EQ(0, Fire(32, SCAN_INFECTED, "", &context));
    EXPECT_EQ(SCAN_INFECTED, job.m_result.m_nKind);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(job.m_notifier.m_hEvent, 0));
}

TEST_F(ScanCallbackTest, TracesAndAnswersByType) {
    const struct {
        DWORD type;
        int answer;
        const char* trace;  // null: none
    } cases[] = {
        {1, 0, "An error occurred while scanning object 'C:\\in\\a.zip'. Error code:5"},
        {19, 1, "The file 'C:\\in\\a.zip' was password protected and a request for the password was made. Rejecting."},
        {24, 1, "The file 'C:\\in\\a.zip' was password protected"},
        {2, 0, nullptr},
        {33, 0, nullptr},
        {0x200, 0, nullptr},
    };
    for (const auto& c : cases) {
        sink.Clear();
        EXPECT_EQ(c.answer, Fire(c.type, 5, "text", &context)) << c.type;
        EXPECT_EQ(c.trace ? std::vector<std::string>{Trace(c.trace)} : std::vector<std::string>{}, sink.Bodies());
        EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, job.m_result.m_nKind) << c.type;
        EXPECT_STREQ("", job.m_result.m_szName) << c.type;
    }
    // An object name with control characters shows safe in each of the three lines.
    for (const auto& c : cases) {
        if (!c.trace) continue;
        sink.Clear();
        EXPECT_EQ(c.answer, probe.Fire(c.type, 5, "C:\\in\\\r\n\tx\x1b.zip", "text", &context)) << c.type;
        std::string shown = c.trace;
        shown.replace(shown.find("a.zip"), 5, "%0D%0A%09x%1B.zip");
        EXPECT_EQ(std::vector<std::string>{Trace(shown)}, sink.Bodies());
    }
    // Without a record to write to, scan events are answered with 0 and change nothing.
    ScanContext empty;
    for (DWORD type : {1u, 8u, 19u, 24u, 32u}) {
        EXPECT_EQ(0, Fire(type, 1, "text", nullptr)) << type;
        EXPECT_EQ(0, Fire(type, 1, "text", &empty)) << type;
    }
}

TEST_F(ScanCallbackTest, ChangedBasesRefreshTheEngineInformation) {
    probe.SetVersion(0x00090001, 0x00030004);
    const DWORD record[7] = {42, 2024, 2, 29};
    probe.SetBases(reinterpret_cast<const BYTE*>(record));
    EXPECT_EQ(0, Fire(0x400, 0, nullptr, nullptr));
    EXPECT_EQ("9.1.3.4", theApp.m_strEngineVersion);
    EXPECT_EQ(42, theApp.m_nBasesRecords);
    EXPECT_EQ(COleDateTime::valid, theApp.m_basesDate.GetStatus());
}

// A host thread may hold the application lock while it calls into an engine that serialises
// its work: the callback's traces must not wait for that lock. They carry the log target's
// label all the same.
TEST_F(ScanCallbackTest, TracesTakeNoLockAndCarryTheLogTargetsLabel) {
    theApp.m_config.m_nEngineState = ENGINE_READY;
    ZanthorDataScanningInterface* target = theApp.InterfaceAdd();
    ASSERT_EQ(DSA_OK, target->SetSource("http://host/", nullptr, 0x0A000001, "Alice"));
    sink.Clear();
    {
        CLockHolder holder;
        EXPECT_EQ(0, Fire(1, 5, "text", &context));
        EXPECT_EQ(1, Fire(24, 0, "text", &context));
    }
    EXPECT_EQ((std::vector<std::string>{
                  ExpectedBody("10.0.0.1", "alice", true,
                               "An error occurred while scanning object 'C:\\in\\a.zip'. Error code:5"),
                  ExpectedBody("10.0.0.1", "alice", true, "The file 'C:\\in\\a.zip' was password protected"),
              }),
              sink.Bodies());
    target->Release();
    sink.Clear();
    EXPECT_EQ(0, Fire(1, 5, "text", &context));  // the target is gone, and so is its label
    EXPECT_EQ(0u, sink.Bodies().at(0).find(ExpectedBody("0.0.0.0", "<system>", true, "")));
}

}  // namespace
