#include "Plugins/PluginZNT/console/FileScanThread.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "framework/FileFind.h"

namespace {

constexpr DWORD kCureArgument = 4;
constexpr DWORD kReportArgument = 1;

bool EndsWithBackslash(const std::string& path) { return !path.empty() && path.back() == '\\'; }

std::string Join(const std::string& folder, const char* pszName) {
    return EndsWithBackslash(folder) ? folder + pszName : folder + "\\" + pszName;
}

// The engine and the file finder take paths of at most MAX_PATH - 1 characters; a longer
// one is refused, never cut.
bool TooLong(const std::string& path) { return path.size() >= MAX_PATH; }

// Links and junctions are not followed: the walk stays inside the tree and cannot loop.
bool IsLink(const CFileFind& finder) { return finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) != FALSE; }

// The system's error when the file is no longer there; 0 while it is.
DWORD VanishedError(const char* pszPath) {
    if (::GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES) return 0;
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? error : 0;
}

// n / t x 100 in 32-bit floats. The x87 unit would keep the quotient in extended precision
// and give 53 for 53 / 100 where single precision gives 52.999996.
float EntryPercent(int nPosition, int nTotal) {
    volatile float quotient = float(nPosition) / float(nTotal);
    return quotient * 100.0f;
}

INT32 PercentBits(float fPercent) {
    INT32 bits;
    static_assert(sizeof bits == sizeof fPercent, "the percentage travels as the bits of a 32-bit float");
    std::memcpy(&bits, &fPercent, sizeof bits);
    return bits;
}

}  // namespace

CFileScanThread::CFileScanThread(const char* pszPath) : m_strPath(pszPath ? pszPath : "") {}

bool CFileScanThread::Start(UINT uMessage, HWND hWnd) {
    m_hWndTarget = hWnd;
    m_uMessage = uMessage;
    return CreateThread() != FALSE;
}

BOOL CFileScanThread::InitInstance() {
    try {
        if (IsDirectory()) {
            PostProgress(m_strPath.c_str(), SCAN_ITEM_FOLDER, SCAN_EVENT_START, 0.0f);
            ScanFolder(m_strPath.c_str());
        } else {
            PostProgress(m_strPath.c_str(), SCAN_ITEM_FILE, SCAN_EVENT_START, 0.0f);
            ScanOneFile(m_strPath.c_str(), 100.0f);
        }
    } catch (...) {
    }
    try {
        PostProgress("", 0, SCAN_EVENT_FINISHED, 100.0f);
    } catch (...) {
    }
    return FALSE;
}

bool CFileScanThread::Abort() {
    m_bStop = 1;
    ZntCancel(m_hRequest);
    return true;
}

bool CFileScanThread::IsDirectory() const {
    DWORD attributes = ::GetFileAttributesA(m_strPath.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CFileScanThread::ScanFolder(const char* pszFolder) {
    const std::string folder = pszFolder;
    const std::string pattern = EndsWithBackslash(folder) ? folder + "*.*" : folder + "\\*.*";
    PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER, 0.0f);
    if (TooLong(pattern)) {
        PostError(pszFolder, SCAN_ITEM_FOLDER, kPathTooLong, CScanResult(), 0.0f);
        PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER_DONE, 0.0f);
        return;
    }
    CFileFind finder;
    int nTotal = 0;
    for (BOOL more = finder.FindFile(pattern.c_str()); more && !Stopping();) {
        more = finder.FindNextFile();
        if (!finder.IsDots()) ++nTotal;
    }
    int nPosition = 0;
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
        if (Stopping()) break;
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        ++nPosition;
        if (IsLink(finder)) continue;
        const std::string path = Join(folder, finder.GetFileName());
        if (finder.IsDirectory()) {
            if (m_nMode & SCAN_MODE_RECURSE) ScanFolder(path.c_str());
        } else {
            // An entry that came after the count is the folder's last step.
            float percent = nPosition <= nTotal ? EntryPercent(nPosition, nTotal) : 100.0f;
            ScanOneFile(path.c_str(), percent);
        }
    }
    finder.Close();
    PostProgress(pszFolder, SCAN_ITEM_FOLDER, SCAN_EVENT_FOLDER_DONE, 0.0f);
}

void CFileScanThread::ScanOneFile(const char* pszPath, float fPercent) {
    PostProgress(pszPath, SCAN_ITEM_FILE, SCAN_EVENT_FILE, fPercent);
    try {
        m_hRequest = 0;
        CScanResult result;
        if (TooLong(pszPath)) {
            PostError(pszPath, SCAN_ITEM_FILE, kPathTooLong, result, fPercent);
            return;
        }
        // A stop that came before the engine had the file cancels it here: the engine's
        // cancel would find no request to end.
        if (Stopping()) {
            result.m_nKind = SCAN_CANCELLED;
            PostResult(pszPath, SCAN_ITEM_FILE, SCAN_EVENT_RESULT, &result, fPercent);
            return;
        }
        ScanContext context;
        context.m_pResult = &result;
        DWORD dwCure = (m_nMode & SCAN_MODE_CURE) ? kCureArgument : kReportArgument;
        HRESULT hr = ZntScanFile(pszPath, DWORD(m_nSecondArgument), DWORD(m_nScanMask), dwCure,
                                 DWORD(m_nFifthArgument), &context, const_cast<DWORD*>(&m_hRequest), &result);
        // A file that went away while the walk ran is an error of the walk, not a finding.
        if (hr < 0 || result.m_nKind == SCAN_ACCESS_DENIED) {
            if (DWORD error = VanishedError(pszPath)) hr = HRESULT_FROM_WIN32(error);
        }
        if (hr >= 0)
            PostResult(pszPath, SCAN_ITEM_FILE, SCAN_EVENT_RESULT, &result, fPercent);
        else
            PostError(pszPath, SCAN_ITEM_FILE, hr, result, fPercent);
    } catch (...) {
    }
}

void CFileScanThread::PostError(const char* pszName, int nKind, HRESULT hr, CScanResult result, float fPercent) {
    char text[256];
    std::snprintf(text, sizeof text, "Error: %x", unsigned(hr));
    result.SetName(text);
    PostResult(pszName, nKind, SCAN_EVENT_ERROR, &result, fPercent);
}

void CFileScanThread::PostProgress(const char* pszName, int nKind, int nType, float fPercent) {
    PostResult(pszName, nKind, nType, nullptr, fPercent);
}

void CFileScanThread::PostResult(const char* pszName, int nKind, int nType, const CScanResult* pResult,
                                 float fPercent) {
    auto job = std::make_unique<CScanJob>();
    job->m_bOwned = 1;
    job->m_object = CNamedValue(pszName, nKind);
    job->m_progress.Set(nType, PercentBits(fPercent));
    job->m_notifier = CScanNotifier(m_hWndTarget, m_uMessage);
    if (pResult) {
        job->m_result.m_nKind = pResult->m_nKind;
        job->m_result.SetName(pResult->m_szName);
        job->m_result.m_nExtra = pResult->m_nExtra;
    }
    // Ownership passes with the post; a record that could not be posted stays ours.
    if (job->Deliver()) job.release();
}
