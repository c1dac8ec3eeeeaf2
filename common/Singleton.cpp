#include "common/Singleton.h"

#include <cstdio>
#include <new>

#include "framework/UniqueHandle.h"

CSingleton* volatile g_pSingleton = nullptr;

namespace {

bool Acquire(HANDLE hMutex) {
    const DWORD dwWait = ::WaitForSingleObject(hMutex, INFINITE);
    return dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;  // both leave the caller the owner
}

// Destroyed after every other static object that may lock (those come later or carry a
// later priority), so that unloading the module leaves no mutex of the singleton behind.
struct CSingletonRelease {
    ~CSingletonRelease() {
        delete static_cast<CSingleton*>(
            ::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_pSingleton), nullptr));
    }
} g_singletonRelease __attribute__((init_priority(103)));

}  // namespace

CSingleton::CSingleton() : m_hMutex(::CreateMutexA(nullptr, FALSE, nullptr)) {}

CSingleton::~CSingleton() {
    if (m_hMutex) ::CloseHandle(m_hMutex);
}

BOOL CSingleton::CreateMutexOnce(const char* pszMutexName, HANDLE* phSlot) {
    if (!m_hMutex || !Acquire(m_hMutex)) return FALSE;
    if (!*phSlot) *phSlot = ::CreateMutexA(nullptr, FALSE, pszMutexName);
    return ::ReleaseMutex(m_hMutex);
}

void CreateSingleton() {
    char szName[32];
    std::snprintf(szName, sizeof szName, "Singleton_%08X", unsigned(UINT_PTR(&g_pSingleton)));
    CUniqueHandle named(::CreateMutexA(nullptr, FALSE, szName));
    if (!named || !Acquire(named.Get())) return;
    if (!g_pSingleton) {
        CSingleton* pSingleton = new (std::nothrow) CSingleton;
        // One without its mutex could never serve; leaving it out lets the next Lock try again.
        if (pSingleton && pSingleton->m_hMutex)
            ::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_pSingleton), pSingleton);
        else
            delete pSingleton;
    }
    ::ReleaseMutex(named.Get());
}
