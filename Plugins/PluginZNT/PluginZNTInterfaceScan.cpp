#include <iterator>
#include <memory>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/ScanFlags.h"
#include "Plugins/PluginZNT/UrlDecode.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/EngineUse.h"
#include "common/Log.h"
#include "common/LogText.h"

namespace {

// What tells a memory scan from a file scan: names in the traces, the barrier's place and
// the engine entry that is called.
struct ScanRoute {
    const char* pszRoutine;    // "ScanMemory"
    const char* pszCall;       // "zntScanMemory"
    const char* pszEventBase;  // "ZntScanMemory"
    const LockPlace& barrier;  // of the asynchronous scan
    bool bFile;
    const char* pszPath;  // file scans only
};

int Tick() { return int(::GetTickCount()); }

// A file scan takes the medium heuristic level, whatever the setting.
DWORD ScanFlags(const CPluginConfig& config, bool bFile) {
    return EngineScanFlags({config.m_bScanPacked != 0, config.m_bScanArchives != 0, config.m_bScanEmailDatabase != 0,
                            config.m_bScanEmailPlain != 0, config.m_bScanHeuristic != 0,
                            bFile ? kScanFlagHeuristicMedium : DWORD(config.m_nHeuristicLevel)});
}

HRESULT CallEngine(const ZanthorDataScanningInterface& o, const ScanRoute& route, const char* pszPath, DWORD dwFlags,
                   ScanContext* pContext, DWORD* pRequest, CScanResult* pResult) {
    if (route.bFile) return ZntScanFile(pszPath, 4, dwFlags, 1, 0xFFFFFFFF, pContext, pRequest, pResult);
    return ZntScanMemory(o.m_pData, o.m_cbData, 4, dwFlags, 1, 0xFFFFFFFF, pContext, pRequest, pResult);
}

// Lets go of the scan's hold on a request, however the scan ends.
struct CRequestRelease {
    void operator()(CScanRequest* p) const { p->Release(); }
};
using CRequestHold = std::unique_ptr<CScanRequest, CRequestRelease>;

// The engine reports through the callback, which fills the request's record and sets its event.
DWORD ScanAsynchronous(ZanthorDataScanningInterface& o, const ScanRoute& route, CScanJob* pJob, DWORD dwFlags) {
    bool bDebug = theApp.m_bLogDebug;
    CScanNotifier& notifier = pJob->m_notifier;
    CRequestHold request;
    try {
        notifier.m_strName = ZanthorDataScanningInterface::MakeThreadEventName(route.pszEventBase);
        request.reset(new CScanRequest(notifier.m_strName));
    } catch (...) {
    }
    // Without an event the completion could never be awaited: the engine is not asked.
    if (!request || !request->HasEvent()) {
        if (request) request.release()->Release(2);
        if (bDebug)
            LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s not started: no event [%s]", Tick(), route.pszCall,
                             notifier.m_strName.GetString());
        return DSA_ERROR_REJECTED_ABORT;
    }
    if (bDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s started", Tick(), route.pszCall);
    CScanNotifier& pending = request->m_job.m_notifier;
    if (route.bFile) request->m_strPath = route.pszPath;
    if (!request->Issue()) {
        request.release()->Release(2);
        return DSA_ERROR_REJECTED_ABORT;
    }
    HRESULT hr = CallEngine(o, route, request->m_strPath.c_str(), dwFlags, &request->m_context, &pending.m_hRequest,
                            nullptr);
    notifier.m_hRequest = pending.m_hRequest;
    if (bDebug)
        LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s returned %x entering wait on event [%s]", Tick(), route.pszCall,
                         unsigned(hr), notifier.m_strName.GetString());
    // A refused request is never completed: the engine's hold ends here as well.
    if (hr < 0) {
        request.release()->Refuse();
        return DSA_ERROR_REJECTED_ABORT;
    }
    if (pending.Wait(INFINITE)) {
        if (bDebug)
            LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s wait on event [%s] returned ok", Tick(), route.pszCall,
                             notifier.m_strName.GetString());
        pJob->m_result = request->m_job.m_result;
        return o.MapResult(&pJob->m_result);
    }
    if (bDebug)
        LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s wait on event [%s] returned with failure", Tick(), route.pszCall,
                         notifier.m_strName.GetString());
    // The request is cancelled rather than awaited without end; whenever the engine completes
    // it, its callbacks land in the request's own record, which the completion then frees
    // together with the stream's data that the engine may be reading till then.
    ZntCancel(pending.m_hRequest);
    if (!route.bFile) request->AdoptData(o.DetachData());
    return DSA_ERROR_REJECTED_ABORT;
}

// The engine fills the job's record before it returns.
DWORD ScanSynchronous(ZanthorDataScanningInterface& o, const ScanRoute& route, CScanJob* pJob, DWORD dwFlags) {
    bool bDebug = theApp.m_bLogDebug;
    if (bDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s started", Tick(), route.pszCall);
    ScanContext context;
    context.m_pJob = pJob;
    HRESULT hr = CallEngine(o, route, route.pszPath, dwFlags, &context, nullptr, &pJob->m_result);
    if (bDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s returned %x", Tick(), route.pszCall, unsigned(hr));
    if (hr >= 0) return o.MapResult(&pJob->m_result);
    if (bDebug)
        LogSessionPrintf(&o, LOG_TRACE, TRUE, "(%d) %s returned with failure [%x]", Tick(), route.pszCall,
                         unsigned(hr));
    return DSA_ERROR_REJECTED_ABORT;
}

DWORD RunScan(ZanthorDataScanningInterface& o, const ScanRoute& route, CScanJob* pJob) {
    DWORD result = DSA_ERROR_REJECTED_ABORT;
    // Whatever the scan leaves unset must read as a failure, not as the last verdict.
    pJob->m_result.Reset();
    // An engine that is being stopped takes no new scan.
    CEngineUse use;
    if (!use.Entered()) return DSA_ERROR_PLUGIN_DISABLED;
    bool bAsynchronous = !o.m_config.m_bScanSynchronous;
    try {
        if (bAsynchronous) {
            // A barrier: the scan waits until no other thread holds the lock, and runs without
            // it; when the wait runs out, the scan goes on all the same.
            CAppLockSection barrier(route.barrier, &o);
        } else if (theApp.m_bLogDebug) {
            LogSessionPrintf(&o, LOG_TRACE, TRUE, "Using synchronous scanning in %s", route.pszRoutine);
        }
        if (route.bFile)
            pJob->m_object = CNamedValue(route.pszPath, SCAN_ITEM_FILE);
        else
            pJob->m_object = CNamedValue(o.m_strSource.c_str(), SCAN_ITEM_STREAM);
        DWORD flags = ScanFlags(o.m_config, route.bFile);
        if (bAsynchronous) {
            try {
                result = ScanAsynchronous(o, route, pJob, flags);
            } catch (...) {
            }
            pJob->m_notifier.Close();
        } else {
            result = ScanSynchronous(o, route, pJob, flags);
        }
    } catch (...) {
    }
    return result;
}

// One row per result kind: its action index and the verdict of each column.
struct ResultRow {
    int nActionIndex;
    DWORD dwQuarantine;
    DWORD dwDiscard;
    DWORD dwPass;
    DWORD dwOther;
    const char* pszBlockedLine;  // null: no line when rejected
};

constexpr DWORD PASS = DSA_RESULT_PASS;
constexpr DWORD ABORT = DSA_ERROR_REJECTED_ABORT;
constexpr DWORD QUARANTINE = DSA_RESULT_REJECT_QUARANTINE;
constexpr DWORD MODIFIED = DSA_RESULT_PASS_MODIFIED;

const ResultRow kResultRows[] = {
    {ACT_CLEAN, PASS, PASS, PASS, PASS, nullptr},
    {ACT_INFECTED, QUARANTINE, ABORT, PASS, ABORT, "%s has %s %s for %s because it is infected with %s"},
    {ACT_CLEANED, QUARANTINE, ABORT, MODIFIED, MODIFIED, nullptr},
    {ACT_SUSPICIOUS, QUARANTINE, ABORT, PASS, PASS, "%s has %s %s for %s because it is possibly contains %s"},
    {ACT_NOT_SCANNED, QUARANTINE, ABORT, PASS, ABORT, "%s has %s %s for %s because it could not be scanned"},
    {ACT_CORRUPTED, QUARANTINE, ABORT, PASS, ABORT, "%s has %s %s for %s because it is corrupted"},
    {ACT_ACCESS_DENIED, QUARANTINE, ABORT, PASS, ABORT, "%s has %s %s for %s because access to it was denied"},
    {ACT_CANCELLED, QUARANTINE, ABORT, PASS, ABORT, "%s has %s %s for %s because it was cancelled by the user"},
    {ACT_UNEXPECTED_FAILURE, QUARANTINE, ABORT, PASS, ABORT,
     "%s has %s %s for %s because an unexpected error occured"},
    {ACT_SKIPPED, QUARANTINE, ABORT, PASS, ABORT,
     "%s has %s %s for %s because it was skipped (possible timeout)"},
    {ACT_PASSWORD_PROTECTED, QUARANTINE, ABORT, PASS, ABORT,
     "%s has %s %s for %s because it was password protected"},
};
const ResultRow kUnknownRow = {ACT_UNKNOWN, QUARANTINE, ABORT, PASS, ABORT, nullptr};

const ResultRow& RowOf(INT32 nKind) {
    return nKind >= 0 && size_t(nKind) < std::size(kResultRows) ? kResultRows[nKind] : kUnknownRow;
}

// The settings are read live, each value once and whole.
DWORD Verdict(const ResultRow& row) {
    int mode = theApp.m_config.m_actions[ACT_MODE];
    if (mode == VIRAL_QUARANTINE) return row.dwQuarantine;
    if (mode != VIRAL_CUSTOM) return row.dwDiscard;
    switch (theApp.m_config.m_actions[row.nActionIndex]) {
        case ACTION_QUARANTINE:
            return row.dwQuarantine;
        case ACTION_DISCARD:
            return row.dwDiscard;
        case ACTION_PASS:
            return row.dwPass;
        default:
            return row.dwOther;
    }
}

}  // namespace

DWORD ZanthorDataScanningInterface::MapResult(const CScanResult* pResult) {
    CScanResult& own = m_job.m_result;
    if (pResult != &own) {
        own.m_nKind = pResult->m_nKind;
        own.m_nExtra = pResult->m_nExtra;
        own.SetName(pResult->m_szName);
    }
    // An engine that filled the record itself may have left the name unterminated.
    own.m_szName[sizeof own.m_szName - 1] = 0;

    const ResultRow& row = RowOf(own.m_nKind);
    DWORD verdict = Verdict(row);
    CString source = UrlDecoded(m_strSource);
    const std::string user = LogSafeText(m_strUser);
    bool bRejected = (verdict & DSA_FLAG_HANDLED) && (verdict & DSA_FLAG_REJECT);
    if (bRejected) {
        const char* verb = verdict & DSA_FLAG_QUARANTINE ? "quarantined" : "blocked";
        if (theApp.m_bLogRequestBlocked && row.pszBlockedLine)
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_EVENT, FALSE, row.pszBlockedLine, kDisplayName, verb,
                      source.GetString(), user.c_str(), own.m_szName);
    } else if (theApp.m_bLogRequestAllowed) {
        if (own.m_nKind == SCAN_CLEAN)
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_EVENT, FALSE, "%s has allowed %s for %s because it is clean",
                      kDisplayName, source.GetString(), user.c_str());
        else if (own.m_nKind == SCAN_CLEANED)
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_EVENT, FALSE,
                      "%s has allowed %s for %s because it has been cleaned of %s", kDisplayName, source.GetString(),
                      user.c_str(), own.m_szName);
    }
    return verdict;
}

CString ZanthorDataScanningInterface::MakeThreadEventName(const char* pszBase) {
    CString name;
    name.Format("%s%x", pszBase, unsigned(::GetCurrentThreadId()));
    return name;
}

DWORD ZanthorDataScanningInterface::Verify() {
    DWORD result = DSA_ERROR_REJECTED_ABORT;
    try {
        if (m_bEnabled && m_config.m_nEngineState >= ENGINE_READY) {
            if (m_bDataLost) {
                // Part of the stream was never taken: what was collected cannot stand for it.
                ForgetLastScan();
            } else {
                switch (CheckUser()) {
                    case USER_SELECTED:
                        result = ScanMemory(&m_job);
                        break;
                    case USER_NOT_SELECTED:
                        result = DSA_RESULT_PASS;
                        break;
                    case USER_CHECK_FAILED:
                        ForgetLastScan();
                        break;
                }
            }
        } else {
            if (theApp.m_bLogDebug)
                LogLine(m_dwClientAddress, &m_strUser, LOG_TRACE, TRUE, "[o] Verify returning DSA_ERROR_PLUGIN_DISABLED");
            result = DSA_ERROR_PLUGIN_DISABLED;
        }
        if (theApp.m_bLogDebug)
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_TRACE, FALSE, "[%p] Verify (%s) returns [%x]",
                      static_cast<void*>(this), UrlDecoded(m_strSource).GetString(), unsigned(result));
    } catch (...) {
    }
    return m_nLastResult = result;
}

DWORD ZanthorDataScanningInterface::ScanMemory(CScanJob* pJob) {
    const ScanRoute route = {"ScanMemory", "zntScanMemory", "ZntScanMemory", kLockScanMemoryBarrier, false, nullptr};
    return RunScan(*this, route, pJob);
}

DWORD ZanthorDataScanningInterface::ScanFile(const char* pszPath, CScanJob* pJob) {
    const ScanRoute route = {"ScanFile", "zntScanFile", "ZntScanFile", kLockScanFileBarrier, true, pszPath};
    return RunScan(*this, route, pJob);
}
