/*
 * Runs scan requests against the current bases and swaps those bases while scans go on. ScanMemory
 * and ScanFile build a request; Submit counts it in and runs it on this thread or the pool; Run
 * scans, Complete reports and Release counts it out. Each scan holds its own reference to the
 * bases, so a reload from the watcher's thread frees nothing a scan still reads. Stopping rests on
 * the count of active requests reaching zero before the threads end.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "platform/engine/BasesFolder.h"

namespace {

// Set while this thread runs the caller's callback: initialising or deinitialising from
// there would wait for the very request, or the very watcher, that called it. A system slot,
// freed with the library: thread_local's emulation keeps two of the thread library's
// semaphores for good at every load.
class CCallbackMark {
public:
    CCallbackMark() : m_dwSlot(::TlsAlloc()) {}
    ~CCallbackMark() {
        if (m_dwSlot != TLS_OUT_OF_INDEXES) ::TlsFree(m_dwSlot);
    }
    CCallbackMark(const CCallbackMark&) = delete;
    CCallbackMark& operator=(const CCallbackMark&) = delete;

    bool IsSet() const { return ::TlsGetValue(m_dwSlot) != nullptr; }
    // The mark before; without a slot (the process ran out of them) nothing is ever marked.
    bool Exchange(bool bSet) {
        bool bOuter = IsSet();
        ::TlsSetValue(m_dwSlot, bSet ? this : nullptr);
        return bOuter;
    }

private:
    DWORD m_dwSlot;
};
CCallbackMark g_inCallback;

void Notify(EngineCallback callback, DWORD dwType, DWORD dwCode, const char* pszObject, const char* pszText,
            void* pContext) {
    // Restored rather than cleared afterwards: a callback may itself start a scan on its own
    // thread, and that scan's callbacks must not remove the outer mark.
    bool bOuter = g_inCallback.Exchange(true);
    try {
        callback(dwType, dwCode, 0, pszObject, pszText, 0, 0, pContext);
    } catch (...) {
    }
    g_inCallback.Exchange(bOuter);
}

// The record is zeroed first and the copy stops one byte short of the field, so the name is always
// terminated and a longer one is cut.
void FillResult(EngineResultRecord& record, const CScanOutcome& outcome) {
    std::memset(&record, 0, sizeof(record));
    record.nKind = outcome.nKind;
    outcome.strName.copy(record.szName, sizeof(record.szName) - 1);
}

// One worker a processor: a scan keeps its processor busy from start to end.
size_t WorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

CEngine& TheEngine() {
    static CEngine engine;
    return engine;
}

// Loads the folder before touching the running state, then swaps it in under the lock. Any
// exception, even on an engine that was already running, leaves the engine stopped.
HRESULT CEngine::Initialise(const char* pszFolder, EngineCallback callback) {
    if (!pszFolder || !*pszFolder || !callback) return E_INVALIDARG;
    if (g_inCallback.IsSet()) return E_UNEXPECTED;
    std::lock_guard<std::mutex> life(m_lifeMutex);
    try {
        std::string strFolder = pszFolder;
        // Taken before the load: a file that changes in between gives a different stamp at the
        // watcher's next check and is loaded then. Taken afterwards, it would hide that change.
        std::string strStamp = BasesFolderStamp(strFolder);
        std::shared_ptr<const CBases> bases = LoadBasesFolder(strFolder);
        // The watcher's thread reads the folder and function that Start replaces, so it has to end
        // first. m_mutex must not be held here, since a wake-up in progress takes it.
        m_watcher.Stop();
        if (!m_pool.IsRunning()) m_pool.Start(WorkerCount());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_callback = callback;
            m_strFolder = strFolder;
            m_strStamp = strStamp;
            m_bases = bases;
            m_bReady = true;
        }
        m_watcher.Start(strFolder, [this] { CheckForNewerBases(); });
        return bases->Records() != 0 ? S_OK : ZNT_E_NO_VALID_BASES;
    } catch (...) {
        // A half-started engine would keep threads in a library its caller is about to unload.
        StopAll();
        throw;
    }
}

HRESULT CEngine::Deinitialise() {
    if (g_inCallback.IsSet()) return E_UNEXPECTED;
    std::lock_guard<std::mutex> life(m_lifeMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bReady) return E_UNEXPECTED;
    }
    StopAll();
    return S_OK;
}

// Clearing m_bReady first makes Submit refuse, so m_nActive can only fall while this waits; the
// wait releases m_mutex, which Release needs. Callers hold m_lifeMutex.
void CEngine::StopAll() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bReady = false;
        m_idle.wait(lock, [this] { return m_nActive == 0; });
    }
    m_watcher.Stop();
    if (m_pool.IsRunning()) m_pool.Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = nullptr;
    m_bases.reset();
    m_strFolder.clear();
    m_strStamp.clear();
}

HRESULT CEngine::GetBasesInfo(EngineBasesRecord* pRecord) {
    if (!pRecord) return E_POINTER;
    // Cleared before the state is checked, so a refused call leaves zeros in the record.
    std::memset(pRecord, 0, sizeof(*pRecord));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bReady) return E_UNEXPECTED;
    if (m_bases->Records() == 0) return ZNT_E_NO_VALID_BASES;
    pRecord->nRecords = m_bases->Records();
    pRecord->nYear = m_bases->Year();
    pRecord->nMonth = m_bases->Month();
    pRecord->nDay = m_bases->Day();
    pRecord->nVersion = m_bases->Version();
    return S_OK;
}

HRESULT CEngine::ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, void* pContext, DWORD* phRequest,
                            EngineResultRecord* pResult) {
    if (!pData && cbData != 0) return E_INVALIDARG;
    auto request = std::make_shared<CRequest>();
    // Only the pointer is kept: for a queued request the caller's data must stay valid until the
    // completion call. A file's path, in contrast, is copied.
    request->pData = pData;
    request->cbData = cbData;
    request->dwFlags = dwFlags;
    request->pContext = pContext;
    request->pResult = pResult;
    return Submit(request, phRequest);
}

HRESULT CEngine::ScanFile(const char* pszPath, DWORD dwFlags, void* pContext, DWORD* phRequest,
                          EngineResultRecord* pResult) {
    if (!pszPath) return E_INVALIDARG;
    auto request = std::make_shared<CRequest>();
    request->bFile = true;
    request->strPath = pszPath;
    request->dwFlags = dwFlags;
    request->pContext = pContext;
    request->pResult = pResult;
    return Submit(request, phRequest);
}

// Only sets a flag. Complete removes the request from m_pending under the same lock, so a request
// found here has not had its outcome settled yet.
HRESULT CEngine::Cancel(DWORD hRequest) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pending.find(hRequest);
    if (it == m_pending.end()) return E_INVALIDARG;
    it->second->bCancel = true;
    return S_OK;
}

HRESULT CEngine::Submit(const std::shared_ptr<CRequest>& request, DWORD* phRequest) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bReady) return E_UNEXPECTED;
        // Each request keeps the callback it started with, even if the engine is initialised again
        // meanwhile.
        request->callback = m_callback;
        if (phRequest) {
            DWORD hRequest = NewHandle();
            m_pending[hRequest] = request;
            request->hRequest = hRequest;
            *phRequest = hRequest;
        }
        // Counted under the same lock as the m_bReady check, so StopAll either sees this request
        // or has already made it fail.
        ++m_nActive;
    }
    if (phRequest && !request->pResult) {
        try {
            m_pool.Post([this, request] { Run(*request); });
        } catch (...) {
            // No completion call follows a failed Post; without this the count would never reach
            // zero and StopAll would wait forever.
            Release(*request);
            throw;
        }
        return S_OK;
    }
    Run(*request);
    return S_OK;
}

void CEngine::Run(CRequest& request) {
    std::shared_ptr<const CBases> bases;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bases = m_bases;
    }
    CScanOutcome outcome;
    try {
        outcome = request.bFile ? ScanFileWith(*bases, request.strPath.c_str(), request.dwFlags, request.bCancel)
                                : ScanMemoryWith(*bases, request.pData, request.cbData, request.dwFlags, request.bCancel);
    } catch (...) {
        // Any exception becomes a failure outcome, so that the request still reaches Complete and
        // is counted out.
        outcome = CScanOutcome{kKindFailure, std::string(), ERROR_NOT_ENOUGH_MEMORY};
    }
    Complete(request, std::move(outcome));
}

void CEngine::Complete(CRequest& request, CScanOutcome outcome) {
    {
        // Decided under the lock, so that a successful cancel always ends as cancelled.
        std::lock_guard<std::mutex> lock(m_mutex);
        // From here on Cancel no longer finds the request. A cancel that came earlier replaces the
        // outcome, even a detection.
        m_pending.erase(request.hRequest);
        if (request.bCancel) outcome = CScanOutcome{kKindCancelled, std::string(), 0};
    }
    const char* pszObject = request.bFile ? request.strPath.c_str() : "";
    if (request.pResult) FillResult(*request.pResult, outcome);
    if (outcome.dwError != 0) Notify(request.callback, CALLBACK_ERROR, outcome.dwError, pszObject, "", request.pContext);
    if (!outcome.strName.empty())
        Notify(request.callback, CALLBACK_THREAT_NAME_ALT, static_cast<DWORD>(outcome.nKind), pszObject,
               outcome.strName.c_str(), request.pContext);
    Notify(request.callback, CALLBACK_COMPLETE, static_cast<DWORD>(outcome.nKind), pszObject, "", request.pContext);
    // Comes after the last callback, so deinitialisation cannot return while one is still running.
    Release(request);
}

void CEngine::Release(CRequest& request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Needed when Post failed, as Complete never ran then.
        m_pending.erase(request.hRequest);
        --m_nActive;
    }
    m_idle.notify_all();
}

// Call with m_mutex held. After 4294967295 the counter wraps to 0, which is skipped because it
// marks a request without a handle; then 1 is tried, and passed over if still pending.
DWORD CEngine::NewHandle() {
    DWORD hRequest;
    do hRequest = m_hNext++;
    while (hRequest == 0 || m_pending.count(hRequest) != 0);
    return hRequest;
}

void CEngine::CheckForNewerBases() {
    std::string strFolder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bReady) return;
        strFolder = m_strFolder;
    }
    std::string strStamp = BasesFolderStamp(strFolder);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (strStamp == m_strStamp) return;
        // Stored whatever the load brings, so that a changed folder without newer bases is not
        // loaded again at every interval.
        m_strStamp = strStamp;
    }
    std::shared_ptr<const CBases> bases = LoadBasesFolder(strFolder);
    EngineCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again because StopAll may have begun during the load. With version 5 running, a
        // folder at 5 or 4 changes nothing and 6 replaces it.
        if (!m_bReady || bases->Version() <= m_bases->Version()) return;
        m_bases = bases;
        callback = m_callback;
    }
    Notify(callback, CALLBACK_BASES_CHANGED, 0, nullptr, nullptr, nullptr);
}
