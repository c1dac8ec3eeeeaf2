// The updater library under test, loaded from a copy in a scratch engine folder, and a journal that records what it reports.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sdk/updater/UpdaterApi.h"

class CUpdaterLibrary {
public:
    explicit CUpdaterLibrary(const std::string& strPath);
    // Uninitialises first, as a caller does before unloading.
    ~CUpdaterLibrary();
    CUpdaterLibrary(const CUpdaterLibrary&) = delete;
    CUpdaterLibrary& operator=(const CUpdaterLibrary&) = delete;

    HMODULE Module() const { return m_hModule; }
    FARPROC Entry(const char* pszName) const { return GetProcAddress(m_hModule, pszName); }

    LONG InitializeEx(void* pSettings, UpdaterJournalFn journal, const char* pszEngineFolder);
    LONG SetLogCallback(UpdaterLogFn log);
    LONG DoDownload();
    LONG Uninitialize();

private:
    template <class Fn>
    Fn Typed(const char* pszName) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry(pszName)));
    }

    HMODULE m_hModule;
};

// The path of the built library.
std::string UpdaterDllPath();

// One journal report as the test saw it; a null text is kept apart from an empty one.
struct CJournalEntry {
    int nType;
    LONG nCode;
    bool bText;
    std::string strText;

    bool operator==(const CJournalEntry& other) const {
        return nType == other.nType && nCode == other.nCode && bText == other.bText && strText == other.strText;
    }
};
std::ostream& operator<<(std::ostream& out, const CJournalEntry& entry);

CJournalEntry ProgressEntry(LONG nCode, const std::string& strText);
CJournalEntry ProgressEntry(LONG nCode);
CJournalEntry CompletionEntry(LONG nCode);

// The journal callback for the library: records every report, after calling the hook.
int __cdecl RecordJournal(int nType, const UpdaterJournalEvent* pEvent);
void ClearJournal();
const std::vector<CJournalEntry>& Journal();
// Runs inside the callback, while the download waits for it.
void SetJournalHook(std::function<void(const CJournalEntry&)> hook);

// The log callback: keeps the texts.
void __cdecl RecordLog(const char* pszText);
std::vector<std::string>& LogTexts();
