// CWinThread: a thread object whose InitInstance runs on the thread it starts.
#pragma once

#include <windows.h>

class CWinThread {
public:
    CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    // Closes the thread handle; it does not wait for the thread.
    virtual ~CWinThread();

    // Starts the thread (suspended with CREATE_SUSPENDED, until ResumeThread). On it,
    // InitInstance runs; when it succeeds Run follows, otherwise ExitInstance. Their result
    // is the thread's exit code (-1 when one of them throws). With m_bAutoDelete the thread
    // deletes the object as it ends, so that a caller must not touch an auto-deleting object
    // once it runs. False when the thread cannot be created or one was created before, or
    // cannot be started: such a thread never runs, and the object stays the caller's.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES pSecurity = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }  // (DWORD)-1 on failure

    virtual BOOL InitInstance() { return FALSE; }
    // Dispatches the thread's messages until WM_QUIT, then returns ExitInstance.
    virtual int Run();
    virtual int ExitInstance() { return 0; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

private:
    static unsigned __stdcall ThreadEntry(void* pThread);
};
