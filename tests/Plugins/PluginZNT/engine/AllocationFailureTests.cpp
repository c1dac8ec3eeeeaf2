#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "AllocationFailure.h"
#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"

namespace {

constexpr DWORD kEscaped = 0xE5CA9ED;  // stands for an exception that left the call

// The calls below run with the first, the second, ... allocation failing until a run asks for
// fewer, and once more with every allocation failing. Debug logging is on, so that the traces
// allocate too. No exception may leave a call, and every result must be one of the call's own.
class AllocationFailureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(InitialiseFrom("probe"));
        theApp.LoadDefaultResponses();
        theApp.m_bLogDebug = 1;
        ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Some.Threat");
        probe.SetScan(&infected);
    }
    void TearDown() override {
        StopFailingAllocations();
        for (ZanthorDataScanningInterface* p : objects) p->Release();
        theApp.m_config.m_responses.m_map.clear();
        theApp.UnloadEngine();
        ClearPluginRegistry();
        EngineTest::TearDown();
    }

    ZanthorDataScanningInterface* Stream(bool bSynchronous) {
        theApp.m_config.m_bScanSynchronous = bSynchronous;
        ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
        objects.push_back(p);
        EXPECT_EQ(DSA_OK, p->SetSource("http://host/file", "text/plain", 0x0A000001, "alice"));
        EXPECT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>("data"), 4));
        return p;
    }

    // The distinct results of every run; kEscaped when an exception left the call.
    template <class Call, class Prepare>
    std::set<DWORD> UnderFailures(Call call, Prepare prepare) {
        std::vector<DWORD> results;
        results.reserve(10000);
        for (long nth = 1;; ++nth) {
            prepare();
            results.push_back(Run(call, nth));
            if (StopFailingAllocations() < nth || nth > 5000) break;
        }
        prepare();
        results.push_back(Run(call, 0));
        StopFailingAllocations();
        EXPECT_GT(results.size(), 2u) << "the call allocates nothing";
        return std::set<DWORD>(results.begin(), results.end());
    }
    template <class Call>
    std::set<DWORD> UnderFailures(Call call) {
        return UnderFailures(call, [] {});
    }
    template <class Call>
    static DWORD Run(Call& call, long nth) {
        DWORD result;
        FailAllocations(nth);
        try {
            result = call();
        } catch (...) {
            result = kEscaped;
        }
        StopFailingAllocations();
        return result;
    }
    static void ExpectWithin(const std::set<DWORD>& results, const std::set<DWORD>& allowed) {
        for (DWORD r : results) EXPECT_TRUE(allowed.count(r)) << std::hex << "0x" << r;
    }

    std::vector<ZanthorDataScanningInterface*> objects;
};

TEST_F(AllocationFailureTest, SourceSetup) {
    ZanthorDataScanningInterface* p = Stream(true);
    ExpectWithin(UnderFailures([&] { return p->SetSource("http://host/other", "text/html", 0x0A000002, "Bob"); }),
                 {DSA_OK, DSA_ERROR_EXCEPTION});
}

TEST_F(AllocationFailureTest, ScansInBothModes) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        ZanthorDataScanningInterface* p = Stream(sync);
        std::set<DWORD> results = UnderFailures([&] { return p->Verify(); });
        ExpectWithin(results, {DSA_RESULT_REJECT_QUARANTINE, DSA_ERROR_REJECTED_ABORT});
        EXPECT_TRUE(results.count(DSA_ERROR_REJECTED_ABORT));  // some allocation was the scan's own
    }
}

TEST_F(AllocationFailureTest, ResponsePage) {
    ZanthorDataScanningInterface* p = Stream(true);
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    char page[4096];
    for (int type : {1, 2}) {
        ExpectWithin(UnderFailures(
                         [&] {
                             DWORD length = sizeof page;
                             return p->GetResponse(type, page, &length);
                         },
                         [&] {
                             p->m_strHtmlPage.Empty();
                             p->m_strTextPage.Empty();
                         }),
                     {DSA_OK, DSA_ERROR_EXCEPTION});
    }
}

TEST_F(AllocationFailureTest, ConfigurationExchange) {
    ZanthorDataScanningInterface* p = Stream(true);
    DWORD size = p->GetConfiguration(nullptr, nullptr);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(DSA_OK, p->GetConfiguration(blob.data(), &size));
    ExpectWithin(UnderFailures([&] { return p->GetConfiguration(nullptr, nullptr); }), {size, DSA_ERROR_EXCEPTION});
    std::vector<BYTE> buffer(size);
    ExpectWithin(UnderFailures([&] {
                     DWORD capacity = size;
                     return p->GetConfiguration(buffer.data(), &capacity);
                 }),
                 {DSA_OK, DSA_ERROR_EXCEPTION});
    ExpectWithin(UnderFailures([&] { return p->SetConfiguration(blob.data(), size); }), {DSA_OK, DSA_ERROR_EXCEPTION});
}

// The interface leaves the registry however its traces fare, and the count stays true.
TEST_F(AllocationFailureTest, Release) {
    Stream(true);  // the log target
    ZanthorDataScanningInterface* p = nullptr;
    int before = 0;
    std::set<DWORD> results = UnderFailures(
        [&] {
            p->Release();
            return DWORD(theApp.m_nInterfaces == before - 1 ? DSA_OK : DSA_ERROR_FAILED);
        },
        [&] {
            p = theApp.InterfaceAdd();
            ASSERT_TRUE(p);
            ASSERT_EQ(DSA_OK, p->SetSource("http://host/", nullptr, 0x0A000003, "carol"));
            before = theApp.m_nInterfaces;
        });
    ExpectWithin(results, {DSA_OK});
}

}  // namespace
