#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "tests/support/HandleCount.h"

namespace {

constexpr int kThreads = 8;
constexpr int kStreamsPerThread = 200;

// Streams of many sizes, every third with the infected marker somewhere inside.
std::string StreamData(int thread, int stream, bool infected) {
    std::string data = "<html>" + std::to_string(thread) + "/" + std::to_string(stream);
    data += std::string(size_t(stream % 7) * 997, char('a' + stream % 26));
    if (infected) data += "ZNT-TEST-KIND-01";
    data += std::string(size_t(thread) * 131, 'z') + "</html>";
    return data;
}

// One stream the host's way: an object of its own from creation to release.
bool ScanOneStream(int thread, int stream) {
    bool infected = (thread + stream) % 3 == 0;
    std::string data = StreamData(thread, stream, infected);
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    if (!p) return false;
    std::string source = "http://host/" + std::to_string(thread) + "/" + std::to_string(stream);
    bool right = p->SetSource(source.c_str(), "text/html", 0x0A000000 + DWORD(thread), "user") == DSA_OK &&
                 p->AppendData(reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())) == DSA_OK;
    DWORD verdict = p->Verify();
    right = right && verdict == (infected ? DSA_RESULT_REJECT_QUARANTINE : DSA_RESULT_PASS);
    right = right && std::strcmp(p->m_job.m_result.m_szName, infected ? "Test.Kind.01" : "") == 0;
    p->Release();
    return right;
}

// The engine's bases watcher opens the folder's files for a moment now and then: the least of
// a few counts leaves out such passing handles.
DWORD SettledHandleCount() {
    DWORD least = HandleCount();
    for (int i = 0; i < 5; ++i) {
        ::Sleep(20);
        least = std::min(least, HandleCount());
    }
    return least;
}

// Scans the streams on kThreads threads at once; the number of wrong verdicts.
int WrongVerdicts(int nStreamsPerThread) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, nStreamsPerThread, &wrong] {
            for (int s = 0; s < nStreamsPerThread; ++s)
                if (!ScanOneStream(t, s)) ++wrong;
        });
    for (std::thread& thread : threads) thread.join();
    return wrong;
}

// Through the stand-in engine with the test bases; the parameter is the synchronous mode.
class ScanConcurrency : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theApp.m_config.m_bScanSynchronous = GetParam();
        ASSERT_TRUE(InitialiseFrom("bin"));
    }
    void TearDown() override {
        EXPECT_TRUE(theApp.UnloadEngine());
        EngineTest::TearDown();
    }
};

TEST_P(ScanConcurrency, EveryVerdictRightAndNoHandleLeft) {
    // A first round lets the thread library, the engine and the locks create the handles that
    // they keep from first use. Locks may still create their wait handle on a first contention
    // in the second round; a handle left by each stream or each thread would show as hundreds
    // or as eight.
    ASSERT_EQ(0, WrongVerdicts(kStreamsPerThread));
    DWORD before = SettledHandleCount();
    ASSERT_NE(0u, before);
    EXPECT_EQ(0, WrongVerdicts(kStreamsPerThread));
    EXPECT_EQ(0, theApp.m_nInterfaces);
    DWORD after = SettledHandleCount();
    EXPECT_LT(after, before + kThreads) << before << " handles before";
}

INSTANTIATE_TEST_SUITE_P(BothModes, ScanConcurrency, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Synchronous" : "Asynchronous";
                         });

}  // namespace
