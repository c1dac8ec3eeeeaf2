#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/ScanJob.h"
#include "common/LogText.h"
#include "sdk/engine/EngineApi.h"

namespace {

// The engine's object names are paths from outside: shown safe, they can add no field or line.
// Never throws: a password request must be answered whatever the trace costs.
std::string Text(const char* psz) noexcept {
    try {
        return LogSafeText(psz ? psz : "");
    } catch (...) {
        return std::string();
    }
}

CScanResult* TargetRecord(const ScanContext* pContext) {
    if (!pContext) return nullptr;
    if (pContext->m_pResult) return pContext->m_pResult;
    return pContext->m_pJob ? &pContext->m_pJob->m_result : nullptr;
}

}  // namespace

int __cdecl ScanCallback(DWORD dwType, DWORD dwCode, DWORD, const char* pszObject, const char* pszText, DWORD, DWORD,
                         ScanContext* pContext) {
    try {
        // Engine-wide events carry no scan context.
        if (dwType >= CALLBACK_FIRST_ENGINE_EVENT) {
            if (dwType == CALLBACK_BASES_CHANGED) theApp.Refresh();
            return 0;
        }
        // A request that was completed or refused already has no record any more: the engine
        // broke its contract, and the call is only traced.
        if (CScanRequest::Lookup(pContext, dwType == CALLBACK_COMPLETE) == CScanRequest::CONTEXT_DEAD) {
            theApp.LogTrace("Callback %u for a request that is no longer live was ignored", unsigned(dwType));
            return 0;
        }
        CScanResult* pResult = TargetRecord(pContext);
        if (!pResult) return 0;
        switch (dwType) {
            case CALLBACK_ERROR:
                theApp.LogTrace("An error occurred while scanning object '%s'. Error code:%d", Text(pszObject).c_str(),
                                int(dwCode));
                break;
            case CALLBACK_THREAT_NAME:
            case CALLBACK_THREAT_NAME_ALT:
                pResult->SetName(pszText);
                break;
            case CALLBACK_PASSWORD_REQUEST:
                theApp.LogTrace(
                    "The file '%s' was password protected and a request for the password was made. Rejecting.",
                    Text(pszObject).c_str());
                return 1;
            case CALLBACK_PASSWORD_PROTECTED:
                theApp.LogTrace("The file '%s' was password protected", Text(pszObject).c_str());
                return 1;
            case CALLBACK_COMPLETE:
                pResult->m_nKind = INT32(dwCode);
                if (pContext->m_pJob) pContext->m_pJob->Deliver();
                // The last touch of an asynchronous request's record: it may be freed here.
                if (pContext->m_pRequest) pContext->m_pRequest->Release();
                break;
            default:
                break;
        }
        return 0;
    } catch (...) {
        theApp.LogTrace("Exception thrown in scan callback.");
        return 0;
    }
}
