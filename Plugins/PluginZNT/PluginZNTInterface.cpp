/*
 * Takes one host stream at a time through an interface object: SetSource decides whether the
 * stream is checked at all, AppendData gathers its pieces in one growing buffer, and
 * AppendAndVerify passes on to Verify. The flag m_bEnabled links these steps, since a stream that
 * SetSource turns away has its later pieces refused. A piece that cannot be stored marks the whole
 * stream as incomplete. Host memory is read and written through the guarded copy functions, and
 * the shared user list is read under the application lock.
 */
#include "Plugins/PluginZNT/PluginZNTInterface.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/StreamBufferCache.h"
#include "Plugins/PluginZNT/UrlDecode.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/GuardedMemory.h"
#include "common/Log.h"
#include "common/LogText.h"
#include "common/LockWrappers.h"

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) {
    // The sizes are compared first so that std::equal cannot run past the end of b. The casts
    // matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The stream's user is lower-cased while the host's names may not be: names match
// ignoring letter case, and any matching entry counts.
bool AnyEntry(const CUserMap& map, const std::string& user) {
    for (const auto& [name, entry] : map)
        if (EqualsNoCase(name, user)) return true;
    return false;
}

bool AnySelected(const CUserMap& map, const std::string& user) {
    // The search goes on past a match that is switched off: with "USER1" off and "User1" on, the
    // user "user1" counts as selected.
    for (const auto& [name, entry] : map)
        if (entry->m_nState && EqualsNoCase(name, user)) return true;
    return false;
}

bool HasMember(const CUserEntry& group, const std::string& user) {
    for (const auto& [name, entry] : group.m_members)
        if (EqualsNoCase(name, user)) return true;
    return false;
}

}  // namespace

void LogSessionPrintf(const ZanthorDataScanningInterface* pInterface, int nLevel, BOOL bTrace, const char* pszFormat,
                      ...) noexcept {
    static const std::string noUser;
    va_list args;
    va_start(args, pszFormat);
    LogVPrintf(pInterface ? pInterface->m_dwClientAddress : 0, pInterface ? &pInterface->m_strUser : &noUser, nLevel,
               bTrace, pszFormat, args);
    va_end(args);
}

ZanthorDataScanningInterface::ZanthorDataScanningInterface() {
    if (theApp.m_bLogDebug) LogSessionPrintf(nullptr, LOG_TRACE, TRUE, "ZanthorDataScanningInterface()");
    m_bEnabled = 1;
    // AppendData, GetData and SetSource test the engine state in this member, not in theApp.
    m_config = theApp.m_config;
}

ZanthorDataScanningInterface::~ZanthorDataScanningInterface() {
    FreeData();
    if (theApp.m_bLogDebug) LogLine(m_dwClientAddress, &m_strUser, LOG_TRACE, TRUE, "Obtaining lock in destructor");
    // The object must leave the registry before its memory goes, or the log target
    // would dangle: keep waiting for the lock rather than skip the removal.
    SetLockLocation(kLockInterfaceRemoval.pszFile, kLockInterfaceRemoval.nLine);
    while (!theApp.Lock()) ::Sleep(10);
    theApp.InterfaceRemove(this, true);
    if (theApp.m_bLogDebug) LogLine(m_dwClientAddress, &m_strUser, LOG_TRACE, TRUE, "Releasing lock in destructor");
    theApp.Unlock();
}

// Ends in the same destructor as PlugReleaseInterface, so the object also leaves the registry; the
// pointer is dead afterwards.
void ZanthorDataScanningInterface::Release() { delete this; }

void ZanthorDataScanningInterface::FreeData() {
    // The capacity goes with the buffer, not the length of the data, because it is the allocated
    // size. With the fields cleared, a second call has no buffer left to give twice.
    g_streamBuffers.Give(m_pData, m_cbCapacity);
    m_pData = nullptr;
    m_cbData = 0;
    m_cbCapacity = 0;
}

DWORD ZanthorDataScanningInterface::GetPluginInfo(PluginInfo* pBuffer) {
    // A null buffer asks for the size, which is then the return value in place of a result code.
    if (!pBuffer) return m_nLastResult = sizeof(PluginInfo);
    if (!GuardedCopy(pBuffer, &m_config.m_info, sizeof(PluginInfo))) return m_nLastResult = DSA_ERROR_EXCEPTION;
    return m_nLastResult = DSA_OK;
}

DWORD ZanthorDataScanningInterface::ClearResult(DWORD) {
    m_nLastResult = 0;
    return DSA_OK;
}

DWORD ZanthorDataScanningInterface::CheckStatus(int nKind) {
    // Kind 3 is answered without the lock or the engine. For other kinds a lock that cannot be had
    // reads as not ready.
    if (nKind == 3) return m_nLastResult = DSA_OK;
    SetLockLocation(kLockCheckStatus.pszFile, kLockCheckStatus.nLine);
    CLockGuard guard(&theApp);
    DWORD result = DSA_ERROR_NOT_READY;
    if (!guard.m_bLockFailed && m_config.m_nEngineState == ENGINE_READY) result = DSA_OK;
    return m_nLastResult = result;
}

DWORD ZanthorDataScanningInterface::AppendData(const BYTE* pData, DWORD cbLength) {
    if (m_config.m_nEngineState < ENGINE_READY || !m_bEnabled || !pData || cbLength == 0)
        return m_nLastResult = DSA_ERROR_PLUGIN_DISABLED;
    // Keeps the sum below from wrapping: with 0xFFFFFFF0 bytes held, 15 more still fit, while 16
    // would make the total 0. From here on a failure marks the stream as incomplete; the refusals
    // above do not.
    if (cbLength > 0xFFFFFFFFu - m_cbData) return m_nLastResult = DataLost(DSA_ERROR_OUT_OF_MEMORY);
    DWORD needed = m_cbData + cbLength;
    if (needed > m_cbCapacity && !GrowData(needed)) return m_nLastResult = DataLost(DSA_ERROR_OUT_OF_MEMORY);
    if (!GuardedCopy(m_pData + m_cbData, pData, cbLength)) return m_nLastResult = DataLost(DSA_ERROR_EXCEPTION);
    // Raised only after the copy has succeeded, so the length never covers bytes that did not
    // arrive.
    m_cbData = needed;
    return m_nLastResult = DSA_OK;
}

DWORD ZanthorDataScanningInterface::DataLost(DWORD dwResult) {
    if (!m_bDataLost)
        LogSessionPrintf(this, LOG_TRACE, FALSE, "[%p] Data of %s could not be taken [%x]: the stream is rejected",
                         static_cast<void*>(this), UrlDecoded(m_strSource).GetString(), unsigned(dwResult));
    m_bDataLost = true;
    return dwResult;
}

// With the capacity at 0 the next append gets a new buffer, and FreeData cannot hand the cache
// memory that the caller now owns.
BYTE* ZanthorDataScanningInterface::DetachData() {
    BYTE* data = m_pData;
    m_pData = nullptr;
    m_cbData = 0;
    m_cbCapacity = 0;
    return data;
}

bool ZanthorDataScanningInterface::GrowData(DWORD cbNeeded) {
    // Geometric growth: a stream delivered in many small pieces costs linear copying.
    DWORD capacity = StreamCapacity(m_cbCapacity, cbNeeded);
    // A finished stream's buffer is already mapped: the copy into it costs no page faults.
    DWORD cbWarm = 0;
    if (BYTE* warm = g_streamBuffers.Take(capacity, &cbWarm)) {
        if (m_cbData) std::memcpy(warm, m_pData, m_cbData);
        // The old buffer goes to the cache only after its bytes have been copied out.
        g_streamBuffers.Give(m_pData, m_cbCapacity);
        m_pData = warm;
        m_cbCapacity = cbWarm;
        return true;
    }
    BYTE* grown = static_cast<BYTE*>(std::realloc(m_pData, capacity));
    // A failed realloc leaves the old block valid, so m_pData is not replaced until one succeeds.
    // If, say, 8 MB cannot be had for a need of 5 MB, exactly 5 MB is tried; when that fails too,
    // the data so far is still held.
    if (!grown && capacity > cbNeeded) grown = static_cast<BYTE*>(std::realloc(m_pData, capacity = cbNeeded));
    if (!grown) return false;
    m_pData = grown;
    m_cbCapacity = capacity;
    return true;
}

DWORD ZanthorDataScanningInterface::GetData(BYTE* pBuffer, DWORD* pcbLength) {
    if (!m_bEnabled || m_config.m_nEngineState < ENGINE_READY) return DSA_ERROR_PLUGIN_DISABLED;
    if (!pcbLength) return DSA_ERROR_INVALID_POINTER;
    DWORD available = 0;
    // The caller's size is read before the true length overwrites it. With 100 bytes held and 40
    // offered, the caller finds 100 there, gets DSA_ERROR_BUFFER_TOO_SMALL and receives no data; a
    // null buffer makes it a plain size query.
    if (!GuardedRead(available, pcbLength) || !GuardedWrite(pcbLength, m_cbData)) return DSA_ERROR_EXCEPTION;
    if (!pBuffer) return DSA_OK;
    if (available < m_cbData) return DSA_ERROR_BUFFER_TOO_SMALL;
    if (!GuardedCopy(pBuffer, m_pData, m_cbData)) return DSA_ERROR_EXCEPTION;
    return DSA_OK;
}

DWORD ZanthorDataScanningInterface::AppendAndVerify(const BYTE* pData, DWORD cbLength) {
    DWORD result = AppendData(pData, cbLength);
    // A stream with data missing is rejected by Verify, never answered with the append's error.
    return result == DSA_OK || m_bDataLost ? Verify() : result;
}

bool ZanthorDataScanningInterface::SetLogSink(IHostLogSink* pSink) {
    // The sink is one global, not a member: a call on one interface replaces it for all, and null
    // removes it.
    g_pHostLogSink = pSink;
    return pSink != nullptr;
}

bool ZanthorDataScanningInterface::CanModifyData() {
    // Reads the application's current settings, not this object's m_config.
    return theApp.m_config.m_actions[ACT_MODE] == VIRAL_CUSTOM &&
           theApp.m_config.m_actions[ACT_CLEANED] == ACTION_PASS;
}

DWORD ZanthorDataScanningInterface::SetSource(const char* pszSource, const char* pszContentType,
                                              DWORD dwClientAddress, const char* pszUser) {
    if (!m_bEnabled || m_config.m_nEngineState < ENGINE_READY) {
        m_bEnabled = 0;
        return DSA_ERROR_PLUGIN_DISABLED;
    }
    // The host's texts are copied before anything changes: texts that cannot be read leave
    // the object as it was, but for the last stream's result, which no page may show again.
    std::string source, contentType, user;
    try {
        if (!GuardedCopyString(source, pszSource) || !GuardedCopyString(contentType, pszContentType) ||
            !GuardedCopyString(user, pszUser)) {
            ForgetLastScan();
            return m_nLastResult = DSA_ERROR_EXCEPTION;
        }
    } catch (...) {
        ForgetLastScan();
        return m_nLastResult = DSA_ERROR_EXCEPTION;
    }
    DWORD result = DSA_OK;
    bool bStored = false;  // the copies have moved into the object
    {
        CAppLockSection section(kLockSourceSetup, this);
        if (!section.Locked()) {
            // Without the lock nothing shared may be read: the stream cannot be checked,
            // and a stream that cannot be checked is rejected, never passed.
            ForgetLastScan();
            result = DSA_ERROR_REJECTED_ABORT;
        } else {
            try {
                m_strHtmlPage.Empty();
                m_strTextPage.Empty();
                for (char& c : user) c = char(std::tolower(static_cast<unsigned char>(c)));
                // Swapping cannot fail, so source, user, address and type change together once the
                // user is in lower case. The previous stream's texts end up in the locals.
                m_strSource.swap(source);
                m_strUser.swap(user);
                m_dwClientAddress = dwClientAddress;
                m_strContentType.swap(contentType);
                bStored = true;
                m_bDataLost = false;
                // Has to follow the swaps, since it publishes the address and user just stored.
                theApp.LabelChanged(this);
                // CheckUser takes the application lock again on this thread, so the lock must be
                // one that its owner can re-enter.
                UserCheck check = CheckUser();
                if (check == USER_CHECK_FAILED) {
                    ForgetLastScan();
                    result = DSA_ERROR_REJECTED_ABORT;
                } else if (check == USER_NOT_SELECTED) {
                    result = DSA_ERROR_PLUGIN_DISABLED;
                    m_bEnabled = 0;
                } else {
                    FreeData();
                    m_bEnabled = 1;
                    if (CheckOverrides() == DSA_ERROR_OVERRIDE) {
                        m_bEnabled = 0;
                        result = DSA_ERROR_OVERRIDE;
                        if (theApp.m_bLogRequestAllowed)
                            LogPrintf(m_dwClientAddress, &m_strUser, LOG_EVENT, FALSE, "%s has allowed %s for %s %s",
                                      kDisplayName, UrlDecoded(m_strSource).GetString(),
                                      LogSafeText(m_strUser).c_str(), "by an administrative override");
                    }
                }
            } catch (...) {
            }
        }
    }
    // An accepted source is remembered as DSA_RESULT_PASS, while the caller gets DSA_OK.
    m_nLastResult = result == DSA_OK ? DSA_RESULT_PASS : result;
    if (theApp.m_bLogDebug) {
        try {
            // After the swap the local holds the previous stream's source, hence the choice.
            // UrlDecode works in place, so it gets a copy.
            CString shown((bStored ? m_strSource : source).c_str());
            UrlDecode(&shown);
            LogPrintf(m_dwClientAddress, &m_strUser, LOG_TRACE, FALSE, "[%p] Source (%s) returns [%x]",
                      static_cast<void*>(this), shown.GetString(), unsigned(result));
        } catch (...) {
        }
    }
    return result;
}

void ZanthorDataScanningInterface::ForgetLastScan() {
    m_job.m_result.Reset();
    m_strHtmlPage.Empty();
    m_strTextPage.Empty();
}

// A failed lock reads as false here; code that must tell it from an unselected user calls
// CheckUser.
bool ZanthorDataScanningInterface::IsUserSelected() { return CheckUser() == USER_SELECTED; }

ZanthorDataScanningInterface::UserCheck ZanthorDataScanningInterface::CheckUser() {
    CAppLockSection section(kLockUserCheck, this);
    if (!section.Locked()) return USER_CHECK_FAILED;
    try {
        if (theApp.m_config.m_bApplyToAllUsers) return USER_SELECTED;
        // The user needs an entry of their own before groups are looked at: a member of a selected
        // group who is not listed is not selected, while one listed with state 0 is selected
        // through the group.
        if (!AnyEntry(g_userList.m_map, m_strUser)) return USER_NOT_SELECTED;
        if (AnySelected(g_userList.m_map, m_strUser)) return USER_SELECTED;
        for (const auto& [name, entry] : g_userList.m_map)
            if (entry->m_bGroup && entry->m_nState && HasMember(*entry, m_strUser)) return USER_SELECTED;
        return USER_NOT_SELECTED;
    } catch (...) {
        return USER_NOT_SELECTED;
    }
}
