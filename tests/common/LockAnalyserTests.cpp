// The lock analyser: its settings, its model of waits and holds, and the hooks as the
// wrappers call them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/LockAnalyser.h"
#include "common/LockWrappers.h"
#include "common/LockableWinApp.h"
#include "framework/UniqueHandle.h"
#include "tests/common/LockLoadOrderObserver.h"
#include "tests/common/LockTestSupport.h"

namespace {

// Fixture for the model and hook tests. They share the one global analyser, so every test ends by
// reloading it with no settings, which switches it off, and by removing the dump file.
class LockAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteDumpFile(); }
    void TearDown() override {
        ReloadAnalyser({});
        DeleteDumpFile();
    }
};

// Null means that the thread has no entry at all, which is not the same as an entry with an empty
// list. The pointer leads into the analyser's own map, so it must not be used after the entry is
// gone.
CLockRecordList* ThreadRecords(DWORD dwThreadId) { return g_LockAnalyser.m_mapThreadRecords.Lookup(dwThreadId); }

// The callback refuses the first entry it is given, so the result is true only if there was none
// to visit. A thread entry left with an empty list still counts as not empty.
bool ModelIsEmpty() {
    return Guarded([] {
        return g_LockAnalyser.m_mapThreadRecords.ForEach([](DWORD, CLockRecordList&) { return false; });
    });
}

// Gives one string per object, such as "Hosted VPNs > IP Manager Route Table", in the map's order.
// It does not go through Guarded, so call it only while no worker is using locks.
std::vector<std::string> PrecedenceEntries() {
    std::vector<std::string> entries;
    g_LockAnalyser.m_mapPrecedence.ForEach([&](const CString& strObject, CSubordinateList& subordinates) {
        std::string entry = strObject.GetString();
        for (const CString& s : subordinates) entry += std::string(" > ") + s.GetString();
        entries.push_back(entry);
        return true;
    });
    return entries;
}

// The thread's records as "name:count" in list order.
std::vector<std::string> Describe(DWORD dwThreadId) {
    // The strings are built inside Guarded because another thread may change the list. A missing
    // entry and an empty list both give an empty result; tests that must tell them apart look at
    // ThreadRecords.
    return Guarded([&] {
        std::vector<std::string> out;
        if (CLockRecordList* pRecords = ThreadRecords(dwThreadId))
            for (auto& p : *pRecords) out.push_back(std::string(p->m_strObjectName) + ":" + std::to_string(p->m_nLockCount));
        return out;
    });
}

// The order matters: it is the order in which the map is walked, and whole lists are compared.
const char* const kPreloaded[] = {
    "Session Database:Sessions > User Database",
    "Hosted VPNs > IP Manager Route Table",
    "Scheduler Events > DS Analysers",
    "VPNManager: Publishable Routes > IP Manager Route Table",
    "VPNNode: published route table > IP Manager Route Table",
};

}  // namespace

// The flags were taken in the constructor of a static object, before main ran; the test only reads
// them. Static storage starts out zeroed, so an analyser not yet built would have shown a null
// guard mutex.
TEST(LockAnalyserLoadTest, AnalyserIsBuiltBeforeTheOtherStaticObjects) {
    EXPECT_TRUE(g_earlyObserver.bAnalyserBuilt);
    EXPECT_TRUE(g_earlyObserver.bDumpNameBuilt);
}

TEST_F(LockAnalyserTest, SettingsAreReadFromTheRegistryAtLoad) {
    const std::vector<std::string> none;
    const std::vector<std::string> preloaded(std::begin(kPreloaded), std::end(kPreloaded));
    // The master and precedence switches are on for values other than 0, so 7 and 2 are stored as
    // 1. The logging switches are on by default and take only 1 as on, so 2 becomes 0. The
    // threshold defaults to 1000 and has a floor of 250: 100 is raised to 250, while 5000 stays.
    const struct {
        const char* what;
        CSettings settings;
        BYTE on, stress, check, unnamed, age;
        DWORD thresh;
        // A reference, so the lists it is bound to must outlive the table; both are declared
        // before it.
        const std::vector<std::string>& precedence;
    } cases[] = {
        {"defaults", {}, 0, 0, 0, 1, 1, 1000, none},
        {"master switch only", {{"UseDeadlockDetection", 1}}, 1, 0, 0, 1, 1, 1000, none},
        {"checks without the master switch", {{"CheckLockPrecedence", 1}}, 0, 0, 1, 1, 1, 1000, none},
        {"both switches preload the pairs",
         {{"UseDeadlockDetection", 7}, {"CheckLockPrecedence", 2}}, 1, 0, 1, 1, 1, 1000, preloaded},
        {"low threshold, non-one logging switches",
         {{"UseDeadlockDetection", 1}, {"UseDeadlockDetectionStress", 1}, {"LockAgeWarningThresh", 100},
          {"LogUnnamedObjects", 2}, {"LogAgeWarnings", 0}},
         1, 1, 0, 0, 0, 250, none},
        {"high threshold", {{"UseDeadlockDetection", 1}, {"LockAgeWarningThresh", 5000}}, 1, 0, 0, 1, 1, 5000, none},
    };
    for (const auto& c : cases) {
        ReloadAnalyser(c.settings);
        EXPECT_EQ(c.on, g_LockAnalyser.m_bUseDeadlockDetection) << c.what;
        EXPECT_EQ(c.on != 0, g_LockAnalyser.IsOn()) << c.what;
        EXPECT_EQ(c.stress, g_LockAnalyser.m_bUseDeadlockDetectionStress) << c.what;
        EXPECT_EQ(c.check, g_LockAnalyser.m_bCheckLockPrecedence) << c.what;
        EXPECT_EQ(c.unnamed, g_LockAnalyser.m_bLogUnnamedObjects) << c.what;
        EXPECT_EQ(c.age, g_LockAnalyser.m_bLogAgeWarnings) << c.what;
        EXPECT_EQ(c.thresh, g_LockAnalyser.m_dwLockAgeWarningThresh) << c.what;
        // The pairs are loaded only when the master and the precedence switch are both on; the
        // other cases expect an empty table.
        EXPECT_EQ(c.precedence, PrecedenceEntries()) << c.what;
    }
}

// Goes through situations that would be recorded or reported with the analyser on: a nested
// unnamed lock, a long hold, a failed wait and a closed handle. With the master switch off none of
// them may leave a trace.
TEST_F(LockAnalyserTest, OffTheWrappersCallNoHook) {
    ReloadAnalyser({{"CheckLockPrecedence", 1}, {"LockAgeWarningThresh", 250}});
    ASSERT_FALSE(g_LockAnalyser.IsOn());
    CUniqueHandle outer(::CreateMutexA(nullptr, FALSE, nullptr));
    CUniqueHandle inner(::CreateMutexA(nullptr, FALSE, nullptr));
    CWorker worker;
    worker.Run([&] {
        SetLockLocation("worker.cpp", 10);
        // With the analyser off the location is not even stored.
        EXPECT_STREQ("", GetLockLocation());
        ASSERT_TRUE(LockWait(outer.Get(), "Outer", 0));
        ASSERT_TRUE(LockWait(inner.Get(), "", 0));  // nested and unnamed
        ::Sleep(300);                              // older than the threshold
    });
    EXPECT_FALSE(LockWait(outer.Get(), "Outer", 10));  // a failure
    // The raw handle is handed over to be closed here, so no CUniqueHandle may own it as well.
    LockCloseHandle(::CreateMutexA(nullptr, FALSE, nullptr), "Closed");
    // Checked while the worker still holds both mutexes; after the releases an empty model would
    // prove nothing about the waits.
    EXPECT_TRUE(ModelIsEmpty());
    worker.Run([&] {
        EXPECT_TRUE(LockRelease(inner.Get()));
        EXPECT_TRUE(LockRelease(outer.Get()));
    });
    EXPECT_TRUE(ModelIsEmpty());
    EXPECT_TRUE(PrecedenceEntries().empty());
    EXPECT_FALSE(DumpFileExists());
}

TEST_F(LockAnalyserTest, LocationIsKeptPerThreadAndCutTo127Characters) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    const std::string longFile(200, 'f');
    const std::string file124(124, 'g');
    // The text is file(line), cut after 127 characters. The 200-character name fills it and loses
    // the line number altogether; 124 characters plus "(12)" would make 128, so only the closing
    // bracket is lost.
    const struct {
        std::string file;
        unsigned line;
        std::string stored;
    } cases[] = {
        {"LockTests.cpp", 42, "LockTests.cpp(42)"},
        {longFile, 7, longFile.substr(0, 127)},
        {file124, 12, file124 + "(12"},
        {"", 0, "(0)"},
    };
    for (const auto& c : cases) {
        SetLockLocation(c.file.c_str(), c.line);
        EXPECT_EQ(c.stored, GetLockLocation().GetString());
    }
    // A new thread starts with an empty location although this thread has just set one.
    std::thread([] { EXPECT_STREQ("", GetLockLocation()); }).join();
    ClearLockLocation();
    EXPECT_STREQ("", GetLockLocation());
}

// Calls the hooks by hand in the order in which the wrappers use them. No mutex exists and nothing
// blocks; the handle is just a key for the model.
TEST_F(LockAnalyserTest, HooksFollowWaitsHoldsAndReleases) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    const DWORD dwSelf = ::GetCurrentThreadId();
    const HANDLE h = reinterpret_cast<HANDLE>(0x1230);
    CLockAnalyser& a = g_LockAnalyser;

    SetLockLocation("hooks.cpp", 1);
    EXPECT_FALSE(a.PreAcquire(h, "H"));
    EXPECT_EQ(std::vector<std::string>{"H:0"}, Describe(dwSelf));
    // The reference stays usable up to the final PostRelease, which removes the record.
    CLockRecord& record = *ThreadRecords(dwSelf)->front();
    EXPECT_EQ(dwSelf, record.m_dwThreadId);
    EXPECT_STREQ("hooks.cpp(1)", record.m_strLockLocation);
    EXPECT_STREQ("", record.m_strThreadName);
    // Moves the stamp five seconds back so that a restamp can be seen. The unsigned subtraction
    // also holds when the tick counter wraps round.
    record.m_dwTick -= 5000;
    a.PostAcquire(h, WAIT_OBJECT_0);
    EXPECT_LT(::GetTickCount() - record.m_dwTick, 5000u);  // restamped at the first acquisition

    EXPECT_FALSE(a.PreAcquire(h, "H"));  // re-entrant: no second record
    a.PostAcquire(h, WAIT_OBJECT_0);
    EXPECT_EQ(std::vector<std::string>{"H:2"}, Describe(dwSelf));

    // Ages the hold well past the default threshold of 1000 ms, so that only the count of 2 can be
    // what keeps the first release quiet.
    record.m_dwTick -= 5000;
    EXPECT_EQ(0, a.PreRelease(h));  // not the final release: no age warning
    a.PostRelease(h, false);         // a failed release changes nothing
    EXPECT_EQ(std::vector<std::string>{"H:2"}, Describe(dwSelf));
    a.PostRelease(h, true);
    EXPECT_EQ(std::vector<std::string>{"H:1"}, Describe(dwSelf));
    EXPECT_FALSE(DumpFileExists());

    EXPECT_EQ(0, a.PreRelease(h));  // the final release reports its age; no stress, no delay
    EXPECT_TRUE(DumpFileExists());
    // The count reaches 0, so the record goes, and with the last record the thread's whole entry.
    a.PostRelease(h, true);
    EXPECT_EQ(nullptr, ThreadRecords(dwSelf));
    EXPECT_STREQ("", GetLockLocation());  // cleared with the thread's record
}

// The application lock's nested holds reach no mutex call, but every one reaches the hooks.
TEST_F(LockAnalyserTest, NestedApplicationLockIsCountedByTheHooks) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    const DWORD dwSelf = ::GetCurrentThreadId();
    CLockableWinApp app;
    app.m_strLockName = "App";
    ASSERT_TRUE(app.Lock());
    ASSERT_TRUE(app.Lock());
    EXPECT_EQ(std::vector<std::string>{"App:2"}, Describe(dwSelf));
    EXPECT_TRUE(app.Unlock());
    EXPECT_EQ(std::vector<std::string>{"App:1"}, Describe(dwSelf));
    EXPECT_TRUE(app.Unlock());
    // Also means that the object is destroyed below with no hold on record.
    EXPECT_TRUE(ModelIsEmpty());
}

// Covers the two ways a wait can fail. A failed first wait loses its record, but the thread keeps
// an empty entry; a failed re-entrant wait leaves the existing hold as it was.
TEST_F(LockAnalyserTest, FailedWaitDropsOnlyAWaitingRecordAndKeepsTheThreadsEntry) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}, {"CheckLockPrecedence", 1}});
    const DWORD dwSelf = ::GetCurrentThreadId();
    const HANDLE hHeld = reinterpret_cast<HANDLE>(0x2000);
    const HANDLE hOther = reinterpret_cast<HANDLE>(0x2010);
    CLockAnalyser& a = g_LockAnalyser;

    a.PreAcquire(hOther, "Other");
    a.PostAcquire(hOther, WAIT_TIMEOUT);
    ASSERT_NE(nullptr, ThreadRecords(dwSelf));
    EXPECT_TRUE(ThreadRecords(dwSelf)->empty());
    EXPECT_EQ(nullptr, a.FindOwnerRecord(hOther));

    // The empty entry makes the next acquisition a checked one: unnamed is reported.
    DeleteDumpFile();
    // The file was deleted just before, so its presence now can only come from this call and not
    // from the time-out above.
    a.PreAcquire(hHeld, "");
    EXPECT_TRUE(DumpFileExists());
    a.PostAcquire(hHeld, WAIT_OBJECT_0);

    a.PreAcquire(hHeld, "");  // re-entrant
    // The record has count 1 and so stands for a hold. Dropping it here would lose a lock that the
    // thread still owns.
    a.PostAcquire(hHeld, WAIT_FAILED);
    // The lock has no name, so its record shows the handle in decimal: 0x2000 is 8192.
    EXPECT_EQ(std::vector<std::string>{"[8192]:1"}, Describe(dwSelf));
    EXPECT_EQ(ThreadRecords(dwSelf)->front().get(), a.FindOwnerRecord(hHeld));
    a.PostRelease(hHeld, true);
    EXPECT_EQ(nullptr, ThreadRecords(dwSelf));
}

// The delay is a random number masked with the age of the hold, plus 5; for an age of 0 the mask
// is 31 and nothing is added. The test draws the same random number on a thread of its own to
// predict the result.
TEST_F(LockAnalyserTest, StressDelayFollowsTheAgeOfTheFinalRelease) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}, {"UseDeadlockDetectionStress", 1}, {"LogAgeWarnings", 0}});
    int nFirstRand = 0;
    std::thread([&] { nFirstRand = std::rand(); }).join();  // every thread starts from seed 1

    // The delay of a fresh thread's final release of a lock of the given age; retried until
    // the tick stays put across the call, so that the age is exact.
    auto delayAt = [](DWORD dwAge) {
        // The hook reads the clock itself. If the tick moves between the stamp and the hook, the
        // age is no longer the one asked for and the mask differs, so that attempt is thrown away.
        for (;;) {
            int nDelay = 0;
            // The two start values differ, so an attempt counts only if the thread has really set
            // both.
            DWORD dwBefore = 0, dwAfter = 1;
            // A new thread for every attempt, because a second draw on the same thread would give
            // the next number of the sequence.
            std::thread([&] {
                const HANDLE h = reinterpret_cast<HANDLE>(0x3000);
                g_LockAnalyser.PreAcquire(h, "Stress");
                g_LockAnalyser.PostAcquire(h, WAIT_OBJECT_0);
                CLockRecord& record = *ThreadRecords(::GetCurrentThreadId())->front();
                dwBefore = ::GetTickCount();
                record.m_dwTick = dwBefore - dwAge;
                nDelay = g_LockAnalyser.PreRelease(h);
                dwAfter = ::GetTickCount();
                // Removes the record, so that a further attempt starts with an empty model.
                g_LockAnalyser.PostRelease(h, true);
            }).join();
            if (dwBefore == dwAfter) return nDelay;
        }
    };
    // If the first number is 41, for example, the expected delays are 41 & 31 = 9, then (41 &
    // 1000) + 5 = 45, and (41 & 7) + 5 = 6.
    EXPECT_EQ(nFirstRand & 31, delayAt(0));
    EXPECT_EQ((nFirstRand & 1000) + 5, delayAt(1000));
    EXPECT_EQ((nFirstRand & 7) + 5, delayAt(7));
    EXPECT_FALSE(DumpFileExists());  // age warnings are off
}

// Builds a chain in which w3 waits for w2 and w2 waits for w1, reads it from the model, and then
// lets w1 close it into a cycle. The chain of a thread lists its holds, then those of the threads
// waiting for them, and so on.
TEST_F(LockAnalyserTest, WaitChainFollowsWaitingThreadsToTheirHolds) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    CUniqueHandle l1(::CreateMutexA(nullptr, FALSE, nullptr));
    CUniqueHandle l2(::CreateMutexA(nullptr, FALSE, nullptr));
    CUniqueHandle l3(::CreateMutexA(nullptr, FALSE, nullptr));
    CWorker w1, w2, w3;
    w1.Run([&] { ASSERT_TRUE(LockWait(l1.Get(), "L1", 0)); });
    w2.Run([&] { ASSERT_TRUE(LockWait(l2.Get(), "L2", 0)); });
    w3.Run([&] { ASSERT_TRUE(LockWait(l3.Get(), "L3", 0)); });
    w2.Post([&] { EXPECT_TRUE(LockWait(l1.Get(), "L1", 10000)); });  // w2 waits for w1
    w3.Post([&] { EXPECT_TRUE(LockWait(l2.Get(), "L2", 10000)); });  // w3 waits for w2
    // Both waits must be in the model before the chain is read, or it would come out too short.
    ASSERT_TRUE(WaitUntil([&] {
        return Guarded([&] { return g_LockAnalyser.FindWaitingRecord(w2.Id(), l1.Get()) &&
                                    g_LockAnalyser.FindWaitingRecord(w3.Id(), l2.Get()); });
    }, kThreadStepMs));

    auto chainOf = [](DWORD dwThreadId) {
        return Guarded([&] {
            // The null put in beforehand must be gone afterwards; if it were kept, it would show
            // up as "?" in the names.
            std::vector<CLockRecord*> chain{nullptr};  // the output starts afresh
            g_LockAnalyser.CollectWaitChain(dwThreadId, chain);
            std::vector<std::string> names;
            // The names are copied while still inside Guarded, because the records belong to the
            // analyser and may be gone later.
            for (CLockRecord* p : chain)
                names.push_back(p ? std::string(p->m_strObjectName) + "@" + std::to_string(p->m_dwThreadId) : "?");
            return names;
        });
    };
    auto at = [](const char* name, const CWorker& w) { return std::string(name) + "@" + std::to_string(w.Id()); };
    // L1 is held by w1; w2 waits for it and holds L2; w3 waits for L2 and holds L3. Nobody waits
    // for L3, so the chain ends there.
    EXPECT_EQ((std::vector<std::string>{at("L1", w1), at("L2", w2), at("L3", w3)}), chainOf(w1.Id()));
    EXPECT_EQ((std::vector<std::string>{at("L2", w2), at("L3", w3)}), chainOf(w2.Id()));
    EXPECT_EQ((std::vector<std::string>{at("L3", w3)}), chainOf(w3.Id()));
    EXPECT_TRUE(chainOf(::GetCurrentThreadId()).empty());
    EXPECT_EQ(nullptr, Guarded([&] { return g_LockAnalyser.FindOwnerRecord(reinterpret_cast<HANDLE>(0x40)); }));

    // w1 asking for L3 closes the cycle w1 -> L3 (w3) -> L2 (w2) -> L1 (w1).
    w1.Run([&] {
        SetLockLocation("cycle.cpp", 3);
        // L3 stays with w3, so this wait runs into its 50 ms limit; the cycle is reported before
        // that.
        EXPECT_FALSE(LockWait(l3.Get(), "L3", 50));
    });
    auto lines = ReadDumpLines();
    // Guards the slice below, which takes the lines with index 4 to 6, after the header and its
    // dash line.
    ASSERT_GE(lines.size(), 9u);
    const std::string w1Id = std::to_string(w1.Id()), w3Id = std::to_string(w3.Id());
    // Only the message lines are compared. The workers set no location for their earlier waits, so
    // the OWNER and WAITING ON lines end in a blank.
    ExpectLines({lines.begin() + 4, lines.begin() + 7},
                {" DEADLOCK Pre-detected in Thread  [" + w1Id + "] attempting to acquire object L3 [" +
                     std::to_string(Num(l3.Get())) + "] cycle.cpp(3)",
                 " ==>OWNER: Thread  [" + w3Id + "] owns object L3 [" + std::to_string(Num(l3.Get())) + "] ",
                 " ==>WAITING ON: Thread  [" + w3Id + "] is waiting on object L2 [" + std::to_string(Num(l2.Get())) +
                     "] "});

    // The locks must be given back along the chain: L1 from w1 ends w2's wait, and L2 from w2 ends
    // w3's. In another order a worker would still be stuck in its posted wait.
    w1.Run([&] { EXPECT_TRUE(LockRelease(l1.Get())); });
    w2.Run([&] {
        EXPECT_TRUE(LockRelease(l1.Get()));
        EXPECT_TRUE(LockRelease(l2.Get()));
    });
    w3.Run([&] {
        EXPECT_TRUE(LockRelease(l2.Get()));
        EXPECT_TRUE(LockRelease(l3.Get()));
    });
    EXPECT_TRUE(ModelIsEmpty());
}

// The child half of the next test: reports by its exit code how its analyser came up.
TEST(LockAnalyserChild, DISABLED_ReportsTheAnalyserState) {
    // DISABLED_ keeps this out of normal runs, and the variable keeps it from ending the process
    // when someone runs the disabled tests by hand.
    if (!std::getenv("ZNT_LOCK_ANALYSER_CHILD")) GTEST_SKIP();
    CUniqueHandle mutex(::CreateMutexA(nullptr, FALSE, nullptr));
    LockWait(mutex.Get(), "Child", 0);
    const bool bRecorded = g_LockAnalyser.IsOn() && Guarded([&] { return g_LockAnalyser.FindOwnerRecord(mutex.Get()) != nullptr; });
    LockRelease(mutex.Get());
    // 10 means on and the hold was recorded, 11 on but not recorded, 20 off. Leaving through exit
    // gives the parent this code instead of the test framework's own result.
    std::exit(g_LockAnalyser.IsOn() ? (bRecorded ? 10 : 11) : 20);
}

// Reloading cannot show what happens at process start, so the test starts its own executable again
// and reads the state from the exit code.
TEST_F(LockAnalyserTest, ProcessStartedWithTheSwitchHasTheAnalyserOn) {
    auto runChild = [] {
        char szExe[MAX_PATH];
        ::GetModuleFileNameA(nullptr, szExe, MAX_PATH);
        // The quotes keep a path with blanks in one piece, and the filter limits the child to the
        // one test meant for it.
        std::string command = std::string("\"") + szExe +
                              "\" --gtest_also_run_disabled_tests --gtest_filter=LockAnalyserChild.*";
        ::SetEnvironmentVariableA("ZNT_LOCK_ANALYSER_CHILD", "1");
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // With a null environment argument the child gets a copy of this process's variables. The
        // marker therefore has to be set before the call and can be removed right after it.
        const BOOL bStarted =
            ::CreateProcessA(szExe, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        ::SetEnvironmentVariableA("ZNT_LOCK_ANALYSER_CHILD", nullptr);
        if (!bStarted) return DWORD(-1);
        CUniqueHandle process(pi.hProcess), thread(pi.hThread);
        ::WaitForSingleObject(pi.hProcess, 60000);
        // This value remains if the exit code cannot be read. A child still running after 60
        // seconds gives STILL_ACTIVE, 259. Neither matches an expected code.
        DWORD dwCode = DWORD(-1);
        ::GetExitCodeProcess(pi.hProcess, &dwCode);
        return dwCode;
    };
    DeleteAnalyserSettings();
    // The setting must be in the registry before the child starts, because it is read at load. The
    // analyser of this process is not reloaded and stays as it is.
    WriteAnalyserSettings({{"UseDeadlockDetection", 1}});
    const DWORD dwOn = runChild();
    DeleteAnalyserSettings();
    const DWORD dwOff = runChild();
    EXPECT_EQ(10u, dwOn);
    EXPECT_EQ(20u, dwOff);
}
