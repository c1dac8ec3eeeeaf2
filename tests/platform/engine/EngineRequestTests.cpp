/*
 * Checks the life of scan requests: cancelling, waiting at deinitialisation, many at once, and the
 * number of workers. The tests hold a scan at a known point, with a pipe that gives no data yet or
 * a completion callback that does not return, then act on it and let it go. Each request must
 * complete exactly once, and its probe records the calls it received. Probes, handles and pipes
 * must stay in place until their requests have ended.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

class EngineRequestTest : public EngineTest {
protected:
    void SetUp() override {
        // The base part comes first, as it checks that the library was loaded at all.
        EngineTest::SetUp();
        InitialiseWithTestBases();
    }
};

TEST_F(EngineRequestTest, CancelledAsynchronousRequestCompletesAsCancelled) {
    CPipeSource pipe;
    CProbe probe;
    DWORD hRequest = 0;
    ASSERT_EQ(m_engine.ScanFile(pipe.Path(), &probe, &hRequest, nullptr), S_OK);
    // From here the request is surely running and cannot end, because the pipe has given it no
    // data, so the cancel must succeed.
    ASSERT_TRUE(pipe.WaitOpened());
    ASSERT_NE(hRequest, 0u);
    EXPECT_EQ(m_engine.Cancel(hRequest), S_OK);
    // Without the cancel this marker would add a threat call before the completion, so the single
    // call checked below shows that nothing was reported.
    pipe.Write(Marker(1));
    pipe.Close();
    ASSERT_TRUE(probe.WaitComplete());
    std::vector<CCallbackCall> calls = probe.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dwType, CALLBACK_COMPLETE);
    EXPECT_EQ(calls[0].dwCode, static_cast<DWORD>(kKindCancelled));
    EXPECT_EQ(m_engine.Cancel(hRequest), E_INVALIDARG) << "a finished request is no longer pending";
    EXPECT_EQ(m_engine.Cancel(0), E_INVALIDARG);
}

TEST_F(EngineRequestTest, CancelFromAnotherThreadEndsACancellableCall) {
    CPipeSource pipe;
    EngineResultRecord result{};
    CProbe probe;
    // Atomic because this thread reads the handle while the scanner is still inside the call. The
    // test relies on the engine storing it before it opens the file.
    std::atomic<DWORD> hRequest{0};
    HRESULT hr = E_FAIL;
    std::thread scanner([&] { hr = m_engine.ScanFile(pipe.Path(), &probe, reinterpret_cast<DWORD*>(&hRequest), &result); });
    ASSERT_TRUE(pipe.WaitOpened());
    EXPECT_EQ(m_engine.Cancel(hRequest), S_OK);
    pipe.Write(std::string(100000, 'x'));
    pipe.Close();
    // hr and result are plain variables written by the scanner, so they may be read only after the
    // join.
    scanner.join();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(result.nKind, kKindCancelled);
    EXPECT_EQ(probe.Completions(), 1);
}

TEST_F(EngineRequestTest, EveryCancelThatSucceedsEndsItsRequestAsCancelled) {
    // Every worker held by a file scan that waits for its data, so the memory requests queue
    // behind them: the first half is cancelled while surely pending, the rest after the
    // workers are let go, racing their scans.
    const unsigned nWorkers = std::max(1u, std::thread::hardware_concurrency());
    // Held by pointer, so the pipes do not move when the vector grows.
    std::vector<std::unique_ptr<CPipeSource>> pipes;
    // Sized in advance, since the engine is given the addresses of the elements and a later growth
    // would move them.
    std::vector<CProbe> holders(nWorkers);
    std::vector<DWORD> holderHandles(nWorkers);
    for (unsigned i = 0; i < nWorkers; ++i) {
        pipes.push_back(std::make_unique<CPipeSource>());
        ASSERT_EQ(m_engine.ScanFile(pipes[i]->Path(), &holders[i], &holderHandles[i], nullptr), S_OK);
        ASSERT_TRUE(pipes[i]->WaitOpened());
    }
    // Large enough for a scan to take some time, which gives the later cancels something to race.
    const std::string data(4 * 1024 * 1024, 'q');
    std::vector<CProbe> probes(64);
    std::vector<DWORD> handles(probes.size());
    for (size_t i = 0; i < probes.size(); ++i)
        ASSERT_EQ(m_engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probes[i], &handles[i], nullptr), S_OK);
    std::vector<HRESULT> cancels;
    for (size_t i = 0; i < handles.size() / 2; ++i) cancels.push_back(m_engine.Cancel(handles[i]));
    // With the pipes closed the holders can end, and the workers start on the queue while the loop
    // below cancels requests 32 to 63.
    for (auto& pipe : pipes) pipe->Close();
    for (size_t i = handles.size() / 2; i < handles.size(); ++i) cancels.push_back(m_engine.Cancel(handles[i]));
    for (size_t i = 0; i < probes.size(); ++i) {
        ASSERT_TRUE(probes[i].WaitComplete());
        std::vector<CCallbackCall> calls = probes[i].Calls();
        ASSERT_EQ(calls.size(), 1u);
        if (i < probes.size() / 2) EXPECT_EQ(cancels[i], S_OK) << i << " was pending";
        if (cancels[i] == S_OK) {
            EXPECT_EQ(calls[0].dwCode, static_cast<DWORD>(kKindCancelled)) << i;
        } else {
            // The cancel came too late: the request was no longer pending and had to complete with
            // its true result. A cancel that returned S_OK must not end this way.
            EXPECT_EQ(cancels[i], E_INVALIDARG);
            EXPECT_EQ(calls[0].dwCode, static_cast<DWORD>(kKindClean)) << i;
        }
    }
    for (CProbe& holder : holders) EXPECT_TRUE(holder.WaitComplete());
    // All 64 handles differ, as a set drops duplicates.
    EXPECT_EQ(std::set<DWORD>(handles.begin(), handles.end()).size(), handles.size());
}

TEST_F(EngineRequestTest, DeinitialiseWaitsForRequestsInFlight) {
    // A request on the engine's workers, and a cancellable call on a thread of the caller's.
    for (bool bOnWorkers : {true, false}) {
        SCOPED_TRACE(bOnWorkers ? "on the workers" : "on the caller's thread");
        // In the first turn the engine already runs from SetUp, in the second it has been stopped
        // by the turn before; both must give S_OK.
        ASSERT_EQ(m_engine.Initialise(m_strBases), S_OK);
        CPipeSource pipe;
        CProbe probe;
        DWORD hRequest = 0;
        EngineResultRecord inFlight{};
        std::thread caller;
        if (bOnWorkers)
            ASSERT_EQ(m_engine.ScanFile(pipe.Path(), &probe, &hRequest, nullptr), S_OK);
        else
            caller = std::thread([&] { m_engine.ScanFile(pipe.Path(), &probe, &hRequest, &inFlight); });
        ASSERT_TRUE(pipe.WaitOpened());
        std::atomic<bool> bReturned{false};
        // Minus one means that the stopper has not got this far.
        std::atomic<int> nCompletionsAtReturn{-1};
        HRESULT hrDeinit = E_FAIL;
        std::thread stopper([&] {
            hrDeinit = m_engine.Deinitialise();
            // Read at once after the return: a count of 1 shows that the completion came before
            // Deinitialise gave control back. The flag is set last, so whoever sees it also sees
            // the count.
            nCompletionsAtReturn = probe.Completions();
            bReturned = true;
        });
        // New scans are refused once the deinitialisation has begun.
        EngineResultRecord result{};
        CProbe refused;
        DWORD dwStart = GetTickCount();
        // Scans may still succeed until the stopper thread has got into Deinitialise, so this
        // tries again for up to 20 seconds. The unsigned difference stays right when the tick
        // count wraps.
        while (m_engine.ScanMemory("x", 1, &refused, nullptr, &result) == S_OK && GetTickCount() - dwStart < 20000)
            Sleep(1);
        EXPECT_EQ(m_engine.ScanMemory("x", 1, &refused, nullptr, &result), E_UNEXPECTED);
        // Time enough for a deinitialisation that does not wait to come back.
        for (dwStart = GetTickCount(); !bReturned && GetTickCount() - dwStart < 300;) Sleep(5);
        EXPECT_FALSE(bReturned) << "the request in flight has not ended";
        // Only now can the request end. The marker gives two calls, the threat and then the
        // completion with code 6.
        pipe.Write(Marker(6));
        pipe.Close();
        stopper.join();
        if (caller.joinable()) caller.join();
        EXPECT_EQ(hrDeinit, S_OK);
        EXPECT_EQ(nCompletionsAtReturn, 1);
        std::vector<CCallbackCall> calls = probe.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].dwCode, 6u);
    }
}

TEST_F(EngineRequestTest, ManyConcurrentRequestsFromSeveralThreadsCompleteOnce) {
    const int kThreads = 8, kPerThread = 100;
    std::vector<std::string> data(11);
    // The index is the kind to expect: entry 0 has no marker and scans clean, the others carry the
    // marker of their number.
    for (int nKind = 0; nKind <= 10; ++nKind) data[nKind] = std::string(3000, '.') + (nKind ? Marker(nKind) : "") + "end";
    std::vector<CProbe> probes(kThreads * kPerThread);
    std::vector<DWORD> handles(probes.size());
    std::vector<HRESULT> results(probes.size(), E_FAIL);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has a range of its own, the third one 200 to 299, so no two write the
            // same element and no lock is needed.
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) {
                const std::string& d = data[i % 11];
                results[i] = m_engine.ScanMemory(d.data(), static_cast<DWORD>(d.size()), &probes[i], &handles[i], nullptr);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(results[i], S_OK);
        ASSERT_TRUE(probes[i].WaitComplete());
    }
    // Deinitialisation waits for the last callbacks to return; then nothing may come any more.
    ASSERT_EQ(m_engine.Deinitialise(), S_OK);
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<CCallbackCall> calls = probes[i].Calls();
        int nKind = static_cast<int>(i % 11);
        // Request 25 scans entry 25 % 11 = 3, so it gets a threat call and a completion with code
        // 3; a clean one such as 22 gets the completion alone.
        ASSERT_EQ(calls.size(), nKind ? 2u : 1u);
        EXPECT_EQ(calls.back().dwType, CALLBACK_COMPLETE);
        EXPECT_EQ(calls.back().dwCode, static_cast<DWORD>(nKind));
        if (nKind) {
            EXPECT_EQ(calls[0].strText, ThreatName(nKind));
        }
    }
    EXPECT_EQ(std::set<DWORD>(handles.begin(), handles.end()).size(), handles.size());
}

// Each request holds its worker in the completion call: as many run at once as there are
// processors, and one more waits for a worker.
TEST_F(EngineRequestTest, OneWorkerAProcessor) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t nProcessors = info.dwNumberOfProcessors;
    std::mutex mutex;
    std::condition_variable changed;
    size_t nInside = 0;
    bool bRelease = false;
    std::vector<CProbe> probes(nProcessors + 1);
    for (CProbe& probe : probes) {
        // Set before the request is made, as the callback may come at once on a worker thread.
        probe.onComplete = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++nInside;
            changed.notify_all();
            // The wait gives up the mutex, so other callbacks can enter and be counted, but the
            // worker stays held. A callback that comes after the release finds the flag set and
            // goes straight on.
            changed.wait(lock, [&] { return bRelease; });
        };
        DWORD hRequest = 0;
        ASSERT_EQ(m_engine.ScanMemory("x", 1, &probe, &hRequest, nullptr), S_OK);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return nInside >= nProcessors; });
        EXPECT_EQ(nInside, nProcessors);
        // Meant to time out: 300 ms in which the extra request could show itself if there were one
        // more worker.
        changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return nInside > nProcessors; });
        EXPECT_EQ(nInside, nProcessors) << "a request beyond the processors waits";
        // Set under the mutex, so that no callback can miss the change between its check and its
        // wait.
        bRelease = true;
        changed.notify_all();
    }
    // Includes the extra request, which gets its worker only after the release.
    for (CProbe& probe : probes) EXPECT_TRUE(probe.WaitComplete());
}
