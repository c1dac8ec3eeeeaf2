// The lock analyser's reports, each from a real situation between threads, read back from
// the dump file line by line; and the local time of the entries' headers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/LocalTime.h"
#include "common/LockAnalyser.h"
#include "common/LockWrappers.h"
#include "common/LockableWinApp.h"
#include "framework/UniqueHandle.h"
#include "tests/common/LockTestSupport.h"

namespace {

// Fixture for the report tests. The dump file is deleted before a test, so the lines read back and
// the checks that no file exists concern that test alone. Afterwards the analyser is reloaded with
// no settings, which leaves it off, and the file is deleted last.
class LockReportTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteDumpFile(); }
    void TearDown() override {
        ReloadAnalyser({});
        DeleteDumpFile();
    }
};

std::string Id(DWORD dwId) { return std::to_string(dwId); }
// The dump prints handles as decimal numbers, so a handle of 0x2000 is expected as 8192.
std::string Id(HANDLE h) { return std::to_string(Num(h)); }

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// The precedence table of a conflict entry: the learned entries given, with the five
// preloaded ones, in the map's order, then the closing dash line.
std::vector<std::string> PreloadedTableWith(const std::vector<std::string>& learnedAtBucket316) {
    // The learned lines go in front of the preloaded ones, which is right only for names whose
    // bucket the map visits earlier. An empty argument gives the table with the preloaded pairs
    // alone.
    std::vector<std::string> lines = learnedAtBucket316;
    Append(lines, {" Precedence Record for object Session Database:Sessions", "\tSubordinate object: User Database",
                   " Precedence Record for object Hosted VPNs", "\tSubordinate object: IP Manager Route Table",
                   " Precedence Record for object Scheduler Events", "\tSubordinate object: DS Analysers",
                   " Precedence Record for object VPNManager: Publishable Routes",
                   "\tSubordinate object: IP Manager Route Table",
                   " Precedence Record for object VPNNode: published route table",
                   "\tSubordinate object: IP Manager Route Table", Dash()});
    return lines;
}

// The mutex starts without an owner, so the first wait succeeds even with a time-out of 0.
CUniqueHandle NewMutex() { return CUniqueHandle(::CreateMutexA(nullptr, FALSE, nullptr)); }

}  // namespace

// One thread teaches the analyser an order and a second takes the same two locks the other way
// round. The threads run one after the other, so no wait blocks: the conflict is found from the
// order alone, without a real deadlock.
TEST_F(LockReportTest, TakingLearnedOrderBackwardsIsAPrecedenceConflict) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}, {"CheckLockPrecedence", 1}});
    CUniqueHandle alpha = NewMutex(), beta = NewMutex();
    CWorker first, second;
    first.Run([&] {  // learns Beta below Alpha
        SetLockLocation("first.cpp", 1);
        ASSERT_TRUE(LockWait(alpha.Get(), "Alpha", 0));
        SetLockLocation("first.cpp", 2);
        ASSERT_TRUE(LockWait(beta.Get(), "Beta", 0));
        // Both locks must be free again before the second thread starts, because its waits have a
        // time-out of 0 and would fail at once.
        LockRelease(beta.Get());
        LockRelease(alpha.Get());
    });
    // Learning a new order writes no entry.
    EXPECT_FALSE(DumpFileExists());
    second.Run([&] {
        SetLockLocation("second.cpp", 3);
        ASSERT_TRUE(LockWait(beta.Get(), "Beta", 0));
        SetLockLocation("second.cpp", 4);
        ASSERT_TRUE(LockWait(alpha.Get(), "Alpha", 0));  // the conflict does not stop the lock
    });

    std::vector<std::string> expected = EntryHeader();
    // The record list shows only Beta with count 1. Alpha appears in the conflict line but not yet
    // among the thread's records, so the check runs before the wait for Alpha is recorded.
    Append(expected, {Dash(),
                      " LOCK PRECEDENCE CONFLICT in Thread  [" + Id(second.Id()) + "] attempting to acquire object Alpha [" +
                          Id(alpha.Get()) + "] second.cpp(4)",
                      Dash(), RecordLine(second.Id(), "Beta", beta.Get(), 1, "second.cpp(3)"), Dash()});
    // "Alpha" falls into bucket 316, before every preloaded name.
    Append(expected, PreloadedTableWith({" Precedence Record for object Alpha", "\tSubordinate object: Beta"}));
    ExpectLines(ReadDumpLines(), expected);
    // If the backward order were learned as well, Beta would get an entry with Alpha below it, and
    // both orders would then be on record.
    EXPECT_EQ(nullptr, Guarded([] { return g_LockAnalyser.m_mapPrecedence.Lookup("Beta"); }));  // nothing learned

    // A Win32 mutex can be released only by the thread that owns it, so the releases go back to
    // the same worker.
    second.Run([&] {
        LockRelease(alpha.Get());
        LockRelease(beta.Get());
    });
}

// The preloaded table puts User Database below Session Database:Sessions. Taking User Database
// first is therefore a conflict straight after loading, with no thread having taught the order.
TEST_F(LockReportTest, PreloadedPairsMakeAConflictOnlyWithBothSwitches) {
    const struct {
        CSettings settings;
        bool bReported;
    } cases[] = {
        {{{"UseDeadlockDetection", 1}, {"CheckLockPrecedence", 1}}, true},
        {{{"UseDeadlockDetection", 1}}, false},
    };
    for (const auto& c : cases) {
        ReloadAnalyser(c.settings);
        // Without this delete the entry of the first case would still be there when the second
        // case expects no file.
        DeleteDumpFile();
        CUniqueHandle users = NewMutex(), sessions = NewMutex();
        CWorker worker;
        worker.Run([&] {
            ASSERT_TRUE(LockWait(users.Get(), "User Database", 0));
            ASSERT_TRUE(LockWait(sessions.Get(), "Session Database:Sessions", 0));
            LockRelease(sessions.Get());
            LockRelease(users.Get());
        });
        if (!c.bReported) {
            EXPECT_FALSE(DumpFileExists());
            continue;
        }
        std::vector<std::string> expected = EntryHeader();
        // No location is set in this test, so the conflict line ends in a blank after the bracket
        // and the record has an empty location.
        Append(expected, {Dash(),
                          " LOCK PRECEDENCE CONFLICT in Thread  [" + Id(worker.Id()) +
                              "] attempting to acquire object Session Database:Sessions [" + Id(sessions.Get()) + "] ",
                          Dash(), RecordLine(worker.Id(), "User Database", users.Get(), 1, ""), Dash()});
        Append(expected, PreloadedTableWith({}));
        ExpectLines(ReadDumpLines(), expected);
    }
}

// Thread a holds X and b holds Y; b then waits for X and a asks for Y. Two entries are expected in
// one file: the deadlock seen before a starts to wait, then the failure when that wait times out.
TEST_F(LockReportTest, CrossedWaitsArePreDetectedAndTheTimeOutIsALockFailure) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    CUniqueHandle x = NewMutex(), y = NewMutex();
    CWorker a, b;
    a.Run([&] {
        SetLockLocation("a.cpp", 1);
        ASSERT_TRUE(LockWait(x.Get(), "X", 0));
    });
    b.Run([&] {
        SetLockLocation("b.cpp", 2);
        ASSERT_TRUE(LockWait(y.Get(), "Y", 0));
    });
    // Posted, not run, because this wait blocks until a releases X and the test thread has to go
    // on meanwhile. The ten seconds leave room for the steps below.
    b.Post([&] {
        SetLockLocation("b.cpp", 3);
        EXPECT_TRUE(LockWait(x.Get(), "X", 10000));
    });
    // The deadlock can be seen in advance only once b's wait for X is in the model. If a asked for
    // Y earlier, it would find an owner that waits for nothing.
    ASSERT_TRUE(WaitUntil([&] { return Guarded([&] { return g_LockAnalyser.FindWaitingRecord(b.Id(), x.Get()); }); }, kThreadStepMs));
    a.Run([&] {
        SetLockLocation("a.cpp", 4);
        // The pre-detection only reports; the wait still takes place. As b keeps Y, it ends after
        // 100 ms with WAIT_TIMEOUT, the 258 in the second entry.
        EXPECT_FALSE(LockWait(y.Get(), "Y", 100));
    });

    const std::string hx = Id(x.Get()), hy = Id(y.Get());
    // The record list that closes both entries. Count 1 marks a hold and count 0 a wait. At the
    // pre-detection a's wait for Y is listed; by the time of the failure entry that record is
    // gone, while b's wait for X is still there.
    auto records = [&](bool bWithAsWait) {
        std::vector<std::string> lines;
        // Threads are listed in the order of the analyser's map, which depends on their ids, so
        // the expected order has to be worked out on every run.
        for (DWORD dwId : ThreadMapOrder({a.Id(), b.Id()})) {
            if (dwId == a.Id()) {
                lines.push_back(RecordLine(a.Id(), "X", x.Get(), 1, "a.cpp(1)"));
                if (bWithAsWait) lines.push_back(RecordLine(a.Id(), "Y", y.Get(), 0, "a.cpp(4)"));
            } else {
                lines.push_back(RecordLine(b.Id(), "Y", y.Get(), 1, "b.cpp(2)"));
                lines.push_back(RecordLine(b.Id(), "X", x.Get(), 0, "b.cpp(3)"));
            }
        }
        lines.push_back(Dash());
        return lines;
    };
    std::vector<std::string> expected = EntryHeader();
    Append(expected, {Dash(),
                      " DEADLOCK Pre-detected in Thread  [" + Id(a.Id()) + "] attempting to acquire object Y [" + hy +
                          "] a.cpp(4)",
                      " ==>OWNER: Thread  [" + Id(b.Id()) + "] owns object Y [" + hy + "] b.cpp(2)",
                      " ==>WAITING ON: Thread  [" + Id(b.Id()) + "] is waiting on object X [" + hx + "] b.cpp(3)",
                      Dash()});
    Append(expected, records(true));
    Append(expected, EntryHeader());
    Append(expected, {Dash(),
                      " LOCK FAILURE [258] in Thread  [" + Id(a.Id()) + "] attempting to acquire object Y [" + hy +
                          "] a.cpp(4)",
                      " ==>Thread  [" + Id(b.Id()) + "] owns object Y [" + hy + "] b.cpp(2)", Dash()});
    Append(expected, records(false));
    ExpectLines(ReadDumpLines(), expected);

    // This release lets b's posted wait for X succeed. It has to come first: b can take its next
    // step only when that wait has ended, and then it owns both locks.
    a.Run([&] { EXPECT_TRUE(LockRelease(x.Get())); });
    b.Run([&] {
        EXPECT_TRUE(LockRelease(x.Get()));
        EXPECT_TRUE(LockRelease(y.Get()));
    });
}

TEST_F(LockReportTest, FailureWithoutAKnownOwnerSaysSo) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    CUniqueHandle foreign = NewMutex();
    CWorker outsider, worker;
    // The raw wait makes this thread the real owner without leaving a record, so the analyser
    // knows of no owner for the handle.
    outsider.Run([&] { ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(foreign.Get(), 0)); });  // past the wrappers

    // The result is printed as an unsigned decimal: WAIT_TIMEOUT is 258, and WAIT_FAILED,
    // 0xFFFFFFFF, is 4294967295. The first case needs a short wait on a mutex that is held; the
    // second fails at once on its handle.
    const struct {
        HANDLE h;
        DWORD dwTimeout;
        const char* result;
    } cases[] = {{foreign.Get(), 20, "258"}, {BogusHandle(), 0, "4294967295"}};
    for (const auto& c : cases) {
        DeleteDumpFile();
        worker.Run([&] {
            SetLockLocation("fail.cpp", 5);
            EXPECT_FALSE(LockWait(c.h, "Foreign", c.dwTimeout));
        });
        std::vector<std::string> expected = EntryHeader();
        // Two dash lines follow each other because the list between them is empty: the failed
        // wait's record was the worker's only one and has already been dropped.
        Append(expected, {Dash(),
                          std::string(" LOCK FAILURE [") + c.result + "] in Thread  [" + Id(worker.Id()) +
                              "] attempting to acquire object Foreign [" + Id(c.h) + "] fail.cpp(5)",
                          " ==>owner unknown", Dash(), Dash()});  // no record is left to list
        ExpectLines(ReadDumpLines(), expected);
    }
    // Released by the thread that took it, and again without the wrappers, since the analyser has
    // no hold on record for it.
    outsider.Run([&] { ::ReleaseMutex(foreign.Get()); });
}

TEST_F(LockReportTest, FinalReleaseAfterALongHoldGivesOneAgeWarning) {
    // The threshold of 250 ms lies below the 400 ms sleep, so the hold is old enough to be
    // reported.
    ReloadAnalyser({{"UseDeadlockDetection", 1}, {"LockAgeWarningThresh", 250}});
    CUniqueHandle mutex = NewMutex();
    CWorker worker;
    worker.Run([&] {
        SetLockLocation("aged.cpp", 6);
        ASSERT_TRUE(LockWait(mutex.Get(), "Aged", 0));
        // The second wait by the same thread raises the count to 2, so the first release below is
        // not the final one.
        ASSERT_TRUE(LockWait(mutex.Get(), "Aged", 0));
        ::Sleep(400);
        EXPECT_TRUE(LockRelease(mutex.Get()));
        EXPECT_FALSE(DumpFileExists());  // only the final release is examined
        EXPECT_TRUE(LockRelease(mutex.Get()));
    });

    std::vector<std::string> expected = EntryHeader();
    // The age differs from run to run, so the expected line has {n} in its place; the number
    // itself is checked further down.
    Append(expected, {Dash(),
                      " LOCK OBJECT AGE WARNING in Thread  [" + Id(worker.Id()) + "] releasing object Aged [" +
                          Id(mutex.Get()) + "] age {n} aged.cpp(6)",
                      Dash()});
    const auto lines = ReadDumpLines();
    ExpectLines(lines, expected);
    // Stops the test before the indexing below if lines are missing. The warning has index 4,
    // after three header lines and one dash line.
    ASSERT_EQ(expected.size(), lines.size());
    const std::string& warning = lines[4];
    // Adding 5 skips the text " age " and stoul stops at the first character that is not a digit:
    // " age 412 aged.cpp(6)" gives 412.
    const unsigned long nAge = std::stoul(warning.substr(warning.find(" age ") + 5));
    EXPECT_GE(nAge, 400u);
    EXPECT_LT(nAge, 10000u);
}

// The worker takes the application lock and keeps it while the test thread destroys the object.
// The entry therefore names two threads: the one deleting and the one still holding.
TEST_F(LockReportTest, ClosingAHeldApplicationLockIsADeletionIssue) {
    ReloadAnalyser({{"UseDeadlockDetection", 1}});
    auto app = std::make_unique<CLockableWinApp>();
    app->m_strLockName = "Zanthor Core";
    CWorker worker;
    worker.Run([&] {
        SetLockLocation("core.cpp", 7);
        ASSERT_TRUE(app->Lock());
    });
    // The handle value has to be copied before the object goes; afterwards it serves only as a
    // number in the expected lines.
    const HANDLE hLock = app->m_hLock;
    app.reset();

    const std::string h = Id(hLock);
    std::vector<std::string> expected = EntryHeader();
    Append(expected, {Dash(),
                      " LOCK DELETION ISSUE in Thread  [" + Id(::GetCurrentThreadId()) +
                          "] deleting object Zanthor Core [" + h + "]",
                      " ==>Conflicting Record  [" + Id(worker.Id()) + "] object Zanthor Core [" + h +
                          "] count 1 core.cpp(7)",
                      Dash(), RecordLine(worker.Id(), "Zanthor Core", hLock, 1, "core.cpp(7)"), Dash()});
    ExpectLines(ReadDumpLines(), expected);
}

// A lock without a name is reported when its thread already holds another one. The switch counts
// as on only for the value 1, so 2 turns the report off.
TEST_F(LockReportTest, NestedUnnamedLockIsReportedUnlessSwitchedOff) {
    const struct {
        DWORD dwLogUnnamed;
        bool bReported;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        ReloadAnalyser({{"UseDeadlockDetection", 1}, {"CheckLockPrecedence", 1}, {"LogUnnamedObjects", c.dwLogUnnamed}});
        DeleteDumpFile();
        CUniqueHandle named = NewMutex(), unnamed = NewMutex();
        CWorker worker, other;
        other.Run([&] {  // outermost: no check at all
            ASSERT_TRUE(LockWait(unnamed.Get(), nullptr, 0));
            LockRelease(unnamed.Get());
        });
        EXPECT_FALSE(DumpFileExists());
        // Holding Named first makes the unnamed lock a nested one, which is what brings on the
        // check.
        worker.Run([&] {
            ASSERT_TRUE(LockWait(named.Get(), "Named", 0));
            SetLockLocation("anon.cpp", 8);
            ASSERT_TRUE(LockWait(unnamed.Get(), nullptr, 0));
        });
        const std::string h = Id(unnamed.Get());
        // The record gets the handle in brackets as its name, so that later entries can still tell
        // the lock apart.
        EXPECT_EQ("[" + h + "]", Guarded([&] {
                      return std::string(g_LockAnalyser.FindOwnerRecord(unnamed.Get())->m_strObjectName);
                  }));
        if (c.bReported) {
            std::vector<std::string> expected = EntryHeader();
            // The message shows the name as it was passed, here empty, hence the two blanks before
            // the bracket; the bracketed substitute is found only in the record.
            Append(expected, {Dash(),
                              " UNNAMED LOCK OBJECT in Thread  [" + Id(worker.Id()) + "] attempting to acquire object  [" +
                                  h + "] anon.cpp(8)",
                              Dash()});
            ExpectLines(ReadDumpLines(), expected);
        } else {
            EXPECT_FALSE(DumpFileExists());
        }
        worker.Run([&] {
            LockRelease(unnamed.Get());
            LockRelease(named.Get());
        });
    }
}

TEST(LocalTimeTest, LocalNowIsTheSystemsLocalTime) {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    const double dSystem = COleDateTime(st).m_dt;
    const double dOurs = GetLocalNow().m_dt;
    // The values are in days, so the limit is two seconds: 2 / 86400. The clock is read twice and
    // the readings cannot be expected to be equal.
    EXPECT_LT(std::fabs(dOurs - dSystem), 2.0 / 86400.0);

    TIME_ZONE_INFORMATION tzi{};
    const DWORD dwZone = ::GetTimeZoneInformation(&tzi);
    // The bias in force is the base bias plus the one for the current season, in minutes. With a
    // Bias of -60 and a DaylightBias of -60, summer time gives -120. A zone without seasons adds
    // 0.
    const LONG nExtra = dwZone == TIME_ZONE_ID_DAYLIGHT ? tzi.DaylightBias
                        : dwZone == TIME_ZONE_ID_STANDARD ? tzi.StandardBias : 0;
    EXPECT_EQ(int(tzi.Bias + nExtra), GetTimeZoneBias());
}
