#include <utility>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/BuiltInResponses.h"
#include "common/GuardedMemory.h"

namespace {

constexpr int kHtmlPage = 1;
constexpr int kTextPage = 2;

// The stream's details as the page shows them, from its last scan result.
CResponseSubst PageDetails(const ZanthorDataScanningInterface& stream) {
    const CScanResult& result = stream.m_job.m_result;
    int row = FindResponseRow(result.m_nKind);
    CResponseSubst s;
    s.m_strPluginName = kDisplayName;
    s.m_strDataSource = stream.m_strSource;
    s.m_strUserName = stream.m_strUser;
    if (row < kBuiltInResponseCount) s.m_strReason = LoadResponseText(g_builtInResponses[row].reasonId);
    s.m_strPercentage = "100%";
    s.m_strCategory = result.m_szName;
    return s;
}

}  // namespace

DWORD ZanthorDataScanningInterface::GetResponse(int nType, char* pBuffer, DWORD* pcbLength) {
    try {
        CString empty;
        const CString* page = &empty;
        bool built = true;
        if (nType == kHtmlPage || nType == kTextPage) {
            CString& cache = nType == kHtmlPage ? m_strHtmlPage : m_strTextPage;
            if (cache.IsEmpty()) {
                CResponseSubst details = PageDetails(*this);
                CString fresh;
                CAppLockSection section(kLockResponsePage, this);
                if (section.Locked())
                    theApp.m_config.m_responses.FormatResponse(UINT(m_job.m_result.m_nKind),
                                                               nType == kHtmlPage ? 1 : 0, &details, &fresh);
                else
                    built = false;
                // Only a whole page is kept: one that could not be built is built anew next time.
                cache = std::move(fresh);
            }
            page = &cache;
        }
        if (!pcbLength) return DSA_ERROR_INVALID_POINTER;
        // The host's length and buffer only through the guard: a fault answers as an exception.
        DWORD available = 0;
        if (!GuardedRead(available, pcbLength)) return DSA_ERROR_EXCEPTION;
        if (!built) {
            // No page without the templates: an empty text, and the host is told.
            if ((pBuffer && available && !GuardedCopy(pBuffer, "", 1)) || !GuardedWrite(pcbLength, 0))
                return DSA_ERROR_EXCEPTION;
            return DSA_ERROR_NOT_READY;
        }
        DWORD length = DWORD(page->GetLength());
        if (!GuardedWrite(pcbLength, length)) return DSA_ERROR_EXCEPTION;
        if (!pBuffer) return DSA_OK;
        if (available < length) return DSA_ERROR_BUFFER_TOO_SMALL;
        // The terminator goes along where the buffer has room for it.
        if (!GuardedCopy(pBuffer, page->GetString(), available > length ? length + 1 : length))
            return DSA_ERROR_EXCEPTION;
        return DSA_OK;
    } catch (...) {
        return DSA_ERROR_EXCEPTION;
    }
}
