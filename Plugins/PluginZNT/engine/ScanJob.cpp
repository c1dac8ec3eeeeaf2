#include "Plugins/PluginZNT/engine/ScanJob.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Every request context ever issued, live or not. The entries stay: a freed record's address
// must still read as a dead request, never as a context of another kind.
std::mutex g_requestTableMutex;
std::map<const ScanContext*, bool> g_requestTable;

}  // namespace

void CScanResult::SetName(const char* pszName) {
    if (!pszName) pszName = "";
    size_t n = strnlen(pszName, sizeof m_szName - 1);
    std::memcpy(m_szName, pszName, n);
    m_szName[n] = 0;
}

CScanNotifier::CScanNotifier(const char* pszName)
    : m_strName(pszName), m_hEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

void CScanNotifier::Close(int) {
    if (m_hEvent) ::CloseHandle(m_hEvent);
    m_hEvent = nullptr;
}

bool CScanNotifier::Wait(DWORD dwMilliseconds) const {
    return m_hEvent && ::WaitForSingleObject(m_hEvent, dwMilliseconds) == WAIT_OBJECT_0;
}

bool CScanJob::Deliver() {
    if (m_notifier.m_hWnd)
        return ::PostMessageA(m_notifier.m_hWnd, m_notifier.m_uMessage, reinterpret_cast<WPARAM>(this), 0) != FALSE;
    if (m_notifier.m_hEvent) return ::SetEvent(m_notifier.m_hEvent) != FALSE;
    return false;
}

CScanRequest::CScanRequest(const char* pszEventName) {
    m_job.m_notifier = CScanNotifier(pszEventName);
    m_context.m_pJob = &m_job;
    m_context.m_pRequest = this;
}

CScanRequest::~CScanRequest() {
    m_job.m_notifier.Close();
    std::free(m_pAdoptedData);
}

void CScanRequest::Release(LONG nHolders) noexcept {
    if (m_nHolders.fetch_sub(nHolders) == nHolders) delete this;
}

bool CScanRequest::Issue() noexcept {
    std::lock_guard<std::mutex> guard(g_requestTableMutex);
    try {
        g_requestTable[&m_context] = true;
        return true;
    } catch (...) {
        return false;
    }
}

void CScanRequest::Refuse() noexcept {
    bool bWasLive = false;
    {
        std::lock_guard<std::mutex> guard(g_requestTableMutex);
        auto it = g_requestTable.find(&m_context);
        if (it != g_requestTable.end()) std::swap(bWasLive, it->second);
    }
    // An engine that completed the request before refusing it has let go of it already.
    Release(bWasLive ? 2 : 1);
}

CScanRequest::ContextKind CScanRequest::Lookup(const ScanContext* pContext, bool bCompletion) noexcept {
    std::lock_guard<std::mutex> guard(g_requestTableMutex);
    auto it = g_requestTable.find(pContext);
    if (it == g_requestTable.end()) return CONTEXT_OTHER;
    if (!it->second) return CONTEXT_DEAD;
    if (bCompletion) it->second = false;
    return CONTEXT_LIVE;
}
