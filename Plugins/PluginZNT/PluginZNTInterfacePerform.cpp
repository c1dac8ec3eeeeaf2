/*
 * Answers the host's numbered requests through one entry point, Perform, which picks a method and
 * returns a result code. Verification requests go on to the session's scans, and an update request
 * to RunBasesUpdate. The queries write their answer into the host's buffer through small helpers
 * that turn a null or faulting pointer into an error code. Apart from the refusal of a disabled
 * session, each outcome is also kept in m_nLastResult.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/UpdateRun.h"
#include "common/GuardedMemory.h"
#include "common/LockWrappers.h"
#include "common/Log.h"
#include "common/LogText.h"
#include "sdk/host/PerformJobs.h"

namespace {

// The host's parameters are read and written in guarded steps: memory that faults gives the
// result of an exception, and the process goes on.
DWORD ScanFileJob(ZanthorDataScanningInterface& o, const char* pszPath) {
    if (!pszPath) return DSA_ERROR_INVALID_POINTER;
    std::string path;
    if (!GuardedCopyString(path, pszPath)) return DSA_ERROR_EXCEPTION;
    // The scan fills this local job; once there is a verdict, MapResult copies its kind and name
    // into the session's m_job, so they outlive this call.
    CScanJob job;
    DWORD result = o.ScanFile(path.c_str(), &job);
    if (theApp.m_bLogDebug)
        LogPrintf(o.m_dwClientAddress, &o.m_strUser, LOG_TRACE, FALSE, "[%p] File Verify (%s) returns [%x]",
                  static_cast<void*>(&o), LogSafeText(path).c_str(), unsigned(result));
    return result;
}

// Takes no length, so it relies on room for a whole int; UserFilter tests that before it calls.
DWORD StoreInt(void* pParameter, int nValue) {
    if (!pParameter) return DSA_ERROR_INVALID_POINTER;
    return GuardedCopy(pParameter, &nValue, sizeof nValue) ? DSA_OK : DSA_ERROR_EXCEPTION;
}

// The status text may be replaced by a configuration setup on another thread: it is copied
// under the application lock, and without the lock the caller gets an empty text.
DWORD CopyStatus(char* pszBuffer, int nLength) {
    if (!pszBuffer) return DSA_ERROR_INVALID_POINTER;
    // Besides having nothing to fill, a length of 0 or less would make the size_t subtraction
    // below wrap to a huge count.
    if (nLength <= 0) return DSA_OK;
    std::string status;
    bool bLocked;
    {
        SetLockLocation(kLockStatusText.pszFile, kLockStatusText.nLine);
        CLockGuard guard(&theApp);
        bLocked = !guard.m_bLockFailed;
        if (bLocked) status = theApp.m_strStatus;
    }
    // One byte is held back for the terminator: a 25-character status in a buffer of 10 gives 9
    // characters and one zero.
    size_t cch = std::min(status.size(), size_t(nLength) - 1);
    if (!GuardedCopy(pszBuffer, status.data(), cch)) return DSA_ERROR_EXCEPTION;
    static const char kZeros[256] = {};
    // The whole rest of the buffer is cleared, not just one terminator. With a 20-character status
    // and a length of 600 the steps write 256, 256 and 68 zeros.
    for (size_t at = cch; at < size_t(nLength); at += sizeof kZeros)
        if (!GuardedCopy(pszBuffer + at, kZeros, std::min(sizeof kZeros, size_t(nLength) - at)))
            return DSA_ERROR_EXCEPTION;
    return bLocked ? DSA_OK : DSA_ERROR_NOT_READY;
}

DWORD UserFilter(void* pParameter, int nLength) {
    if (!pParameter || nLength != int(sizeof(int))) return DSA_ERROR_INVALID_POINTER;
    // The answer is the setting inverted: 0 when it applies to all users, 1 when users are
    // filtered.
    return StoreInt(pParameter, theApp.m_config.m_bApplyToAllUsers ? 0 : 1);
}

}  // namespace

DWORD ZanthorDataScanningInterface::Perform(int nMethod, void* pParameter, int nLength) {
    if (!m_bEnabled) {
        if (theApp.m_bLogDebug)
            LogSessionPrintf(this, LOG_TRACE, TRUE, "[o] Perform returning DSA_ERROR_PLUGIN_DISABLED");
        return DSA_ERROR_PLUGIN_DISABLED;
    }
    // Stands if anything below throws before a method has given its result, since the catch at the
    // end is empty.
    DWORD result = DSA_ERROR_EXCEPTION;
    try {
        if (theApp.m_bLogDebug)
            LogSessionPrintf(this, LOG_TRACE, TRUE, "Perform() Method:%d, Param:%d Length:%d", nMethod,
                             int(reinterpret_cast<INT_PTR>(pParameter)), nLength);
        const VerifyRequest* pRequest = static_cast<const VerifyRequest*>(pParameter);
        if (nMethod == DSA_PERFORM_VERIFY && pRequest) {
            VerifyRequest request;
            if (!GuardedCopy(&request, pRequest, sizeof request)) return m_nLastResult = DSA_ERROR_EXCEPTION;
            // An unlisted sub-method drops through to the second switch, where the non-null
            // request gives DSA_ERROR_NOT_IMPLEMENTED. The listed ones return here and skip the
            // closing trace.
            switch (request.nSubMethod) {
                case VERIFY_COLLECTED:
                    return m_nLastResult = Verify();
                case VERIFY_FILE:
                    return m_nLastResult = ScanFileJob(*this, request.pszPath);
                case VERIFY_RESERVED:
                    return m_nLastResult = DSA_ERROR_NOT_IMPLEMENTED;
            }
        }
        switch (nMethod) {
            case DSA_PERFORM_VERIFY:
                result = pRequest ? DSA_ERROR_NOT_IMPLEMENTED : DSA_ERROR_INVALID_POINTER;
                break;
            case PERFORM_QUERY_ONE:
                result = StoreInt(pParameter, 1);
                break;
            case PERFORM_QUERY_ZERO:
                result = StoreInt(pParameter, 0);
                break;
            case DSA_PERFORM_UPDATE:
                result = RunBasesUpdate(*this);
                break;
            case PERFORM_NOTHING:
                result = DSA_OK;
                break;
            case DSA_PERFORM_GET_STATUS:
                result = CopyStatus(static_cast<char*>(pParameter), nLength);
                break;
            case DSA_PERFORM_GET_USER_FILTER:
                result = UserFilter(pParameter, nLength);
                break;
            default:
                result = DSA_ERROR_NOT_IMPLEMENTED;
                break;
        }
        if (theApp.m_bLogDebug)
            LogSessionPrintf(this, LOG_TRACE, TRUE, "[-] ZanthorDataScanningInterface::Perform() Returns [%ld]",
                             long(result));
    } catch (...) {
    }
    return m_nLastResult = result;
}
