/*
 * Runs one file scan on a worker thread and turns the records it sends into counters, result rows
 * and a report. Records arrive at a message-only window, or at the page when that window could not
 * be made, and HandleRecord does the counting for both. Drawing is kept apart from counting, so a
 * fast scan does not redraw for every record. The page owns the worker: a finished record, EndScan
 * or the window's destruction ends it, and it is deleted only after its thread has stopped. A
 * worker that does not stop in time is abandoned, and EndScan then reports that the engine is
 * still in use.
 */
#include "Plugins/PluginZNT/console/ScanProgressPage.h"

#include <shellapi.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "Plugins/PluginZNT/PluginNames.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/ScanFlags.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/QuickScanPage.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/UniqueHandle.h"

namespace {

constexpr int kNavigatorImage = 16;
constexpr UINT_PTR kDisplayTimer = 1;
// FOF_ALLOWUNDO asks for the recycle bin instead of a plain delete; the other three keep the shell
// from showing progress, questions or errors during a scan.
constexpr FILEOP_FLAGS kDeleteFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;  // 0x454
const char kRunningTitle[] = "Progress...";
const char kFinishedTitle[] = "Completed";

COleDateTime Now() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return COleDateTime(now);
}

// m_nSecond carries the bits of a float, not a whole number, so they are copied and not converted.
// For 50.0 the field holds 0x42480000, which a cast would turn into 1112014848.
float PercentOf(const CScanJob& job) {
    float percent;
    std::memcpy(&percent, &job.m_progress.m_nSecond, sizeof percent);
    return percent;
}

CString Decimal(int n) {
    CString text;
    text.Format("%d", n);
    return text;
}

struct RowTexts {
    const char* pszStatus;
    // True when the record's m_szName belongs in the "Additional" column.
    bool bThreatName;
};

RowTexts RowTextsOf(int nKind) {
    switch (nKind) {
    case SCAN_CLEAN: return {"Clean", false};
    case SCAN_INFECTED: return {"Infected", true};
    case SCAN_CLEANED: return {"Cleaned", true};
    case SCAN_SUSPICIOUS: return {"Suspicious", true};
    case SCAN_NOT_SCANNED: return {"Not scanned", false};
    case SCAN_CORRUPTED: return {"Corrupted", false};
    case SCAN_ACCESS_DENIED: return {"Access Denied", false};
    case SCAN_CANCELLED: return {"Cancelled", false};
    case SCAN_UNEXPECTED_FAILURE: return {"Unknown Failure", false};
    case SCAN_SKIPPED: return {"Skipped", false};
    case SCAN_PASSWORD_PROTECTED: return {"Password Protected", false};
    default: return {"Unknown", true};
    }
}

LRESULT CALLBACK RecordWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SCAN_PROGRESS) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    auto* pPage = reinterpret_cast<CScanProgressPage*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    return pPage ? pPage->OnScanProgress(reinterpret_cast<CScanJob*>(wParam)) : 1;
}

// HWND_MESSAGE makes a window that is never shown and only receives messages. On failure the
// result is empty, and RecordTarget falls back to the page's own window.
CUniqueWindow CreateRecordWindow(CScanProgressPage* pPage) {
    CUniqueWindow window(::CreateWindowExA(0, "Message", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    // The page pointer is stored before the procedure is replaced, so RecordWindowProc finds its
    // page from the first message on.
    if (window) {
        ::SetWindowLongPtrA(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pPage));
        ::SetWindowLongPtrA(window.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordWindowProc));
    }
    return window;
}

}  // namespace

bool DeleteToRecycleBin(const wchar_t* pszPath) {
    std::wstring from(pszPath);
    from.append(2, L'\0');  // the list's end: two NULs after the one path
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = kDeleteFlags;
    return ::SHFileOperationW(&operation) == 0;
}

// Deletes only if the path still names what was scanned: the facts recorded with the result are
// compared with the file as it is now. Missing facts, a file that cannot be opened or any
// difference give false, and the caller then counts the file as ignored.
bool DeleteScannedFile(const CFileFacts& facts) {
    if (facts.strShellPath.empty() || facts.dwAttributes == INVALID_FILE_ATTRIBUTES) return false;
    // Opened without following a link, so that what is checked is what the path names.
    CUniqueFile file(::CreateFileW(facts.strShellPath.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION now;
    if (!file || !::GetFileInformationByHandle(file.Get(), &now)) return false;
    constexpr DWORD kKind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const ULONGLONG size = (ULONGLONG(now.nFileSizeHigh) << 32) | now.nFileSizeLow;
    // A folder is refused outright. The link attribute, size and last write time must equal the
    // recorded ones, so a file rewritten since its scan is kept.
    if ((now.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (now.dwFileAttributes & kKind) != (facts.dwAttributes & kKind) ||
        size != facts.nSize || ::CompareFileTime(&now.ftLastWriteTime, &facts.ftLastWrite) != 0)
        return false;
    // The handle above is still open during this call; FILE_SHARE_DELETE in its share mode is what
    // permits the delete.
    return DeleteToRecycleBin(facts.strShellPath.c_str());
}

BEGIN_MESSAGE_MAP(CScanProgressPage, CPluginPage)
    ON_MESSAGE(WM_SCAN_PROGRESS, OnScanProgressMessage)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_BN_CLICKED(IDC_PROGRESS_ABORT, OnAbortScan)
    ON_BN_CLICKED(IDC_PROGRESS_SAVE_REPORT, OnSaveReport)
END_MESSAGE_MAP()

CScanProgressPage::CScanProgressPage() : CPluginPage(IDD_PROGRESS) { m_nImage = kNavigatorImage; }

// After OnDestroy there is no worker left, and this returns at once.
CScanProgressPage::~CScanProgressPage() { EndScan(); }

void CScanProgressPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_progress);
    DDX_Control(pDX, IDC_PROGRESS_RESULTS, m_listResults);
    DDX_Text(pDX, IDC_COUNT_FILES, m_strFiles);
    DDX_Text(pDX, IDC_COUNT_FOLDERS, m_strFolders);
    DDX_Text(pDX, IDC_COUNT_DELETED, m_strDeleted);
    DDX_Text(pDX, IDC_COUNT_IGNORED, m_strIgnored);
    DDX_Text(pDX, IDC_COUNT_CLEANED, m_strCleaned);
    DDX_Text(pDX, IDC_COUNT_CLEAN, m_strClean);
    DDX_Text(pDX, IDC_COUNT_SUSPICIOUS, m_strSuspicious);
    DDX_Text(pDX, IDC_COUNT_INFECTED, m_strInfected);
    DDX_Text(pDX, IDC_COUNT_NOT_SCANNED, m_strNotScanned);
    DDX_Text(pDX, IDC_COUNT_ERRORS, m_strErrors);
    DDX_Text(pDX, IDC_COUNT_ACCESS_DENIED, m_strAccessDenied);
    DDX_Text(pDX, IDC_COUNT_PASSWORD_PROTECTED, m_strPasswordProtected);
    DDX_Text(pDX, IDC_COUNT_CORRUPTED, m_strCorrupted);
    DDX_Text(pDX, IDC_PROGRESS_FOLDER, m_strFolder);
    DDX_Text(pDX, IDC_PROGRESS_FILE, m_strFile);
}

BOOL CScanProgressPage::OnInitDialog() {
    CPluginPage::OnInitDialog();
    RECT list;
    m_listResults.GetClientRect(&list);
    // The file name gets what the other columns and a scroll bar leave. With a client width of 500
    // and a 17 pixel bar that is 500 - 17 - 156 = 327; the three fixed columns use 150 of the 156.
    int fileWidth = (list.right - list.left) - ::GetSystemMetrics(SM_CXVSCROLL) - 156;
    m_listResults.InsertColumn(0, "Filename", LVCFMT_LEFT, fileWidth);
    m_listResults.InsertColumn(1, "Status", LVCFMT_LEFT, 50);
    m_listResults.InsertColumn(2, "Additional", LVCFMT_LEFT, 50);
    m_listResults.InsertColumn(3, "Action taken", LVCFMT_LEFT, 50);
    m_recordWindow = CreateRecordWindow(this);
    return TRUE;
}

bool CScanProgressPage::StartScan(const char* pszPath, CQuickScanPage*) {
    // One scan at a time, whatever asked for another.
    if (m_pWorker) return false;
    m_bAborted = 0;
    SetTitle(kRunningTitle);
    SetButtons(true);
    m_listResults.DeleteAllItems();
    for (int* counter : {&m_nFiles, &m_nFolders, &m_nDeleted, &m_nIgnored, &m_nCleaned, &m_nClean, &m_nSuspicious,
                         &m_nInfected, &m_nPasswordProtected, &m_nNotScanned, &m_nErrors, &m_nAccessDenied,
                         &m_nCorrupted})
        *counter = 0;
    // Counters, texts and bar are reset before the worker starts, so its first record meets an
    // empty page.
    UpdateCounterTexts();
    m_strFolder.Empty();
    m_strFile.Empty();
    m_nPosition = 0;
    m_progress.SetPos(0);
    UpdateData(FALSE);
    m_strScanPath = pszPath;
    m_timeStarted = Now();
    m_pWorker = new CFileScanThread(pszPath);
    // The page deletes the worker itself in DestroyWorker, because it needs the thread handle to
    // wait on until then.
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->m_nScanMask = int(EngineScanFlags({m_bPacked != 0, m_bArchives != 0, m_bEmailDatabases != 0,
                                                  m_bEmailPlain != 0, m_bHeuristic != 0, DWORD(m_nHeuristicLevel)}));
    // Only cleaning is the worker's job. Deleting is left to HandleResult, which acts when an
    // infected file's record arrives.
    m_pWorker->m_nMode = (m_bSubFolders ? SCAN_MODE_RECURSE : 0) | (m_nAction == QUICK_SCAN_CLEAN ? SCAN_MODE_CURE : 0);
    // Not tested: a worker without a thread leaves the page running until the dialog ends.
    // Records that cannot reach the record window come to the page itself.
    m_pWorker->Start(WM_SCAN_PROGRESS, RecordTarget());
    return true;
}

HWND CScanProgressPage::RecordTarget() const { return m_recordWindow ? m_recordWindow.Get() : m_hWnd; }

// Only asks the worker to stop and does not wait; true means there was a worker to ask.
bool CScanProgressPage::StopScan() {
    if (!m_pWorker) return false;
    m_pWorker->Abort();
    return true;
}

bool CScanProgressPage::EndScan() {
    // A worker abandoned earlier keeps the answer false even when no scan runs, since its thread
    // may still be inside the engine.
    if (!m_pWorker) return !m_bWorkerLeftRunning;
    bool ended = DiscardScan();
    // Without a window there are no controls to bring up to date.
    if (!m_hWnd) return ended;
    // The dialog may stay open (its OK refused): the page then shows the scan as cut short,
    // and another can start.
    m_bAborted = 1;
    ShowProgress();
    ShowScanOver();
    return ended;
}

bool CScanProgressPage::DiscardScan() {
    if (!m_pWorker) return !m_bWorkerLeftRunning;
    if (StopAndDrain()) {
        DestroyWorker();
        return true;
    }
    // Its engine call never returned: the thread still uses the worker and the engine.
    theApp.LogTrace("Quick scan: the worker did not end within %lu ms; it is left running and the engine stays loaded",
                    static_cast<unsigned long>(kEndScanWaitMs));
    // The object is not deleted, as its thread still works with it. Clearing the pointer lets
    // StartScan accept a new scan.
    m_pWorker = nullptr;
    m_bWorkerLeftRunning = true;
    // Should it ever return, its records must not count in a later scan of a page that stays.
    if (m_recordWindow) m_recordWindow = CreateRecordWindow(this);
    return false;
}

// Needs a worker. Asks it to stop, then handles its records while waiting for the thread, for
// kEndScanWaitMs at most; false means the thread still runs. The wait wakes for a posted message
// as well as for the thread's end, so records do not pile up meanwhile.
bool CScanProgressPage::StopAndDrain() {
    StopScan();
    HANDLE hThread = m_pWorker->m_hThread;
    const DWORD start = ::GetTickCount();
    for (;;) {
        HandleWaitingRecords();
        if (!hThread || ::WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0) break;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, or 512 ms.
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= kEndScanWaitMs) return false;
        ::MsgWaitForMultipleObjects(1, &hThread, FALSE, kEndScanWaitMs - elapsed, QS_POSTMESSAGE);
    }
    // The thread may have posted between the last round and its end; now that it has ended, this
    // round takes the rest.
    HandleWaitingRecords();
    return true;
}

void CScanProgressPage::HandleWaitingRecords() {
    HWND hRecords = RecordTarget();
    MSG msg;
    // The filter takes scan records only, so clicks and other input stay queued and cannot
    // re-enter the page during the wait.
    while (hRecords && ::PeekMessageA(&msg, hRecords, WM_SCAN_PROGRESS, WM_SCAN_PROGRESS, PM_REMOVE)) {
        auto* pJob = reinterpret_cast<CScanJob*>(msg.wParam);
        if (!pJob) continue;
        // Called directly and not through OnScanProgress, whose answer to a finished record would
        // delete the worker while StopAndDrain still waits on its thread handle.
        HandleRecord(*pJob);
        if (pJob->m_bOwned) ReleaseScanRecord(pJob);
    }
}

void CScanProgressPage::ShowScanOver() {
    SetButtons(false);
    m_timeEnded = Now();
    SetTitle(kFinishedTitle);
    // Set when a finished record led here; after EndScan the pointer is already null.
    if (m_pWorker) DestroyWorker();
    if (CPluginConfigDlg* pDialog = GetOwnerDialog()) pDialog->m_pageQuickScan.EnableScanControls(true);
}

// The thread uses the object until it ends, so the wait has to come before the delete. A worker
// whose thread never started has no handle and is deleted directly.
void CScanProgressPage::DestroyWorker() {
    if (m_pWorker->m_hThread) ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
    delete m_pWorker;
    m_pWorker = nullptr;
}

// DiscardScan and not EndScan, since the controls are going and must not be updated. The record
// window is released last because draining reads from it.
LRESULT CScanProgressPage::OnDestroy(WPARAM, LPARAM) {
    DiscardScan();
    m_recordWindow.Reset();
    return Default();
}

LRESULT CScanProgressPage::OnScanProgressMessage(WPARAM wParam, LPARAM) {
    return OnScanProgress(reinterpret_cast<CScanJob*>(wParam));
}

LRESULT CScanProgressPage::OnScanProgress(CScanJob* pJob) {
    if (!pJob) return 1;
    HandleRecord(*pJob);
    // The end is shown at once; other records may wait for the display interval.
    if (pJob->m_progress.m_nFirst == SCAN_EVENT_FINISHED) {
        ShowProgress();
        ShowScanOver();
    } else {
        ShowProgressSoon();
    }
    // Released last, as the record is read up to here; one without m_bOwned is not this page's to
    // free.
    if (pJob->m_bOwned) ReleaseScanRecord(pJob);
    return 1;
}

LRESULT CScanProgressPage::OnTimer(WPARAM wParam, LPARAM) {
    if (wParam != kDisplayTimer) return Default();
    ShowProgress();
    return 0;
}

// Redraws at once if the interval has passed since the last drawing, and otherwise sets one timer.
// Further records within the interval find m_bShowPending set and are drawn together when it
// fires.
void CScanProgressPage::ShowProgressSoon() {
    if (::GetTickCount() - m_dwLastShown >= kDisplayIntervalMs) {
        ShowProgress();
    } else if (!m_bShowPending) {
        m_bShowPending = true;
        ::SetTimer(m_hWnd, kDisplayTimer, kDisplayIntervalMs, nullptr);
    }
}

void CScanProgressPage::ShowProgress() {
    // A Windows timer repeats until it is killed, so this makes it fire once; it also drops a
    // timer that an immediate drawing has made needless.
    if (m_bShowPending) ::KillTimer(m_hWnd, kDisplayTimer);
    m_bShowPending = false;
    UpdateCounterTexts();
    m_progress.SetPos(m_nPosition);
    UpdateData(FALSE);
    m_dwLastShown = ::GetTickCount();
}

void CScanProgressPage::HandleRecord(const CScanJob& job) {
    const CString name = job.m_object.m_strText;
    // The fraction is cut off, so 99.6 shows as 99.
    const int position = int(PercentOf(job));
    switch (job.m_progress.m_nFirst) {
    case SCAN_EVENT_START:
        if (job.m_object.m_nValue == SCAN_ITEM_FILE) {
            // For "C:\docs\a.txt" the folder becomes "C:\docs" while the file text keeps the full
            // path; a name without a backslash leaves the folder empty.
            int slash = name.ReverseFind('\\');
            m_strFolder = slash < 0 ? CString() : name.Left(slash);
            m_strFile = name;
        } else {
            m_strFolder = name;
            m_strFile.Empty();
        }
        m_progress.SetRange(0, 100);
        m_nPosition = 0;
        break;
    case SCAN_EVENT_FOLDER:
        m_nPosition = position;
        ++m_nFolders;
        m_strFolder = name;
        break;
    case SCAN_EVENT_RESULT:
        m_strFile = name;
        m_nPosition = position;
        HandleResult(job);
        ++m_nFiles;
        break;
    // Counted as an error, as ignored and as a file, so that the sums described at HandleResult
    // hold for failed files too.
    case SCAN_EVENT_ERROR:
        m_strFile = name;
        m_nPosition = position;
        ++m_nErrors;
        ++m_nIgnored;
        AddResultRow(&job, false);
        ++m_nFiles;
        break;
    case SCAN_EVENT_FINISHED:
        m_nPosition = position;
        break;
    default:
        break;
    }
}

// Each result raises exactly one of deleted, ignored and cleaned, so these three add up to the
// file count. Ten files with one deleted and one cleaned show eight ignored. Clean and unscanned
// files get no row, which keeps the list to findings.
void CScanProgressPage::HandleResult(const CScanJob& job) {
    const int kind = job.m_result.m_nKind;
    switch (kind) {
    case SCAN_CLEAN:
        ++m_nClean;
        ++m_nIgnored;
        return;
    case SCAN_INFECTED: {
        ++m_nInfected;
        // The delete is attempted only when that action was chosen; a refused or failed one counts
        // as ignored and its row says "None".
        bool deleted = m_nAction == QUICK_SCAN_DELETE &&
                       DeleteScannedFile(static_cast<const CFileScanRecord&>(job).m_facts);
        ++(deleted ? m_nDeleted : m_nIgnored);
        AddResultRow(&job, deleted);
        return;
    }
    // A cleaned file was infected too, so it raises both counters.
    case SCAN_CLEANED:
        ++m_nInfected;
        ++m_nCleaned;
        AddResultRow(&job, false);
        return;
    case SCAN_NOT_SCANNED:
    case SCAN_CANCELLED:
    case SCAN_SKIPPED:
        ++m_nNotScanned;
        ++m_nIgnored;
        return;
    default:
        ++*FindingCounter(kind);
        ++m_nIgnored;
        AddResultRow(&job, false);
        return;
    }
}

// Never returns null, so HandleResult can increment the result directly; kinds without a counter
// of their own go to the errors.
int* CScanProgressPage::FindingCounter(int nKind) {
    switch (nKind) {
    case SCAN_SUSPICIOUS: return &m_nSuspicious;
    case SCAN_CORRUPTED: return &m_nCorrupted;
    case SCAN_ACCESS_DENIED: return &m_nAccessDenied;
    case SCAN_PASSWORD_PROTECTED: return &m_nPasswordProtected;
    default: return &m_nErrors;
    }
}

void CScanProgressPage::AddResultRow(const CScanJob* pJob, bool bDeleted) {
    const int kind = pJob->m_result.m_nKind;
    RowTexts texts = RowTextsOf(kind);
    const char* action = kind == SCAN_CLEANED ? "Cleaned" : bDeleted ? "Deleted" : "None";
    // The texts go to the row number that InsertItem returns.
    int row = m_listResults.InsertItem(m_listResults.GetItemCount(), pJob->m_object.m_strText.c_str());
    m_listResults.SetItemText(row, 1, texts.pszStatus);
    m_listResults.SetItemText(row, 2, texts.bThreatName ? pJob->m_result.m_szName : "");
    m_listResults.SetItemText(row, 3, action);
}

void CScanProgressPage::OnAbortScan() {
    if (!m_pWorker) return;
    // A worker that has ended has scanned everything: its scan completed.
    HANDLE hThread = m_pWorker->m_hThread;
    if (hThread && ::WaitForSingleObject(hThread, 0) != WAIT_OBJECT_0) {
        m_bAborted = 1;
        // Until the finished record sets the end, a report names the moment of the abort.
        m_timeEnded = Now();
    }
    // Enables the report while the worker may still be finishing; the title and the Quick scan
    // controls change only when the scan is over.
    if (StopScan()) SetButtons(false);
}

void CScanProgressPage::OnSaveReport() {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    // A file that cannot be written is left as it was, and the user is told why.
    DWORD error = NO_ERROR;
    if (!WriteTextFileWhole(dialog.GetPathName(), FormatScanReport(ReportData()), &error))
        AfxMessageBox(m_hWnd, SaveFailureText(dialog.GetPathName(), error), MB_OK | MB_ICONERROR, kDisplayName);
}

ScanReportData CScanProgressPage::ReportData() const {
    ScanReportData d;
    d.strScanPath = m_strScanPath;
    d.timeStarted = m_timeStarted;
    d.timeEnded = m_timeEnded;
    d.bAborted = m_bAborted != 0;
    d.nFiles = m_nFiles;
    d.nFolders = m_nFolders;
    d.nDeleted = m_nDeleted;
    d.nIgnored = m_nIgnored;
    d.nCleaned = m_nCleaned;
    d.nClean = m_nClean;
    d.nSuspicious = m_nSuspicious;
    d.nNotScanned = m_nNotScanned;
    d.nErrors = m_nErrors;
    d.nAccessDenied = m_nAccessDenied;
    d.nCorrupted = m_nCorrupted;
    d.nPasswordProtected = m_nPasswordProtected;
    // The rows are read back from the list control, its first three columns only; "Action taken"
    // is not passed on.
    for (int row = 0; row < m_listResults.GetItemCount(); ++row)
        d.rows.push_back({m_listResults.GetItemText(row, 0), m_listResults.GetItemText(row, 1),
                          m_listResults.GetItemText(row, 2)});
    return d;
}

// Fills the text members only; a following UpdateData(FALSE) brings them to the screen.
void CScanProgressPage::UpdateCounterTexts() {
    m_strFiles = Decimal(m_nFiles);
    m_strFolders = Decimal(m_nFolders);
    m_strDeleted = Decimal(m_nDeleted);
    m_strIgnored = Decimal(m_nIgnored);
    m_strCleaned = Decimal(m_nCleaned);
    m_strClean = Decimal(m_nClean);
    m_strSuspicious = Decimal(m_nSuspicious);
    m_strInfected = Decimal(m_nInfected);
    m_strNotScanned = Decimal(m_nNotScanned);
    m_strErrors = Decimal(m_nErrors);
    m_strAccessDenied = Decimal(m_nAccessDenied);
    m_strPasswordProtected = Decimal(m_nPasswordProtected);
    m_strCorrupted = Decimal(m_nCorrupted);
}

void CScanProgressPage::SetTitle(const char* pszTitle) {
    if (CPluginConfigDlg* pDialog = GetOwnerDialog()) pDialog->GetPageHost()->SetPageTitle(this, pszTitle);
}

// Abort and Save report are always opposite: one needs a running scan, the other a stopped one.
void CScanProgressPage::SetButtons(bool bRunning) {
    ::EnableWindow(GetDlgItem(IDC_PROGRESS_ABORT), bRunning);
    ::EnableWindow(GetDlgItem(IDC_PROGRESS_SAVE_REPORT), !bRunning);
}
