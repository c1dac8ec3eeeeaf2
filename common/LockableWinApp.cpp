#include "common/LockableWinApp.h"

#include "common/LockWrappers.h"
#include "common/Singleton.h"

namespace {
constexpr DWORD kLockTimeout = 300000;  // five minutes
}  // namespace

CLockableWinApp::CLockableWinApp()
    : CWinApp(nullptr), m_hLock(nullptr), m_dwLockTimeout(kLockTimeout), m_dwHoldTls(::TlsAlloc()) {}

CLockableWinApp::~CLockableWinApp() {
    try {
        LockCloseHandle(m_hLock, m_strLockName);
    } catch (...) {
    }
    m_hLock = nullptr;
    if (m_dwHoldTls != TLS_OUT_OF_INDEXES) ::TlsFree(m_dwHoldTls);
}

DWORD CLockableWinApp::Holds() const {
    if (m_dwHoldTls == TLS_OUT_OF_INDEXES) return 0;
    return DWORD(reinterpret_cast<UINT_PTR>(::TlsGetValue(m_dwHoldTls)));
}

void CLockableWinApp::SetHolds(DWORD nHolds) {
    if (m_dwHoldTls != TLS_OUT_OF_INDEXES) ::TlsSetValue(m_dwHoldTls, reinterpret_cast<void*>(UINT_PTR(nHolds)));
}

bool CLockableWinApp::Lock() {
    if (!m_hLock) {
        if (!g_pSingleton) CreateSingleton();
        if (!g_pSingleton) return false;
        g_pSingleton->CreateMutexOnce(nullptr, &m_hLock);
    }
    if (!m_hLock) return false;
    // A thread's count starts at 0 and dies with it, so an owner that ended while holding
    // the lock leaves no count behind: the next owner gets the mutex as abandoned.
    const DWORD nHolds = Holds();
    if (nHolds > 0) {
        LockWaitHeld(m_hLock, m_strLockName);
        SetHolds(nHolds + 1);
        return true;
    }
    if (!LockWait(m_hLock, m_strLockName, m_dwLockTimeout)) return false;
    SetHolds(1);
    return true;
}

bool CLockableWinApp::Unlock() {
    const DWORD nHolds = Holds();
    if (nHolds > 1) {
        SetHolds(nHolds - 1);
        return LockReleaseHeld(m_hLock);
    }
    if (!LockRelease(m_hLock)) return false;
    SetHolds(0);
    return true;
}

CLockGuard::CLockGuard(CLockableWinApp* pOwner) : m_pOwner(pOwner), m_bLockFailed(!pOwner->Lock()) {}

CLockGuard::~CLockGuard() {
    // Releasing a hold that was never taken could free an outer section's hold.
    if (!m_bLockFailed) m_pOwner->Unlock();
}
