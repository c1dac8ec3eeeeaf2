// One download: new bases from the update source installed into the bases folder, reported through the journal.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sdk/updater/UpdaterApi.h"

class CUpdateRun {
public:
    // Either callback may be null; the run then reports nothing through it.
    CUpdateRun(UpdaterJournalFn journal, UpdaterLogFn log) : m_journal(journal), m_log(log) {}
    CUpdateRun(const CUpdateRun&) = delete;
    CUpdateRun& operator=(const CUpdateRun&) = delete;

    // Reads the folders from the caller's settings record now, not earlier: the caller fills
    // them after initialising. The update source comes from the settings file next to this
    // library. Returns 0, kUpdNothingToUpdate or the failure, after the journal's completion
    // report with the same code.
    LONG Run(const BYTE* pSettings, const std::string& strEngineFolder);

private:
    // A valid source file that is newer than the installed one of its name, or has a new name.
    struct COffer {
        std::string strName;
        std::string strContent;  // the bytes that were validated, and so the ones installed
        bool bReplaces = false;
    };

    LONG Download(const BYTE* pSettings);
    // The newer files; false when the source holds no valid bases file at all.
    bool SelectOffers(const std::string& strSource, const std::string& strBases, std::vector<COffer>& offers);
    LONG Install(const COffer& offer, const std::string& strBases, const std::string& strDownload);
    LONG Fail(LONG nResult, const char* pszText);
    void Progress(LONG nCode, const char* pszText);
    void Log(const char* pszFormat, ...);

    UpdaterJournalFn m_journal;
    UpdaterLogFn m_log;
};
