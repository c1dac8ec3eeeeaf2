// CLockableWinApp, the application base that holds the application lock, and CLockGuard,
// the scoped owner of one hold of it.
#pragma once

#include <windows.h>

#include "framework/String.h"
#include "framework/WinApp.h"

class CLockableWinApp : public CWinApp {
public:
    CLockableWinApp();
    ~CLockableWinApp() override;  // closes the lock; runs before the lock analyser's teardown

    // Creates the mutex on first use, then waits for it up to m_dwLockTimeout. Re-entrant:
    // every true result needs one Unlock. A thread that holds the lock already counts the
    // nesting in m_dwHoldTls and neither waits nor releases, as each would be a kernel
    // round trip; the lock analyser still sees every Lock and Unlock.
    bool Lock();
    // False when the calling thread holds no lock to give back.
    bool Unlock();

    HANDLE m_hLock;
    DWORD m_dwLockTimeout;
    CString m_strLockName;  // the name the lock analyser knows the lock by
    // Each thread's count of its holds; TLS_OUT_OF_INDEXES when none could be allocated,
    // and every Lock then waits for the mutex itself.
    DWORD m_dwHoldTls;

private:
    DWORD Holds() const;
    void SetHolds(DWORD nHolds);
};

// A locked section's hold: taken at construction, released at destruction when it was taken.
class CLockGuard {
public:
    explicit CLockGuard(CLockableWinApp* pOwner);
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;
    ~CLockGuard();

    bool IsLocked() const { return !m_bLockFailed; }

    CLockableWinApp* m_pOwner;
    BYTE m_bLockFailed;
};
