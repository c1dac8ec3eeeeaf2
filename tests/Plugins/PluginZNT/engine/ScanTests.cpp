#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ImportPatch.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/EngineUse.h"

namespace {

DWORD U(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }

// A pointer as "%p" writes it.
std::string Hex(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

std::string ThreadEventName(const char* base) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%lx", base, ::GetCurrentThreadId());
    return name;
}

// Scans through the probe engine, from interface objects of the stream's client and user.
class ScanTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(InitialiseFrom("probe"));
        sink.Clear();
    }
    void TearDown() override {
        for (ZanthorDataScanningInterface* p : objects) p->Release();
        theApp.UnloadEngine();
        EngineTest::TearDown();
    }
    // An object of the given scan mode with a source set up and the data collected.
    ZanthorDataScanningInterface* Stream(bool bSynchronous, const char* data = "data",
                                         const char* source = "http://host/a%20b") {
        theApp.m_config.m_bScanSynchronous = bSynchronous;
        ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
        objects.push_back(p);
        EXPECT_EQ(DSA_OK, p->SetSource(source, "text/html", 0x0A000001, "Alice"));
        if (*data) {
            EXPECT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>(data), DWORD(strlen(data))));
        }
        return p;
    }
    // The trace bodies of one scan routine, with the tick counts taken out.
    std::vector<std::string> ScanTraces(const char* routine) {
        std::vector<std::string> traces;
        for (const std::string& body : BodiesWith(routine))
            traces.push_back(std::regex_replace(body, std::regex("\\t\\(\\d+\\) "), "\t(T) "));
        return traces;
    }
    static std::string Traced(const std::string& text) { return ExpectedBody("10.0.0.1", "alice", true, text); }

    std::vector<ZanthorDataScanningInterface*> objects;
};

TEST_F(ScanTest, ScanFlagsFromTheSnapshot) {
    const struct {
        BYTE packed, archives, mailDatabase, mailPlain, heuristic;
        int level;
        DWORD memoryFlags, fileFlags;
    } cases[] = {
        {1, 1, 1, 1, 1, 0x2000, 0x2063, 0x4063}, {1, 1, 1, 1, 1, 0x8000, 0x8063, 0x4063},
        {0, 0, 0, 0, 1, 0x8000, 0x8000, 0x4000}, {1, 0, 1, 0, 0, 0x4000, 0x21, 0x21},
        {0, 1, 0, 1, 0, 0x2000, 0x42, 0x42},
    };
    CPluginConfig& c = theApp.m_config;
    for (const auto& k : cases) {
        c.m_bScanPacked = k.packed;
        c.m_bScanArchives = k.archives;
        c.m_bScanEmailDatabase = k.mailDatabase;
        c.m_bScanEmailPlain = k.mailPlain;
        c.m_bScanHeuristic = k.heuristic;
        c.m_nHeuristicLevel = k.level;
        ZanthorDataScanningInterface* p = Stream(true);
        p->Verify();
        CScanJob job;
        p->ScanFile("C:\\in\\file.bin", &job);
        EXPECT_EQ(k.memoryFlags, probe.Last("zntef07").args[3]) << k.memoryFlags;
        EXPECT_EQ(k.fileFlags, probe.Last("zntef05").args[2]) << k.fileFlags;
    }
    c.m_bScanPacked = c.m_bScanArchives = c.m_bScanEmailDatabase = c.m_bScanEmailPlain = 1;
}

TEST_F(ScanTest, MemoryScanArgumentsInBothModes) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        probe.Reset();
        ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
        probe.SetScan(&clean);
        ZanthorDataScanningInterface* p = Stream(sync, "abc");
        EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
        ProbeCall call = probe.Last("zntef07");
        EXPECT_EQ(1, call.nCount);
        const DWORD fixed[6] = {U(p->m_pData), 3, 4, 0x63, 1, 0xFFFFFFFF};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(fixed[i], call.args[i]) << i;
        EXPECT_NE(0u, call.args[6]);  // the scan context
        // Asynchronous requests carry a record of their own, which outlives the call.
        EXPECT_EQ(sync, call.args[7] == 0);
        EXPECT_EQ(sync ? U(&p->m_job.m_result) : 0, call.args[8]);
        EXPECT_EQ("http://host/a%20b", p->m_job.m_object.m_strText);
        EXPECT_EQ(SCAN_ITEM_STREAM, p->m_job.m_object.m_nValue);
        if (!sync) {
            EXPECT_EQ(kProbeRequestHandle, p->m_job.m_notifier.m_hRequest);
            EXPECT_EQ(ThreadEventName("ZntScanMemory"), p->m_job.m_notifier.m_strName.GetString());
            EXPECT_EQ(nullptr, p->m_job.m_notifier.m_hEvent);  // closed after the wait
        }
    }
}

TEST_F(ScanTest, EmptyStreamIsScannedAsAnEmptyBuffer) {
    ZanthorDataScanningInterface* p = Stream(true, "");
    p->Verify();
    EXPECT_EQ(0u, probe.Last("zntef07").args[0]);
    EXPECT_EQ(0u, probe.Last("zntef07").args[1]);
}

TEST_F(ScanTest, FileScanWithALocalJob) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        probe.Reset();
        ProbeScan scan = CProbe::Completing(SCAN_INFECTED, "File.Threat");
        probe.SetScan(&scan);
        ZanthorDataScanningInterface* p = Stream(sync);
        CScanJob job;
        EXPECT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->ScanFile("C:\\in\\file.bin", &job));
        ProbeCall call = probe.Last("zntef05");
        EXPECT_STREQ("C:\\in\\file.bin", call.szText);
        const DWORD fixed[4] = {4, 0x63, 1, 0xFFFFFFFF};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(fixed[i], call.args[i + 1]) << i + 1;
        EXPECT_NE(0u, call.args[5]);  // the scan context
        EXPECT_EQ(sync, call.args[6] == 0);
        EXPECT_EQ(sync ? U(&job.m_result) : 0, call.args[7]);
        EXPECT_EQ("C:\\in\\file.bin", job.m_object.m_strText);
        EXPECT_EQ(SCAN_ITEM_FILE, job.m_object.m_nValue);
        // The file's result becomes the object's current result.
        EXPECT_EQ(SCAN_INFECTED, p->m_job.m_result.m_nKind);
        EXPECT_STREQ("File.Threat", p->m_job.m_result.m_szName);
        if (!sync) {
            EXPECT_EQ(ThreadEventName("ZntScanFile"), job.m_notifier.m_strName.GetString());
        }
    }
}

TEST_F(ScanTest, TracesOfBothModes) {
    theApp.m_bLogDebug = 1;
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    const std::string memoryEvent = "[" + ThreadEventName("ZntScanMemory") + "]";
    const std::string fileEvent = "[" + ThreadEventName("ZntScanFile") + "]";

    ZanthorDataScanningInterface* p = Stream(false);
    sink.Clear();
    EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
    CScanJob job;
    p->ScanFile("C:\\f.bin", &job);
    EXPECT_EQ((std::vector<std::string>{
                  Traced("Obtaining lock in ScanMemory"),
                  Traced("Releasing lock in ScanMemory"),
                  Traced("(T) zntScanMemory started"),
                  Traced("(T) zntScanMemory returned 0 entering wait on event " + memoryEvent),
                  Traced("(T) zntScanMemory wait on event " + memoryEvent + " returned ok"),
              }),
              ScanTraces("ScanMemory"));
    EXPECT_EQ((std::vector<std::string>{
                  Traced("Obtaining lock in ScanFile"),
                  Traced("Releasing lock in ScanFile"),
                  Traced("(T) zntScanFile started"),
                  Traced("(T) zntScanFile returned 0 entering wait on event " + fileEvent),
                  Traced("(T) zntScanFile wait on event " + fileEvent + " returned ok"),
              }),
              ScanTraces("ScanFile"));
    std::vector<std::string> verify = BodiesWith("] Verify (");
    ASSERT_EQ(1u, verify.size());
    EXPECT_NE(std::string::npos, verify[0].find("\talice\t"));
    EXPECT_EQ(std::string::npos, verify[0].find("Debug:"));
    EXPECT_NE(std::string::npos, verify[0].find("] Verify (http://host/a b) returns [40000000]"));

    p = Stream(true);
    sink.Clear();
    EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
    EXPECT_EQ((std::vector<std::string>{
                  Traced("Using synchronous scanning in ScanMemory"),
                  Traced("(T) zntScanMemory started"),
                  Traced("(T) zntScanMemory returned 0"),
              }),
              ScanTraces("ScanMemory"));
}

TEST_F(ScanTest, EngineFailureRejects) {
    theApp.m_bLogDebug = 1;
    probe.SetReturn("zntef07", E_FAIL);
    probe.SetReturn("zntef05", E_INVALIDARG);
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        ZanthorDataScanningInterface* p = Stream(sync);
        sink.Clear();
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->Verify());
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->GetLastResult());
        CScanJob job;
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->ScanFile("C:\\f.bin", &job));
        if (sync) {
            EXPECT_EQ(1u, BodiesWith(") zntScanMemory returned with failure [80004005]").size());
            EXPECT_EQ(1u, BodiesWith(") zntScanFile returned with failure [80070057]").size());
        } else {
            EXPECT_EQ(0u, BodiesWith("zntScanMemory wait on event").size());  // nothing to wait for
            EXPECT_EQ(0u, BodiesWith("zntScanFile wait on event").size());
            EXPECT_EQ(nullptr, p->m_job.m_notifier.m_hEvent);
            EXPECT_EQ(nullptr, job.m_notifier.m_hEvent);
        }
    }
    // An engine gone from the table answers not implemented: rejected as well.
    ZanthorDataScanningInterface* p = Stream(true);
    ASSERT_TRUE(theApp.UnloadEngine());
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->Verify());
}

TEST_F(ScanTest, AsynchronousScanWaitsForTheCompletion) {
    ProbeScan late = CProbe::Completing(SCAN_CLEAN, "");
    late.dwDelayMs = 300;
    probe.SetScan(&late);
    // Had the scan not waited, the record would still read as an unexpected failure.
    EXPECT_EQ(DSA_RESULT_PASS, Stream(false)->Verify());
}

TEST_F(ScanTest, StaleResultIsNeverReused) {
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_CUSTOM;
    theApp.m_config.m_actions[ACT_INFECTED] = ACTION_PASS;
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        ZanthorDataScanningInterface* p = Stream(sync);
        ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Old.Threat");
        probe.SetScan(&infected);
        EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
        EXPECT_STREQ("Old.Threat", p->m_job.m_result.m_szName);

        // The next scan's engine sets nothing (synchronous), or completes as cleaned without
        // a name (asynchronous).
        ProbeScan next = {};
        if (!sync) {
            next.nEvents = 1;
            next.events[0] = {32, SCAN_CLEANED, ""};
        }
        probe.SetScan(&next);
        EXPECT_EQ(sync ? DSA_RESULT_REJECT_QUARANTINE : DSA_RESULT_PASS_MODIFIED, p->Verify());
        EXPECT_EQ(sync ? SCAN_UNEXPECTED_FAILURE : SCAN_CLEANED, p->m_job.m_result.m_nKind);
        EXPECT_STREQ("", p->m_job.m_result.m_szName);
    }
}

TEST_F(ScanTest, UnterminatedNameFromTheEngineIsCut) {
    ProbeScan scan = {};
    scan.bFillResult = TRUE;
    scan.nKind = SCAN_INFECTED;
    std::memset(scan.szName, 'N', sizeof scan.szName);
    probe.SetScan(&scan);
    ZanthorDataScanningInterface* p = Stream(true);
    EXPECT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    EXPECT_EQ(std::string(255, 'N'), p->m_job.m_result.m_szName);
    EXPECT_EQ(1u, BodiesWith("because it is infected with " + std::string(255, 'N')).size());
}

TEST_F(ScanTest, UserDeselectedBeforeVerifyPassesUnscanned) {
    ZanthorDataScanningInterface* p = Stream(true);
    theApp.m_config.m_bApplyToAllUsers = 0;  // and "alice" is not in the tree
    EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
    EXPECT_EQ(0, probe.Last("zntef07").nCount);
}

TEST_F(ScanTest, VerifyRefusesDisabledObjectsAndEnginesNotReady) {
    theApp.m_bLogDebug = 1;
    ZanthorDataScanningInterface* disabled = Stream(true);
    disabled->SetEnabled(false);
    theApp.m_config.m_nEngineState = ENGINE_FAILED;
    ZanthorDataScanningInterface* notReady = theApp.InterfaceAdd();
    objects.push_back(notReady);
    theApp.m_config.m_nEngineState = ENGINE_READY;
    for (ZanthorDataScanningInterface* p : {disabled, notReady}) {
        EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->Verify());
        EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->GetLastResult());
    }
    EXPECT_EQ(2u, BodiesWith("Debug:\t[o] Verify returning DSA_ERROR_PLUGIN_DISABLED").size());
    EXPECT_EQ(0, probe.Last("zntef07").nCount);
}

TEST_F(ScanTest, WithoutTheLockTheUserCheckFailsClosedAndTheBarrierGoesOn) {
    ZanthorDataScanningInterface* async = Stream(false);
    ZanthorDataScanningInterface* sync = Stream(true);
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    CLockHolder holder;
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, async->Verify());  // the user check
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, sync->Verify());
    EXPECT_EQ(0, probe.Last("zntef07").nCount);
    // The barrier's wait runs out and the scan goes on; the synchronous scan takes no lock.
    EXPECT_EQ(DSA_RESULT_PASS, async->ScanMemory(&async->m_job));
    EXPECT_EQ(DSA_RESULT_PASS, sync->ScanMemory(&sync->m_job));
    EXPECT_EQ(2, probe.Last("zntef07").nCount);
}

// The built-in templates for the pages, while alive.
struct CBuiltInPages {
    CBuiltInPages() { theApp.LoadDefaultResponses(); }
    ~CBuiltInPages() { theApp.m_config.m_responses.m_map.clear(); }
};

// The plain-text page the host gets for the object's last stream.
std::string Page(ZanthorDataScanningInterface* p) {
    char buffer[4096] = "";
    DWORD length = sizeof buffer;
    p->GetResponse(2, buffer, &length);
    return buffer;
}

TEST_F(ScanTest, RejectsWithoutAnEngineCallShowNoEarlierThreat) {
    CBuiltInPages pages;
    ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Old.Threat");
    probe.SetScan(&infected);
    ZanthorDataScanningInterface* p = Stream(true);
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    ASSERT_NE(std::string::npos, Page(p).find("Old.Threat"));
    // The next stream's user check cannot take the lock.
    ASSERT_EQ(DSA_OK, p->SetSource("http://host/next", nullptr, 0x0A000001, "alice"));
    {
        CLockHolder holder;
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->Verify());
    }
    EXPECT_EQ(std::string::npos, Page(p).find("Old.Threat"));
    EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, p->m_job.m_result.m_nKind);

    // The next stream's source setup cannot take the lock: the page cached for the last one goes too.
    ASSERT_EQ(DSA_OK, p->SetSource("http://host/again", nullptr, 0x0A000001, "alice"));
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    ASSERT_NE(std::string::npos, Page(p).find("Old.Threat"));
    {
        CLockHolder holder;
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->SetSource("http://host/third", nullptr, 0x0A000001, "alice"));
        EXPECT_EQ(std::string::npos, Page(p).find("Old.Threat"));
    }
    EXPECT_EQ(std::string::npos, Page(p).find("Old.Threat"));
}

HANDLE WINAPI NoEvent(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST_F(ScanTest, WithoutAnEventTheEngineIsNotAsked) {
    CBuiltInPages pages;
    theApp.m_bLogDebug = 1;
    ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Old.Threat");
    probe.SetScan(&infected);
    ZanthorDataScanningInterface* p = Stream(false);
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    sink.Clear();
    DWORD result;
    {
        CImportPatch patch(&g_importCreateEventA, ImportEntry(&NoEvent));
        result = p->Verify();
    }
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, result);
    EXPECT_EQ(1, probe.Last("zntef07").nCount);
    EXPECT_EQ(1u,
              BodiesWith(") zntScanMemory not started: no event [" + ThreadEventName("ZntScanMemory") + "]").size());
    EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, p->m_job.m_result.m_nKind);
    EXPECT_EQ(std::string::npos, Page(p).find("Old.Threat"));
}

FARPROC g_realWait = nullptr;

// Waits without end fail; bounded ones are the system's.
DWORD WINAPI FailEndlessWaits(HANDLE hObject, DWORD dwMilliseconds) {
    if (dwMilliseconds == INFINITE) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return WAIT_FAILED;
    }
    return ImportCast<decltype(&::WaitForSingleObject)>(g_realWait)(hObject, dwMilliseconds);
}

struct VerifyRun {
    ZanthorDataScanningInterface* p;
    DWORD dwResult;
};

DWORD WINAPI VerifyThread(void* pParameter) {
    VerifyRun* run = static_cast<VerifyRun*>(pParameter);
    run->dwResult = run->p->Verify();
    return 0;
}

TEST_F(ScanTest, AFailedWaitCancelsTheRequestAndItsLateCompletionChangesNothing) {
    CBuiltInPages pages;
    theApp.m_bLogDebug = 1;
    ProbeScan late = CProbe::Completing(SCAN_INFECTED, "Late.Threat");
    late.dwDelayMs = 300;
    probe.SetScan(&late);
    VerifyRun run = {Stream(false), 0};
    sink.Clear();
    DWORD waited;
    {
        CImportPatch patch(&g_importWaitForSingleObject, ImportEntry(&FailEndlessWaits));
        g_realWait = patch.Original();
        // On a thread of its own: a scan that kept waiting fails the test instead of hanging it.
        HANDLE hThread = ::CreateThread(nullptr, 0, VerifyThread, &run, 0, nullptr);
        waited = ::WaitForSingleObject(hThread, 10000);
        if (waited != WAIT_OBJECT_0) ::TerminateThread(hThread, 1);
        ::CloseHandle(hThread);
    }
    ASSERT_EQ(WAIT_OBJECT_0, waited) << "the scan did not give up its wait";
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, run.dwResult);
    ProbeCall cancel = probe.Last("zntef32");
    EXPECT_EQ(1, cancel.nCount);
    EXPECT_EQ(kProbeRequestHandle, cancel.args[0]);
    std::vector<std::string> failure = BodiesWith(") zntScanMemory wait on event [ZntScanMemory");
    ASSERT_EQ(1u, failure.size());
    EXPECT_NE(std::string::npos, failure[0].find("] returned with failure"));
    // The engine completes the request later, into the request's own record, and may read the
    // stream's data till then: the data went with the request.
    EXPECT_EQ(nullptr, run.p->m_pData);
    EXPECT_EQ(0u, run.p->m_cbData);
    int results[4];
    EXPECT_EQ(2, probe.EventResults(results, 4));
    EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, run.p->m_job.m_result.m_nKind);
    EXPECT_EQ(std::string::npos, Page(run.p).find("Late.Threat"));
}

// An engine outside its contract completes a request twice, or refuses it and completes it
// later: the completions after the first (or after the refusal) are ignored and traced, the
// verdict stays the first completion's, and no record is released twice.
TEST_F(ScanTest, CompletionsOfARequestThatIsNoLongerLiveAreIgnored) {
    theApp.m_bLogDebug = 1;
    ProbeScan twice = CProbe::Completing(SCAN_INFECTED, "Twice.Threat");
    twice.events[twice.nEvents++] = {32, SCAN_CLEAN, ""};
    for (DWORD delay : {0u, 20u}) {
        SCOPED_TRACE(delay);
        twice.dwDelayMs = delay;
        probe.SetScan(&twice);
        for (int round = 0; round < 10; ++round) {
            ZanthorDataScanningInterface* p = Stream(false);
            ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
        }
    }
    // The second completions come on the probe's threads, after the scans have their verdicts.
    const std::string ignored = "Callback 32 for a request that is no longer live was ignored";
    for (int wait = 0; wait < 500 && BodiesWith(ignored).size() < 20; ++wait) ::Sleep(10);
    EXPECT_EQ(20u, BodiesWith(ignored).size());

    // Refused, then completed 30 ms later.
    sink.Clear();
    probe.SetReturn("zntef07", E_FAIL);
    ZanthorDataScanningInterface* refused = Stream(false);
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, refused->Verify());
    void* context = reinterpret_cast<void*>(static_cast<UINT_PTR>(probe.Last("zntef07").args[6]));
    ::Sleep(30);
    EXPECT_EQ(0, probe.Fire(8, 0, "C:\\a", "Late.Threat", context));
    EXPECT_EQ(0, probe.Fire(32, SCAN_CLEAN, "C:\\a", "", context));
    EXPECT_EQ(1u, BodiesWith("Callback 8 for a request that is no longer live was ignored").size());
    EXPECT_EQ(1u, BodiesWith("Callback 32 for a request that is no longer live was ignored").size());
    probe.SetReturn("zntef07", S_OK);
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    EXPECT_EQ(DSA_RESULT_PASS, Stream(false)->Verify());
}

DWORD WINAPI StopThread(void*) { return theApp.Stop() ? 0 : 1; }

// The run's Verify on a thread of its own, inside an engine that takes its time to complete:
// back once the scan is in flight.
HANDLE StartSlowScan(CProbe& probe, DWORD dwDelayMs, VerifyRun& run) {
    ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
    slow.dwDelayMs = dwDelayMs;
    probe.SetScan(&slow);
    HANDLE hScan = ::CreateThread(nullptr, 0, VerifyThread, &run, 0, nullptr);
    for (int wait = 0; wait < 500 && g_engineUse.InFlight() == 0; ++wait) ::Sleep(2);
    return hScan;
}

// Stop unloads the engine only after the scans inside it, and a scan that comes while it
// waits is refused as one without a ready engine.
TEST_F(ScanTest, StopWaitsForTheScansInFlight) {
    ZanthorDataScanningInterface* during = Stream(false);
    VerifyRun run = {Stream(false), 0};
    HANDLE hScan = StartSlowScan(probe, 1000, run);
    ASSERT_EQ(1, g_engineUse.InFlight());
    const DWORD dwStarted = ::GetTickCount();
    HANDLE hStop = ::CreateThread(nullptr, 0, StopThread, nullptr, 0, nullptr);
    ::Sleep(100);
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, during->Verify());
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hStop, 10000));
    // The stop is through only once the scan has left the engine, a good part of its
    // second later (its thread may still be on its way out).
    EXPECT_EQ(0, g_engineUse.InFlight());
    EXPECT_GE(::GetTickCount() - dwStarted, 500u);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hScan, 10000));
    ::CloseHandle(hScan);
    ::CloseHandle(hStop);
    EXPECT_EQ(DSA_RESULT_PASS, run.dwResult);
    EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nEngineState);
    // The next start scans again.
    ASSERT_TRUE(InitialiseFrom("probe"));
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    EXPECT_EQ(DSA_RESULT_PASS, Stream(false)->Verify());
}

// Data that could not all be taken never passes: Verify and AppendAndVerify reject the stream,
// one line says why, and the next source starts a stream that is scanned again.
TEST_F(ScanTest, AStreamWithAFailedAppendIsRejected) {
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    const BYTE tail[] = "the rest";
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        sink.Clear();
        ZanthorDataScanningInterface* p = Stream(sync);
        // A length that the stream cannot grow by: out of memory before anything is read.
        EXPECT_EQ(DSA_ERROR_OUT_OF_MEMORY, p->AppendData(tail, 0xFFFFFFF0u));
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->Verify());
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->AppendAndVerify(tail, 0xFFFFFFF0u));
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->AppendAndVerify(tail, sizeof tail));
        EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->GetLastResult());
        std::vector<std::string> lost = BodiesWith("could not be taken");
        ASSERT_EQ(1u, lost.size());
        EXPECT_EQ(ExpectedBody("10.0.0.1", "alice", false,
                               "[" + Hex(p) + "] Data of http://host/a b could not be taken [80000003]: the stream is "
                               "rejected"),
                  lost[0]);
        EXPECT_EQ(0, probe.Last("zntef07").nCount);
        ASSERT_EQ(DSA_OK, p->SetSource("http://host/next", "text/html", 0x0A000001, "Alice"));
        EXPECT_EQ(DSA_RESULT_PASS, p->AppendAndVerify(tail, sizeof tail));
        probe.Reset();
        probe.SetScan(&clean);
    }
}

// A scan that outlives the stop's wait (10 s) keeps the engine: it is neither deinitialised
// nor unloaded under the scan, no new scan is let in, and the next start finishes the stop.
TEST_F(ScanTest, AScanThatOutlivesTheStopsWaitKeepsTheEngine) {
    ZanthorDataScanningInterface* after = Stream(false);
    VerifyRun run = {Stream(false), 0};
    HANDLE hScan = StartSlowScan(probe, 12000, run);
    ASSERT_EQ(1, g_engineUse.InFlight());
    EXPECT_TRUE(theApp.Stop());
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(hScan, 0));
    EXPECT_EQ(ENGINE_READY, theApp.m_config.m_nEngineState);
    EXPECT_EQ(0, probe.Last("zntef03").nCount);  // not deinitialised
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, after->Verify());
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hScan, 10000));
    ::CloseHandle(hScan);
    EXPECT_EQ(DSA_RESULT_PASS, run.dwResult);

    ASSERT_TRUE(InitialiseFrom("probe"));
    EXPECT_EQ(1, probe.Last("zntef03").nCount);  // the kept engine went first
    ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
    probe.SetScan(&clean);
    EXPECT_EQ(DSA_RESULT_PASS, Stream(false)->Verify());
}

}  // namespace
