// The application lock, its guard, the lazy mutex creation and the lock wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/LockWrappers.h"
#include "common/LockableWinApp.h"
#include "common/Singleton.h"
#include "framework/UniqueHandle.h"
#include "tests/common/LockTestSupport.h"

namespace {

// Whether another thread could take the mutex right now (and gives it back).
bool FreeForOthers(HANDLE hMutex) {
    bool bTaken = false;
    // A Windows mutex lets its owner take it again, so a probe on the calling thread would succeed
    // even while that thread holds it. The time-out of 0 makes the probe answer without waiting.
    std::thread([&] {
        bTaken = LockWait(hMutex, "probe", 0);
        if (bTaken) LockRelease(hMutex);
    }).join();
    return bTaken;
}

}  // namespace

TEST(LockableWinAppTest, LockBeforeNamingWorksAndCreatesTheMutexOnce) {
    CLockableWinApp app;
    // Construction leaves the handle null; the first Lock creates the mutex.
    EXPECT_EQ(nullptr, app.m_hLock);
    EXPECT_EQ(300000u, app.m_dwLockTimeout);
    EXPECT_STREQ("", app.m_strLockName);

    ASSERT_TRUE(app.Lock());
    const HANDLE hFirst = app.m_hLock;
    ASSERT_NE(nullptr, hFirst);
    EXPECT_TRUE(app.Unlock());
    ASSERT_TRUE(app.Lock());
    EXPECT_EQ(hFirst, app.m_hLock);
    EXPECT_TRUE(app.Unlock());
}

TEST(LockableWinAppTest, RecursiveLockNeedsOneReleasePerLock) {
    CLockableWinApp app;
    ASSERT_TRUE(app.Lock());
    ASSERT_TRUE(app.Lock());
    EXPECT_FALSE(FreeForOthers(app.m_hLock));
    EXPECT_TRUE(app.Unlock());
    // One of two holds is released, so the mutex must still belong to this thread.
    EXPECT_FALSE(FreeForOthers(app.m_hLock));
    EXPECT_TRUE(app.Unlock());
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
    EXPECT_FALSE(app.Unlock());  // no hold left
}

// The owner counts its nested holds itself: another thread that waits for the lock must
// still get it only with the last release, and the thread's count must start again at 0.
TEST(LockableWinAppTest, WaiterGetsTheNestedLockOnlyWithTheLastRelease) {
    CLockableWinApp app;
    ASSERT_TRUE(app.Lock());
    ASSERT_TRUE(app.Lock());
    std::atomic<bool> bTaken{false};
    // Declared after app, so it is destroyed first: its thread has ended before the lock goes
    // away.
    CWorker waiter;
    waiter.Post([&] {
        bTaken = app.Lock();
        app.Unlock();
    });
    ::Sleep(100);
    // The pause gives the waiter time to reach its wait. If it is slower than that, the check
    // proves less but does not fail wrongly.
    EXPECT_FALSE(bTaken);
    EXPECT_TRUE(app.Unlock());
    ::Sleep(100);
    EXPECT_FALSE(bTaken) << "the inner release gave the lock away";
    EXPECT_TRUE(app.Unlock());
    EXPECT_TRUE(WaitUntil([&] { return bool(bTaken); }, kThreadStepMs));
    // bTaken turns true before the waiter calls Unlock. Tasks run in order, so this empty one
    // returns only once that Unlock is done.
    waiter.Run([] {});

    // Taken afresh, the lock is a single hold again.
    ASSERT_TRUE(app.Lock());
    EXPECT_TRUE(app.Unlock());
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
}

TEST(LockableWinAppTest, ReleaseOfAnotherThreadsLockFailsAndKeepsItsHolds) {
    CLockableWinApp app;
    CWorker holder;
    holder.Run([&] {
        ASSERT_TRUE(app.Lock());
        ASSERT_TRUE(app.Lock());
    });
    // This thread owns nothing, and its failed release must not use up one of the holder's two
    // holds.
    EXPECT_FALSE(app.Unlock());
    EXPECT_FALSE(FreeForOthers(app.m_hLock));
    holder.Run([&] { EXPECT_TRUE(app.Unlock()); });
    EXPECT_FALSE(FreeForOthers(app.m_hLock));
    holder.Run([&] { EXPECT_TRUE(app.Unlock()); });
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
}

TEST(LockableWinAppTest, ThreadsRacingTheFirstLockShareOneMutex) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        // A new object each round, because the mutex is created only by the first Lock and the
        // race exists only there.
        CLockableWinApp app;
        CUniqueHandle start(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        std::atomic<int> inside{0}, mostInside{0}, locked{0};
        // Sized up front, and each thread writes only its own element, so the writes need no lock.
        std::vector<HANDLE> seen(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ::WaitForSingleObject(start.Get(), INFINITE);
                // A thread that fails here is missing from the count, which the check after the
                // join reports.
                if (!app.Lock()) return;
                ++locked;
                seen[i] = app.m_hLock;
                int n = ++inside;
                // Raises the maximum without a lock: a failed exchange reloads m, and the loop
                // ends once n is no longer greater. With mostInside at 1, n = 2 stores 2 and n = 1
                // stores nothing.
                for (int m = mostInside; n > m && !mostInside.compare_exchange_weak(m, n);) {}
                ::Sleep(1);
                --inside;
                app.Unlock();
            });
        }
        ::SetEvent(start.Get());
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(kThreads, locked);
        EXPECT_EQ(1, mostInside) << "round " << round;
        // Had two threads each created a mutex, some of the handles seen would differ from the one
        // that remained.
        EXPECT_EQ(kThreads, std::count(seen.begin(), seen.end(), app.m_hLock)) << "round " << round;
    }
}

TEST(LockableWinAppTest, AbandonedLockIsTakenAtOnceAndFreedByOneRelease) {
    CLockableWinApp app;
    // Windows marks a mutex as abandoned when its owner ends without releasing it, and gives it to
    // the next thread that waits.
    std::thread([&] { ASSERT_TRUE(app.Lock()); }).join();  // ends while owning the lock

    app.m_dwLockTimeout = 0;  // succeeds only without waiting
    ASSERT_TRUE(app.Lock());
    EXPECT_FALSE(FreeForOthers(app.m_hLock));
    // The ended thread's hold must not be added to this thread's count, or one release would not
    // be enough.
    EXPECT_TRUE(app.Unlock());
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
}

TEST(LockableWinAppTest, TimedOutSectionNeitherWorksNorReleasesTheHoldersLock) {
    CLockableWinApp app;
    CWorker holder;
    holder.Run([&] { ASSERT_TRUE(app.Lock()); });

    // Changed while the holder's thread has no task, so nothing reads it at the same time.
    app.m_dwLockTimeout = 50;
    EXPECT_FALSE(app.Lock());
    {
        // The guard keeps its owner pointer even though the lock failed, so only the failure flag
        // tells its destructor that there is nothing to release.
        CLockGuard guard(&app);
        EXPECT_EQ(&app, guard.m_pOwner);
        EXPECT_EQ(1, guard.m_bLockFailed);
        EXPECT_FALSE(guard.IsLocked());
    }
    EXPECT_FALSE(app.Unlock());  // no ownership came with the time-out
    EXPECT_FALSE(FreeForOthers(app.m_hLock));

    holder.Run([&] { EXPECT_TRUE(app.Unlock()); });
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
}

TEST(LockableWinAppTest, GuardHoldsTheLockForItsScopeAndNests) {
    CLockableWinApp app;
    {
        CLockGuard outer(&app);
        ASSERT_EQ(0, outer.m_bLockFailed);
        {
            CLockGuard inner(&app);
            EXPECT_TRUE(inner.IsLocked());
        }
        // The inner guard has already given back its hold; the outer one alone must still keep
        // others out.
        EXPECT_FALSE(FreeForOthers(app.m_hLock));
    }
    EXPECT_TRUE(FreeForOthers(app.m_hLock));
}

TEST(LockableWinAppTest, DestructorClosesTheLock) {
    HANDLE hLock = nullptr;
    {
        CLockableWinApp app;
        ASSERT_TRUE(app.Lock());
        // The value is copied out because the object that holds it is gone when the handle is
        // tested.
        hLock = app.m_hLock;
        app.Unlock();
    }
    DWORD dwFlags = 0;
    // The query fails on a handle value that is no longer open, which shows that the destructor
    // closed it.
    EXPECT_FALSE(::GetHandleInformation(hLock, &dwFlags));
}

TEST(LockWrappersTest, FailuresGiveFalseAndChangeNothing) {
    EXPECT_FALSE(LockRelease(nullptr));
    LockCloseHandle(nullptr, "none");  // nothing to close

    EXPECT_FALSE(LockWait(BogusHandle(), "bogus", 0));  // WAIT_FAILED

    CUniqueHandle mutex(::CreateMutexA(nullptr, FALSE, nullptr));
    // The mutex exists but nobody owns it, so ReleaseMutex refuses.
    EXPECT_FALSE(LockRelease(mutex.Get()));  // not owned
    EXPECT_TRUE(FreeForOthers(mutex.Get()));
}

TEST(LockWrappersTest, TimeOutGivesFalseWithoutOwnership) {
    CUniqueHandle mutex(::CreateMutexA(nullptr, FALSE, nullptr));
    CWorker holder;
    holder.Run([&] { ASSERT_TRUE(LockWait(mutex.Get(), "held", 0)); });
    EXPECT_FALSE(LockWait(mutex.Get(), "held", 50));
    // If the timed-out wait had brought ownership, this release would succeed.
    EXPECT_FALSE(LockRelease(mutex.Get()));
    holder.Run([&] { EXPECT_TRUE(LockRelease(mutex.Get())); });
    // With a time-out of 0 this passes only if the holder's single release freed the mutex
    // completely.
    EXPECT_TRUE(LockWait(mutex.Get(), "held", 0));
    EXPECT_TRUE(LockRelease(mutex.Get()));
}

TEST(LockWrappersTest, LockCloseHandleClosesTheMutex) {
    HANDLE hMutex = ::CreateMutexA(nullptr, FALSE, nullptr);
    LockCloseHandle(hMutex, "gone");
    DWORD dwFlags = 0;
    EXPECT_FALSE(::GetHandleInformation(hMutex, &dwFlags));
}

TEST(SingletonTest, CreateSingletonPublishesOneInstance) {
    CreateSingleton();
    CSingleton* pFirst = g_pSingleton;
    ASSERT_NE(nullptr, pFirst);
    EXPECT_NE(nullptr, pFirst->m_hMutex);
    // The second call must find the published instance and leave the pointer as it is.
    CreateSingleton();
    EXPECT_EQ(pFirst, g_pSingleton);
}

TEST(SingletonTest, CreateMutexOnceFillsOnlyAnEmptySlot) {
    CSingleton singleton;
    HANDLE hSlot = nullptr;
    EXPECT_TRUE(singleton.CreateMutexOnce(nullptr, &hSlot));
    ASSERT_NE(nullptr, hSlot);
    const HANDLE hFirst = hSlot;
    // A filled slot counts as success, but its handle must stay the same; a replacement would
    // leave the first one open with no owner.
    EXPECT_TRUE(singleton.CreateMutexOnce(nullptr, &hSlot));
    EXPECT_EQ(hFirst, hSlot);
    ::CloseHandle(hSlot);
}

TEST(SingletonTest, CreateMutexOnceWithoutItsOwnMutexCreatesNothing) {
    const struct {
        const char* what;
        HANDLE hMutex;
    } cases[] = {{"missing mutex", nullptr}, {"failed wait", BogusHandle()}};
    for (const auto& c : cases) {
        // The real handle is closed before it is replaced, so the swap leaks nothing.
        CSingleton singleton;
        ::CloseHandle(singleton.m_hMutex);
        singleton.m_hMutex = c.hMutex;
        HANDLE hSlot = nullptr;
        EXPECT_FALSE(singleton.CreateMutexOnce(nullptr, &hSlot)) << c.what;
        EXPECT_EQ(nullptr, hSlot) << c.what;
        // Reset before the object goes out of scope, so its destructor does not meet the bogus
        // handle.
        singleton.m_hMutex = nullptr;
    }
}
