// The quick scan's text report: its contents from the progress page's figures and rows,
// and a file written whole or not at all.
#pragma once

#include <vector>

#include "framework/DateTime.h"
#include "framework/String.h"

struct ScanReportRow {
    CString strFile;
    CString strStatus;
    CString strAdditional;
};

struct ScanReportData {
    CString strScanPath;
    COleDateTime timeStarted;
    COleDateTime timeEnded;
    bool bAborted = false;
    int nFiles = 0;
    int nFolders = 0;
    int nDeleted = 0;
    int nIgnored = 0;
    int nCleaned = 0;
    int nClean = 0;
    int nSuspicious = 0;
    int nNotScanned = 0;
    int nErrors = 0;
    int nAccessDenied = 0;
    int nCorrupted = 0;
    int nPasswordProtected = 0;
    std::vector<ScanReportRow> rows;
};

// The report's lines, each ending in "\n".
CString FormatScanReport(const ScanReportData& data);
// Writes the text with "\r\n" line ends into a new file of the target's folder and renames
// it over the target, so the target holds the old file or the whole new one. False, and
// no file left behind, when any step fails; then the system's error code goes to pdwError.
bool WriteTextFileWhole(const char* pszPath, const CString& text, DWORD* pdwError = nullptr);
// "The report could not be saved to <path>." and the system's reason, for the user.
CString SaveFailureText(const char* pszPath, DWORD dwError);
