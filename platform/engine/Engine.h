// The engine: its life from initialisation to deinitialisation, its bases, and its requests.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/Bases.h"
#include "platform/engine/BasesWatcher.h"
#include "sdk/engine/EngineApi.h"
#include "platform/engine/Scanner.h"
#include "platform/engine/WorkerPool.h"

// Three ways to run a scan, chosen by the pointers the caller gives:
// - no request handle: on the caller's thread, the result record (if any) filled on return;
// - a request handle and no result record: queued to the workers, the call returns at once
//   and the callback alone reports the end;
// - both: on the caller's thread as the first, but under a handle that another thread may
//   cancel. The caller reads the record on return, so the call must not return earlier.
// Every scan ends with the callback's completion call; the result record, when given, is
// filled before it.
class CEngine {
public:
    CEngine() = default;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // S_OK, or ZNT_E_NO_VALID_BASES when the folder holds no valid bases; the engine runs in
    // both cases. Again on a running engine: loads the folder anew and takes the callback.
    HRESULT Initialise(const char* pszFolder, EngineCallback callback);
    // Refuses new scans, waits for every request in flight, then drops the bases.
    HRESULT Deinitialise();
    HRESULT GetBasesInfo(EngineBasesRecord* pRecord);
    HRESULT ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, void* pContext, DWORD* phRequest,
                       EngineResultRecord* pResult);
    HRESULT ScanFile(const char* pszPath, DWORD dwFlags, void* pContext, DWORD* phRequest, EngineResultRecord* pResult);
    // S_OK when the request was still pending: it then completes as cancelled.
    HRESULT Cancel(DWORD hRequest);

private:
    struct CRequest {
        bool bFile = false;
        std::string strPath;
        const BYTE* pData = nullptr;
        DWORD cbData = 0;
        DWORD dwFlags = 0;
        void* pContext = nullptr;
        EngineResultRecord* pResult = nullptr;
        EngineCallback callback = nullptr;
        DWORD hRequest = 0;
        std::atomic<bool> bCancel{false};
    };

    HRESULT Submit(const std::shared_ptr<CRequest>& request, DWORD* phRequest);
    void Run(CRequest& request);
    void Complete(CRequest& request, CScanOutcome outcome);
    void Release(CRequest& request);
    void StopAll();
    DWORD NewHandle();
    void CheckForNewerBases();

    std::mutex m_lifeMutex;  // orders initialisation and deinitialisation
    CWorkerPool m_pool;
    CBasesWatcher m_watcher;

    std::mutex m_mutex;      // guards the members below; never held during a callback
    std::condition_variable m_idle;
    bool m_bReady = false;
    EngineCallback m_callback = nullptr;
    std::string m_strFolder;
    std::string m_strStamp;
    std::shared_ptr<const CBases> m_bases;
    size_t m_nActive = 0;
    DWORD m_hNext = 1;
    std::map<DWORD, std::shared_ptr<CRequest>> m_pending;
};

// The library's one engine.
CEngine& TheEngine();
