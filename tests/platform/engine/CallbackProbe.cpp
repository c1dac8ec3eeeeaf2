#include "tests/platform/engine/CallbackProbe.h"

#include <chrono>

namespace {

std::mutex g_freeMutex;
std::condition_variable g_freeArrived;
std::vector<CCallbackCall> g_freeCalls;

std::string Text(const char* psz) { return psz ? psz : "<null>"; }

}  // namespace

void CProbe::Record(const CCallbackCall& call) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        if (call.dwType == CALLBACK_COMPLETE) ++m_nCompletions;
    }
    m_done.notify_all();
}

bool CProbe::WaitComplete(DWORD dwMilliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return m_nCompletions > 0; });
}

std::vector<CCallbackCall> CProbe::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

int CProbe::Completions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCompletions;
}

void ResetContextFreeCalls() {
    std::lock_guard<std::mutex> lock(g_freeMutex);
    g_freeCalls.clear();
}

std::vector<CCallbackCall> ContextFreeCalls() {
    std::lock_guard<std::mutex> lock(g_freeMutex);
    return g_freeCalls;
}

bool WaitContextFreeCalls(size_t nCount, DWORD dwMilliseconds) {
    std::unique_lock<std::mutex> lock(g_freeMutex);
    return g_freeArrived.wait_for(lock, std::chrono::milliseconds(dwMilliseconds),
                                  [nCount] { return g_freeCalls.size() >= nCount; });
}

int __cdecl RecordingCallback(DWORD dwType, DWORD dwCode, DWORD, const char* pszObject, const char* pszText, DWORD,
                              DWORD, void* pContext) {
    CProbe* pProbe = static_cast<CProbe*>(pContext);
    CCallbackCall call{dwType, dwCode, Text(pszObject), Text(pszText), GetCurrentThreadId(), -1};
    if (!pProbe) {
        {
            std::lock_guard<std::mutex> lock(g_freeMutex);
            g_freeCalls.push_back(call);
        }
        g_freeArrived.notify_all();
        return 0;
    }
    if (pProbe->m_pWatched) call.nKindSeen = pProbe->m_pWatched->nKind;
    if (dwType == CALLBACK_COMPLETE && pProbe->onComplete) pProbe->onComplete();
    pProbe->Record(call);
    return 0;
}
