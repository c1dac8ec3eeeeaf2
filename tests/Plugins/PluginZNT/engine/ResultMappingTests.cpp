#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"

namespace {

constexpr DWORD P = DSA_RESULT_PASS;
constexpr DWORD A = DSA_ERROR_REJECTED_ABORT;
constexpr DWORD Q = DSA_RESULT_REJECT_QUARANTINE;
constexpr DWORD M = DSA_RESULT_PASS_MODIFIED;

const char kSource[] = "http://host/a%20b+c";
const std::string kShownSource = "http://host/a b c";
const std::string kPrefix = "Zanthor AntiVirus 3.0.5 for Veltrane has ";

// The verdict columns: quarantine, discard, pass, other.
struct KindRow {
    INT32 kind;
    int index;
    DWORD columns[4];
    const char* blockedReason;  // the end of the rejected-stream line; null: no line
    const char* allowedReason;  // the end of the passed-stream line; null: no line
};

const KindRow kRows[] = {
    {0, ACT_CLEAN, {P, P, P, P}, nullptr, "because it is clean"},
    {1, ACT_INFECTED, {Q, A, P, A}, "because it is infected with Test.Name", nullptr},
    {2, ACT_CLEANED, {Q, A, M, M}, nullptr, "because it has been cleaned of Test.Name"},
    {3, ACT_SUSPICIOUS, {Q, A, P, P}, "because it is possibly contains Test.Name", nullptr},
    {4, ACT_NOT_SCANNED, {Q, A, P, A}, "because it could not be scanned", nullptr},
    {5, ACT_CORRUPTED, {Q, A, P, A}, "because it is corrupted", nullptr},
    {6, ACT_ACCESS_DENIED, {Q, A, P, A}, "because access to it was denied", nullptr},
    {7, ACT_CANCELLED, {Q, A, P, A}, "because it was cancelled by the user", nullptr},
    {8, ACT_UNEXPECTED_FAILURE, {Q, A, P, A}, "because an unexpected error occured", nullptr},
    {9, ACT_SKIPPED, {Q, A, P, A}, "because it was skipped (possible timeout)", nullptr},
    {10, ACT_PASSWORD_PROTECTED, {Q, A, P, A}, "because it was password protected", nullptr},
    {11, ACT_UNKNOWN, {Q, A, P, A}, nullptr, nullptr},
    {-1, ACT_UNKNOWN, {Q, A, P, A}, nullptr, nullptr},
};

// How each column is reached: the mode and, in the custom mode, the kind's own action.
struct Setting {
    int mode;
    int action;  // custom mode only
    int column;
};
const Setting kSettings[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {7, 0, 1},
                             {3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {3, 5, 3}};

std::string EventLine(const std::string& text) { return ExpectedBody("10.0.0.1", "alice", false, text); }

std::vector<std::string> ExpectedLines(const KindRow& row, DWORD verdict) {
    std::string tail = " " + kShownSource + " for alice ";
    if ((verdict & DSA_FLAG_HANDLED) && (verdict & DSA_FLAG_REJECT)) {
        if (!row.blockedReason) return {};
        const char* verb = verdict & DSA_FLAG_QUARANTINE ? "quarantined" : "blocked";
        return {EventLine(kPrefix + verb + tail + row.blockedReason)};
    }
    if (!row.allowedReason) return {};
    return {EventLine(kPrefix + "allowed" + tail + row.allowedReason)};
}

class ResultMapping : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(InitialiseFrom("probe"));
        theApp.m_bLogRequestBlocked = 1;
        theApp.m_bLogRequestAllowed = 1;
    }
    void TearDown() override {
        theApp.m_bLogRequestBlocked = 1;
        theApp.UnloadEngine();
        EngineTest::TearDown();
    }
    // Scans one stream whose engine result is the kind, with the settings in place.
    DWORD ScanResulting(ZanthorDataScanningInterface* p, INT32 kind) {
        ProbeScan scan = CProbe::Completing(kind, kind == 0 ? "" : "Test.Name");
        probe.SetScan(&scan);
        sink.Clear();
        return p->Verify();
    }
    ZanthorDataScanningInterface* Stream(bool bSynchronous) {
        theApp.m_config.m_bScanSynchronous = bSynchronous;
        ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
        EXPECT_EQ(DSA_OK, p->SetSource(kSource, nullptr, 0x0A000001, "Alice"));
        return p;
    }
    static void Apply(const Setting& s, const KindRow& row) {
        int* actions = theApp.m_config.m_actions;
        // Every other index holds an action of another column, so only the kind's own counts.
        for (int i = 1; i < ACT_COUNT; ++i) actions[i] = s.action == ACTION_QUARANTINE ? ACTION_PASS : ACTION_QUARANTINE;
        actions[row.index] = s.action;
        actions[ACT_MODE] = s.mode;
    }
};

TEST_F(ResultMapping, EveryColumnInBothModesWithItsEventLine) {
    for (bool sync : {true, false}) {
        ZanthorDataScanningInterface* p = Stream(sync);
        for (const Setting& s : kSettings) {
            for (const KindRow& row : kRows) {
                SCOPED_TRACE(testing::Message() << (sync ? "synchronous" : "asynchronous") << ", mode " << s.mode
                                                << ", action " << s.action << ", kind " << row.kind);
                Apply(s, row);
                DWORD expected = row.columns[s.column];
                EXPECT_EQ(expected, ScanResulting(p, row.kind));
                EXPECT_EQ(ExpectedLines(row, expected), sink.Bodies());
                EXPECT_EQ(row.kind, p->m_job.m_result.m_nKind);
            }
        }
        p->Release();
    }
}

TEST_F(ResultMapping, EventLinesFollowTheirSwitches) {
    ZanthorDataScanningInterface* p = Stream(true);
    theApp.m_bLogRequestBlocked = 0;
    EXPECT_EQ(Q, ScanResulting(p, 1));
    EXPECT_TRUE(sink.Bodies().empty());
    theApp.m_bLogRequestAllowed = 0;
    EXPECT_EQ(P, ScanResulting(p, 0));
    EXPECT_TRUE(sink.Bodies().empty());
    // Each switch gates only its own lines.
    theApp.m_bLogRequestBlocked = 1;
    EXPECT_EQ(Q, ScanResulting(p, 1));
    EXPECT_EQ(1u, sink.Bodies().size());
    for (const LoggedLine& line : sink.Lines()) EXPECT_EQ(LOG_EVENT, line.level);
    p->Release();
}

TEST_F(ResultMapping, UserNameInTheEventLineCannotForgeALine) {
    theApp.m_config.m_bScanSynchronous = 1;
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    ASSERT_EQ(DSA_OK, p->SetSource(kSource, nullptr, 0x0A000001, "Eve\r\n10.0.0.9\tadmin"));
    theApp.m_config.m_actions[ACT_MODE] = 0;
    EXPECT_EQ(Q, ScanResulting(p, 1));
    const std::string shown = "eve%0D%0A10.0.0.9%09admin";
    EXPECT_EQ(std::vector<std::string>{ExpectedBody("10.0.0.1", shown, false,
                                                    kPrefix + "quarantined " + kShownSource + " for " + shown +
                                                        " because it is infected with Test.Name")},
              sink.Bodies());
    p->Release();
}

}  // namespace
