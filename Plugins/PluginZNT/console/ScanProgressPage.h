// CScanProgressPage: a quick scan while it runs and after: the folder and file in hand, the
// counters, the files with findings, deletion of infected files, and the report.
#pragma once

#include "Plugins/PluginZNT/console/FileScanThread.h"
#include "Plugins/PluginZNT/console/PluginPage.h"
#include "Plugins/PluginZNT/console/ScanReport.h"
#include "framework/Controls.h"
#include "framework/DateTime.h"
#include "framework/ListCtrl.h"

class CQuickScanPage;

class CScanProgressPage : public CPluginPage {
public:
    CScanProgressPage();
    // Ends a scan that still runs (EndScan).
    ~CScanProgressPage() override;

    bool Apply() override { return true; }
    // Resets the page and starts the worker on the path; only while no scan runs.
    bool StartScan(const char* pszPath, CQuickScanPage* pPage);
    // Asks the worker to stop; false without a worker.
    bool StopScan();
    // Stops the worker, waits for its thread, frees the records it posted that were not
    // handled yet and destroys it. Nothing is posted to the page after this. A page that
    // stays shows the scan as aborted and over.
    void EndScan();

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
    int m_nHeuristicLevel = 0x2000;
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
    // The window goes: a scan still running is ended while its records can still be drained.
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void HandleResult(const CScanJob* pJob);
    // The counter of a finding that is shown as a row and otherwise ignored.
    int* FindingCounter(int nKind);
    // Each counter's text: its decimal form.
    void UpdateCounterTexts();
    void SetTitle(const char* pszTitle);
    void SetButtons(bool bRunning);
    // Waits for the worker's thread and destroys the worker.
    void DestroyWorker();
    // EndScan's work without touching the page; false when no scan runs.
    bool DiscardScan();
    // Buttons, end time, title and the Quick scan page's controls of a scan that is over.
    void ShowScanOver();
};

// Moves the file to the recycle bin through the shell; true on success. The path goes whole.
bool DeleteToRecycleBin(const char* pszPath);
