// CScanProgressPage: a quick scan while it runs and after: the folder and file in hand, the
// counters, the files with findings, deletion of infected files, and the report.
#pragma once

#include "Plugins/PluginZNT/console/FileScanThread.h"
#include "Plugins/PluginZNT/console/PluginPage.h"
#include "Plugins/PluginZNT/console/ScanReport.h"
#include "framework/Controls.h"
#include "framework/DateTime.h"
#include "framework/ListCtrl.h"
#include "framework/UniqueHandle.h"

class CQuickScanPage;

class CScanProgressPage : public CPluginPage {
public:
    CScanProgressPage();
    // Ends a scan that still runs (EndScan).
    ~CScanProgressPage() override;

    bool Apply() override { return true; }
    // Resets the page and starts the worker on the path; false, changing nothing, while a
    // scan runs.
    bool StartScan(const char* pszPath, CQuickScanPage* pPage);
    bool IsScanning() const { return m_pWorker != nullptr; }
    // Asks the worker to stop; false without a worker.
    bool StopScan();
    // Stops the worker and handles the records it posted, their deletions and counts, while
    // waiting a few seconds at most for its thread; then destroys it. A page that stays shows
    // the scan as aborted and over. False when a worker is still running (its engine call
    // never returned): it is left to its thread, and the engine must stay loaded.
    bool EndScan();

    virtual LRESULT OnScanProgress(CScanJob* pJob);
    virtual void OnAbortScan();
    virtual void OnSaveReport();
    void AddResultRow(const CScanJob* pJob, bool bDeleted);
    // The figures and rows that a report of the page's present state shows.
    ScanReportData ReportData() const;

    CProgressCtrl m_progress;
    CListCtrl m_listResults;
    CString m_strFiles = "0";
    CString m_strFolders = "0";
    CString m_strDeleted = "0";
    CString m_strIgnored = "0";
    CString m_strCleaned = "0";
    CString m_strClean = "0";
    CString m_strSuspicious = "0";
    CString m_strInfected = "0";
    CString m_strNotScanned = "0";
    CString m_strErrors = "0";
    CString m_strAccessDenied = "0";
    CString m_strPasswordProtected = "0";
    CString m_strCorrupted = "0";
    CString m_strFolder;
    CString m_strFile;
    CFileScanThread* m_pWorker = nullptr;  // owned
    COleDateTime m_timeStarted;
    COleDateTime m_timeEnded;
    CString m_strScanPath;
    BYTE m_bAborted = 0;
    BYTE m_bArchives = 1;
    BYTE m_bPacked = 1;
    BYTE m_bEmailDatabases = 1;
    BYTE m_bEmailPlain = 1;
    BYTE m_bHeuristic = 0;
    BYTE m_bSubFolders = 1;
    int m_nHeuristicLevel = int(kScanFlagHeuristicLow);
    int m_nFiles = 0;
    int m_nFolders = 0;
    int m_nDeleted = 0;
    int m_nIgnored = 0;
    int m_nCleaned = 0;
    int m_nClean = 0;
    int m_nSuspicious = 0;
    int m_nInfected = 0;
    int m_nPasswordProtected = 0;
    int m_nNotScanned = 0;
    int m_nErrors = 0;
    int m_nAccessDenied = 0;
    int m_nCorrupted = 0;
    int m_nAction = 4;  // QuickScanAction

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT OnScanProgressMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // The window goes: a scan still running is ended while its records can still be drained.
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Counts one record, lists its row and deletes its file, without painting.
    void HandleRecord(const CScanJob& job);
    void HandleResult(const CScanJob& job);
    // Paints the counters, the paths and the bar now, or within the display interval.
    void ShowProgressSoon();
    void ShowProgress();
    // Handles every record waiting in the page's queue, without painting.
    void HandleWaitingRecords();
    // Stops the worker and handles its records until its thread ends; false when it has
    // not ended within the bounded wait.
    bool StopAndDrain();
    // The counter of a finding that is shown as a row and otherwise ignored.
    int* FindingCounter(int nKind);
    // Each counter's text: its decimal form.
    void UpdateCounterTexts();
    void SetTitle(const char* pszTitle);
    void SetButtons(bool bRunning);
    // Waits for the worker's thread and destroys the worker.
    void DestroyWorker();
    // EndScan's work without touching the page; false when a worker was left running.
    bool DiscardScan();
    // Buttons, end time, title and the Quick scan page's controls of a scan that is over.
    void ShowScanOver();

    // Where the worker's records go: the record window, or the page itself without one.
    HWND RecordTarget() const;

    // A message-only window of the page that takes the worker's records: the framework's
    // routing of each message to the page costs the system several look-ups a record.
    CUniqueWindow m_recordWindow;
    int m_nPosition = 0;
    DWORD m_dwLastShown = 0;
    bool m_bShowPending = false;
    // A worker whose engine call never returned was left to its thread.
    bool m_bWorkerLeftRunning = false;
};

// The bar and the counters are painted at most this often while records come.
constexpr DWORD kDisplayIntervalMs = 50;
// How long the end of a scan waits for a worker that does not stop.
constexpr DWORD kEndScanWaitMs = 3000;

// Moves the file to the recycle bin through the shell; true on success. The path goes whole.
bool DeleteToRecycleBin(const wchar_t* pszPath);
// Deletes the file only when its path still names what the walk found: no folder, no other
// kind of link, the same size and last-write time. True when it was deleted.
bool DeleteScannedFile(const CFileFacts& facts);
