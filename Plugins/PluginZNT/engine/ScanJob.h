// The scan job record and its parts: what a scan fills, and how a finished job is signalled.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "framework/String.h"
#include "sdk/engine/EngineApi.h"

enum ScanResultKind {
    SCAN_CLEAN = 0,
    SCAN_INFECTED = 1,
    SCAN_CLEANED = 2,
    SCAN_SUSPICIOUS = 3,
    SCAN_NOT_SCANNED = 4,
    SCAN_CORRUPTED = 5,
    SCAN_ACCESS_DENIED = 6,
    SCAN_CANCELLED = 7,
    SCAN_UNEXPECTED_FAILURE = 8,
    SCAN_SKIPPED = 9,
    SCAN_PASSWORD_PROTECTED = 10,
};

enum ScanItemKind { SCAN_ITEM_FOLDER = 1, SCAN_ITEM_FILE = 2, SCAN_ITEM_STREAM = 3 };

// The engine's result record: its layout is shared with the engine.
struct CScanResult {
    INT32 m_nKind = SCAN_UNEXPECTED_FAILURE;
    char m_szName[256] = {};
    INT32 m_nExtra = 0;

    // Back to the initial record: an unexpected failure without a name.
    void Reset() { *this = CScanResult(); }
    // Copies a threat name, cut to the field and always terminated.
    void SetName(const char* pszName);
};
static_assert(sizeof(CScanResult) == sizeof(EngineResultRecord) &&
                  offsetof(CScanResult, m_szName) == offsetof(EngineResultRecord, szName) &&
                  offsetof(CScanResult, m_nExtra) == offsetof(EngineResultRecord, nExtra),
              "CScanResult is the engine's result record");

struct CNamedValue {
    CNamedValue() = default;
    CNamedValue(const char* pszText, INT32 nValue) : m_strText(pszText ? pszText : ""), m_nValue(nValue) {}

    std::string m_strText;
    INT32 m_nValue = 0;
};

struct CIntPair {
    void Clear() { Set(0, 0); }
    void Set(INT32 nFirst, INT32 nSecond) {
        m_nFirst = nFirst;
        m_nSecond = nSecond;
    }

    INT32 m_nFirst = 0;
    INT32 m_nSecond = 0;
};

// How a finished job is signalled: a message posted to a window, or a manual-reset
// event. Copies share the event handle; only Close closes it.
class CScanNotifier {
public:
    CScanNotifier() = default;
    // An unnamed manual-reset event: a named one could be opened and signalled by another
    // process. The name is kept for the traces. m_hEvent stays null when creation fails.
    explicit CScanNotifier(const char* pszName);
    CScanNotifier(HWND hWnd, UINT uMessage) : m_uMessage(uMessage), m_hWnd(hWnd) {}

    void Close(int = 0);
    // True only when the event was signalled; false at once without an event.
    bool Wait(DWORD dwMilliseconds) const;

    CString m_strName;
    HANDLE m_hEvent = nullptr;
    DWORD m_hRequest = 0;  // the engine's request handle, written through a pointer
    UINT m_uMessage = 0;
    HWND m_hWnd = nullptr;
};

struct CScanJob {
    // Posts the job to the notifier's window, or sets its event; false when neither is
    // there or the signal fails.
    bool Deliver();

    BYTE m_bOwned = 1;
    CNamedValue m_object;
    CIntPair m_progress;
    CScanNotifier m_notifier;
    CScanResult m_result;
};

class CScanRequest;

// The context that travels through the engine to its callback.
struct ScanContext {
    CScanJob* m_pJob = nullptr;
    CScanResult* m_pResult = nullptr;  // null: the job's own m_result
    CScanRequest* m_pRequest = nullptr;  // an asynchronous request, let go by its completion
};

// An asynchronous request's own job and context. The engine writes into them and signals the
// job's event until it completes the request, which may be after the scan stopped waiting: the
// record lives on the heap until both holders, the scan and the engine's completion callback,
// have let it go. The last one closes the event.
class CScanRequest {
public:
    // The job's notifier gets a new event; HasEvent tells whether it could be created.
    explicit CScanRequest(const char* pszEventName);
    CScanRequest(const CScanRequest&) = delete;
    CScanRequest& operator=(const CScanRequest&) = delete;

    bool HasEvent() const { return m_job.m_notifier.m_hEvent != nullptr; }
    // nHolders is 2 when the engine refused the request and so will never complete it.
    void Release(LONG nHolders = 1) noexcept;

    // The table of requests: a request is live from Issue until its completion or its refusal.
    // Its context's address stays known after that, so that a late or repeated callback for it
    // is told apart from a scan's own context without reading the freed record.
    // False when the table has no room for it: the request must not be handed to the engine.
    bool Issue() noexcept;
    void Refuse() noexcept;
    enum ContextKind { CONTEXT_OTHER, CONTEXT_LIVE, CONTEXT_DEAD };
    // What the callback's context is; with bCompletion a live request stops being live.
    static ContextKind Lookup(const ScanContext* pContext, bool bCompletion) noexcept;
    // A memory scan's data (a malloc block), which the engine may still read once the scan
    // has stopped waiting: it goes with the record.
    void AdoptData(BYTE* pData) noexcept { m_pAdoptedData = pData; }

    CScanJob m_job;
    ScanContext m_context;
    std::string m_strPath;  // a file scan's path, as the engine reads it

private:
    ~CScanRequest();
    std::atomic<LONG> m_nHolders{2};
    BYTE* m_pAdoptedData = nullptr;
};
