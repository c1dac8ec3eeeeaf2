#include "framework/WinThread.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr DWORD kLimit = 10000;

// Records on which thread the hooks ran, and when the object goes away.
class CProbeThread : public CWinThread {
public:
    explicit CProbeThread(BOOL bInit, bool bThrow = false) : m_bInit(bInit), m_bThrow(bThrow) {}
    ~CProbeThread() override {
        if (m_pbDeleted) *m_pbDeleted = true;
    }

    BOOL InitInstance() override {
        m_initThread = GetCurrentThreadId();
        if (m_bThrow) throw std::runtime_error("init failed");
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the test posts
        if (m_hQueueReady) SetEvent(m_hQueueReady);
        return m_bInit;
    }
    int Run() override {
        m_bRan = true;
        return CWinThread::Run();
    }
    int ExitInstance() override { return 7; }

    BOOL m_bInit;
    bool m_bThrow;
    DWORD m_initThread = 0;
    bool m_bRan = false;
    bool* m_pbDeleted = nullptr;
    HANDLE m_hQueueReady = nullptr;
};

DWORD ExitCodeOf(HANDLE hThread) {
    DWORD code = 0;
    GetExitCodeThread(hThread, &code);
    return code;
}

// A handle of our own: an auto-deleting object closes its handle as the thread ends.
HANDLE Duplicate(HANDLE hThread) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), hThread, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

}  // namespace

TEST(CWinThread, FailedInitInstanceEndsWithExitInstanceOnTheNewThread) {
    CProbeThread thread(FALSE);
    thread.m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread.CreateThread());
    EXPECT_FALSE(thread.CreateThread());  // one thread per object
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hThread, kLimit));
    EXPECT_EQ(thread.m_nThreadID, thread.m_initThread);
    EXPECT_NE(GetCurrentThreadId(), thread.m_initThread);
    EXPECT_FALSE(thread.m_bRan);
    EXPECT_EQ(7u, ExitCodeOf(thread.m_hThread));
}

TEST(CWinThread, SuccessfulInitInstanceRunsTheMessageLoopUntilQuit) {
    CProbeThread thread(TRUE);
    thread.m_bAutoDelete = FALSE;
    thread.m_hQueueReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hQueueReady, kLimit));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread.m_hThread, 0));  // waiting for messages
    ASSERT_TRUE(PostThreadMessageA(thread.m_nThreadID, WM_QUIT, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.m_hThread, kLimit));
    EXPECT_TRUE(thread.m_bRan);
    EXPECT_EQ(7u, ExitCodeOf(thread.m_hThread));
    CloseHandle(thread.m_hQueueReady);
}

TEST(CWinThread, SuspendedThreadStartsOnResumeAndDeletesItselfAtTheEnd) {
    bool deleted = false;
    auto* thread = new CProbeThread(FALSE);
    thread->m_pbDeleted = &deleted;
    ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
    HANDLE hThread = Duplicate(thread->m_hThread);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hThread, 100));
    EXPECT_EQ(0u, thread->m_initThread);
    EXPECT_EQ(1u, thread->ResumeThread());  // the previous suspend count
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, kLimit));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(7u, ExitCodeOf(hThread));
    CloseHandle(hThread);
}

TEST(CWinThread, ExceptionStaysOnTheThreadAndTheObjectIsStillDeleted) {
    bool deleted = false;
    auto* thread = new CProbeThread(TRUE, true);
    thread->m_pbDeleted = &deleted;
    ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
    HANDLE hThread = Duplicate(thread->m_hThread);
    thread->ResumeThread();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread, kLimit));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(static_cast<DWORD>(-1), ExitCodeOf(hThread));
    CloseHandle(hThread);
}
