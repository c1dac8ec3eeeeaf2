#include "common/LockWrappers.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/LockAnalyser.h"

// The location slot: one TLS index for the process, allocated on first use.
std::atomic<DWORD> g_dwLockLocationTls{TLS_OUT_OF_INDEXES};
std::atomic<bool> g_bLockLocationTlsAllocated{false};

namespace {

constexpr size_t kMaxLocationLength = 127;

// Runs one analyser hook under the analyser's guard mutex. Without the guard no hook runs,
// and whatever a hook throws ends here: the analyser never changes a lock's outcome.
template <typename Hook>
void CallHook(Hook hook) {
    const HANDLE hGuard = g_LockAnalyser.m_hGuardMutex;
    if (!hGuard || hGuard == INVALID_HANDLE_VALUE) return;
    const DWORD dwWait = ::WaitForSingleObject(hGuard, INFINITE);
    if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED) return;
    try {
        hook();
    } catch (...) {
    }
    ::ReleaseMutex(hGuard);
}

bool AllocateLocationSlot() {
    if (g_bLockLocationTlsAllocated) return true;
    const DWORD dwIndex = ::TlsAlloc();
    if (dwIndex == TLS_OUT_OF_INDEXES) return false;
    // Two threads may allocate at the same moment: the first index published wins.
    DWORD dwExpected = TLS_OUT_OF_INDEXES;
    if (!g_dwLockLocationTls.compare_exchange_strong(dwExpected, dwIndex)) ::TlsFree(dwIndex);
    g_bLockLocationTlsAllocated = true;
    return true;
}

// bHeld: the caller already owns the mutex and counts the nesting itself, so the wait
// is not made; the analyser sees the acquisition all the same.
bool Acquire(HANDLE hMutex, const char* pszObjectName, DWORD dwTimeout, bool bHeld) {
    const bool bAnalyse = g_LockAnalyser.IsOn();
    if (bAnalyse) CallHook([&] { g_LockAnalyser.PreAcquire(hMutex, pszObjectName); });
    DWORD dwResult = bHeld ? WAIT_OBJECT_0 : ::WaitForSingleObject(hMutex, dwTimeout);
    if (dwResult == WAIT_ABANDONED) dwResult = WAIT_OBJECT_0;
    if (bAnalyse) CallHook([&] { g_LockAnalyser.PostAcquire(hMutex, dwResult); });
    return dwResult == WAIT_OBJECT_0;
}

// bHeld: an inner hold that the caller counts, given back without ReleaseMutex.
bool Release(HANDLE hMutex, bool bHeld) {
    if (!hMutex) return false;
    if (!g_LockAnalyser.IsOn()) return bHeld || ::ReleaseMutex(hMutex) != FALSE;
    int nDelay = 0;
    CallHook([&] { nDelay = g_LockAnalyser.PreRelease(hMutex); });
    if (nDelay > 0) ::Sleep(DWORD(nDelay));
    const bool bReleased = bHeld || ::ReleaseMutex(hMutex) != FALSE;
    CallHook([&] { g_LockAnalyser.PostRelease(hMutex, bReleased); });
    return bReleased;
}

}  // namespace

bool LockWait(HANDLE hMutex, const char* pszObjectName, DWORD dwTimeout) {
    return Acquire(hMutex, pszObjectName, dwTimeout, false);
}

bool LockRelease(HANDLE hMutex) { return Release(hMutex, false); }

bool LockWaitHeld(HANDLE hMutex, const char* pszObjectName) { return Acquire(hMutex, pszObjectName, 0, true); }

bool LockReleaseHeld(HANDLE hMutex) { return Release(hMutex, true); }

void LockCloseHandle(HANDLE hMutex, const char* pszObjectName) {
    if (!hMutex) return;
    if (g_LockAnalyser.IsOn()) CallHook([&] { g_LockAnalyser.CheckDeletion(hMutex, pszObjectName); });
    ::CloseHandle(hMutex);
}

void SetLockLocation(const char* pszFile, unsigned nLine) {
    if (!g_LockAnalyser.IsOn() || !AllocateLocationSlot()) return;
    ClearLockLocation();
    char szText[kMaxLocationLength + 1];
    std::snprintf(szText, sizeof szText, "%s(%u)", pszFile ? pszFile : "", nLine);
    const size_t nSize = std::strlen(szText) + 1;
    if (void* pCopy = std::malloc(nSize)) ::TlsSetValue(g_dwLockLocationTls, std::memcpy(pCopy, szText, nSize));
}

CString GetLockLocation() {
    if (!g_bLockLocationTlsAllocated) return CString();
    return CString(static_cast<const char*>(::TlsGetValue(g_dwLockLocationTls)));
}

void ClearLockLocation() {
    if (!g_bLockLocationTlsAllocated) return;
    void* pText = ::TlsGetValue(g_dwLockLocationTls);
    if (!pText) return;
    ::TlsSetValue(g_dwLockLocationTls, nullptr);
    std::free(pText);
}
