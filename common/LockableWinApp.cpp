#include "common/LockableWinApp.h"

#include "common/LockWrappers.h"
#include "common/Singleton.h"

namespace {
constexpr DWORD kLockTimeout = 300000;  // five minutes
}  // namespace

CLockableWinApp::CLockableWinApp() : CWinApp(nullptr), m_hLock(nullptr), m_dwLockTimeout(kLockTimeout) {}

CLockableWinApp::~CLockableWinApp() {
    try {
        LockCloseHandle(m_hLock, m_strLockName);
    } catch (...) {
    }
    m_hLock = nullptr;
}

bool CLockableWinApp::Lock() {
    if (!m_hLock) {
        if (!g_pSingleton) CreateSingleton();
        if (!g_pSingleton) return false;
        g_pSingleton->CreateMutexOnce(nullptr, &m_hLock);
    }
    if (!m_hLock) return false;
    return LockWait(m_hLock, m_strLockName, m_dwLockTimeout);
}

CLockGuard::CLockGuard(CLockableWinApp* pOwner) : m_pOwner(pOwner), m_bLockFailed(!pOwner->Lock()) {}

CLockGuard::~CLockGuard() {
    // Releasing a hold that was never taken could free an outer section's hold.
    if (!m_bLockFailed) LockRelease(m_pOwner->m_hLock);
}
