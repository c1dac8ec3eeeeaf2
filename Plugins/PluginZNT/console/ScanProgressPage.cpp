#include "Plugins/PluginZNT/console/ScanProgressPage.h"

#include <shellapi.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "Plugins/PluginZNT/console/PluginConfigDlg.h"
#include "Plugins/PluginZNT/console/QuickScanPage.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/DataExchange.h"
#include "framework/FileDialog.h"

namespace {

constexpr int kNavigatorImage = 16;
constexpr FILEOP_FLAGS kDeleteFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;  // 0x454
const char kRunningTitle[] = "Progress...";
const char kFinishedTitle[] = "Completed";

COleDateTime Now() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return COleDateTime(now);
}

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

}  // namespace

bool DeleteToRecycleBin(const char* pszPath) {
    std::string from(pszPath);
    from.append(2, '\0');  // the list's end: two NULs after the one path
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = kDeleteFlags;
    return ::SHFileOperationA(&operation) == 0;
}

BEGIN_MESSAGE_MAP(CScanProgressPage, CPluginPage)
    ON_MESSAGE(WM_SCAN_PROGRESS, OnScanProgressMessage)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
    ON_BN_CLICKED(IDC_PROGRESS_ABORT, OnAbortScan)
    ON_BN_CLICKED(IDC_PROGRESS_SAVE_REPORT, OnSaveReport)
END_MESSAGE_MAP()

CScanProgressPage::CScanProgressPage() : CPluginPage(IDD_PROGRESS) { m_nImage = kNavigatorImage; }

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
    int fileWidth = (list.right - list.left) - ::GetSystemMetrics(SM_CXVSCROLL) - 156;
    m_listResults.InsertColumn(0, "Filename", LVCFMT_LEFT, fileWidth);
    m_listResults.InsertColumn(1, "Status", LVCFMT_LEFT, 50);
    m_listResults.InsertColumn(2, "Additional", LVCFMT_LEFT, 50);
    m_listResults.InsertColumn(3, "Action taken", LVCFMT_LEFT, 50);
    return TRUE;
}

bool CScanProgressPage::StartScan(const char* pszPath, CQuickScanPage*) {
    m_bAborted = 0;
    SetTitle(kRunningTitle);
    SetButtons(true);
    m_listResults.DeleteAllItems();
    for (int* counter : {&m_nFiles, &m_nFolders, &m_nDeleted, &m_nIgnored, &m_nCleaned, &m_nClean, &m_nSuspicious,
                         &m_nInfected, &m_nPasswordProtected, &m_nNotScanned, &m_nErrors, &m_nAccessDenied,
                         &m_nCorrupted})
        *counter = 0;
    UpdateCounterTexts();
    m_strFolder.Empty();
    m_strFile.Empty();
    m_progress.SetPos(0);
    UpdateData(FALSE);
    m_strScanPath = pszPath;
    m_timeStarted = Now();
    m_pWorker = new CFileScanThread(pszPath);
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->m_nScanMask = (m_bArchives ? 0x02 : 0) | (m_bPacked ? 0x01 : 0) | (m_bEmailDatabases ? 0x20 : 0) |
                             (m_bEmailPlain ? 0x40 : 0) | (m_bHeuristic ? m_nHeuristicLevel : 0);
    m_pWorker->m_nMode = (m_bSubFolders ? SCAN_MODE_RECURSE : 0) | (m_nAction == QUICK_SCAN_CLEAN ? SCAN_MODE_CURE : 0);
    // Not tested: a worker without a thread leaves the page running until the dialog ends.
    m_pWorker->Start(WM_SCAN_PROGRESS, m_hWnd);
    return true;
}

bool CScanProgressPage::StopScan() {
    if (!m_pWorker) return false;
    m_pWorker->Abort();
    return true;
}

void CScanProgressPage::EndScan() {
    if (!DiscardScan() || !m_hWnd) return;
    // The dialog may stay open (its OK refused): the page then shows the scan as cut short,
    // and another can start.
    m_bAborted = 1;
    ShowScanOver();
}

bool CScanProgressPage::DiscardScan() {
    if (!m_pWorker) return false;
    StopScan();
    if (m_pWorker->m_hThread) ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
    MSG msg;
    while (m_hWnd && ::PeekMessageA(&msg, m_hWnd, WM_SCAN_PROGRESS, WM_SCAN_PROGRESS, PM_REMOVE)) {
        auto* pJob = reinterpret_cast<CScanJob*>(msg.wParam);
        if (pJob && pJob->m_bOwned) delete pJob;
    }
    DestroyWorker();
    return true;
}

void CScanProgressPage::ShowScanOver() {
    SetButtons(false);
    m_timeEnded = Now();
    SetTitle(kFinishedTitle);
    if (m_pWorker) DestroyWorker();
    if (CPluginConfigDlg* pDialog = GetOwnerDialog()) pDialog->m_pageQuickScan.EnableScanControls(true);
}

void CScanProgressPage::DestroyWorker() {
    if (m_pWorker->m_hThread) ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
    delete m_pWorker;
    m_pWorker = nullptr;
}

LRESULT CScanProgressPage::OnDestroy(WPARAM, LPARAM) {
    DiscardScan();
    return Default();
}

LRESULT CScanProgressPage::OnScanProgressMessage(WPARAM wParam, LPARAM) {
    return OnScanProgress(reinterpret_cast<CScanJob*>(wParam));
}

LRESULT CScanProgressPage::OnScanProgress(CScanJob* pJob) {
    if (!pJob) return 1;
    std::unique_ptr<CScanJob> owned(pJob->m_bOwned ? pJob : nullptr);
    const CString name = pJob->m_object.m_strText;
    const int position = int(PercentOf(*pJob));
    switch (pJob->m_progress.m_nFirst) {
    case SCAN_EVENT_START:
        if (pJob->m_object.m_nValue == SCAN_ITEM_FILE) {
            int slash = name.ReverseFind('\\');
            m_strFolder = slash < 0 ? CString() : name.Left(slash);
            m_strFile = name;
        } else {
            m_strFolder = name;
            m_strFile.Empty();
        }
        m_progress.SetRange(0, 100);
        m_progress.SetPos(0);
        break;
    case SCAN_EVENT_FOLDER:
        m_progress.SetPos(position);
        ++m_nFolders;
        m_strFolder = name;
        break;
    case SCAN_EVENT_RESULT:
        m_strFile = name;
        m_progress.SetPos(position);
        HandleResult(pJob);
        ++m_nFiles;
        break;
    case SCAN_EVENT_ERROR:
        m_strFile = name;
        m_progress.SetPos(position);
        ++m_nErrors;
        ++m_nIgnored;
        AddResultRow(pJob, false);
        ++m_nFiles;
        break;
    case SCAN_EVENT_FINISHED:
        m_progress.SetPos(position);
        ShowScanOver();
        break;
    default:
        break;
    }
    UpdateCounterTexts();
    UpdateData(FALSE);
    return 1;
}

void CScanProgressPage::HandleResult(const CScanJob* pJob) {
    const int kind = pJob->m_result.m_nKind;
    switch (kind) {
    case SCAN_CLEAN:
        ++m_nClean;
        ++m_nIgnored;
        return;
    case SCAN_INFECTED: {
        ++m_nInfected;
        bool deleted = m_nAction == QUICK_SCAN_DELETE && DeleteToRecycleBin(pJob->m_object.m_strText.c_str());
        ++(deleted ? m_nDeleted : m_nIgnored);
        AddResultRow(pJob, deleted);
        return;
    }
    case SCAN_CLEANED:
        ++m_nInfected;
        ++m_nCleaned;
        AddResultRow(pJob, false);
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
        AddResultRow(pJob, false);
        return;
    }
}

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
    int row = m_listResults.InsertItem(m_listResults.GetItemCount(), pJob->m_object.m_strText.c_str());
    m_listResults.SetItemText(row, 1, texts.pszStatus);
    m_listResults.SetItemText(row, 2, texts.bThreatName ? pJob->m_result.m_szName : "");
    m_listResults.SetItemText(row, 3, action);
}

void CScanProgressPage::OnAbortScan() {
    m_bAborted = 1;
    // Until the finished record sets the end, a report names the moment of the abort.
    m_timeEnded = Now();
    if (StopScan()) SetButtons(false);
}

void CScanProgressPage::OnSaveReport() {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", m_hWnd);
    if (dialog.DoModal() != IDOK) return;
    // A file that cannot be written is left as it was, without a message.
    WriteTextFileWhole(dialog.GetPathName(), FormatScanReport(ReportData()));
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
    for (int row = 0; row < m_listResults.GetItemCount(); ++row)
        d.rows.push_back({m_listResults.GetItemText(row, 0), m_listResults.GetItemText(row, 1),
                          m_listResults.GetItemText(row, 2)});
    return d;
}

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

void CScanProgressPage::SetButtons(bool bRunning) {
    ::EnableWindow(GetDlgItem(IDC_PROGRESS_ABORT), bRunning);
    ::EnableWindow(GetDlgItem(IDC_PROGRESS_SAVE_REPORT), !bRunning);
}
