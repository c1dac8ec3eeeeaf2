// The library's state between the caller's calls: the settings record, the callbacks and the engine folder.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "sdk/updater/UpdaterApi.h"

class CUpdaterSession {
public:
    CUpdaterSession() = default;
    CUpdaterSession(const CUpdaterSession&) = delete;
    CUpdaterSession& operator=(const CUpdaterSession&) = delete;

    // Keeps the record's address without reading it: the caller fills it afterwards.
    // E_INVALIDARG for a null record or journal callback.
    LONG Initialize(const BYTE* pSettings, UpdaterJournalFn journal, const char* pszEngineFolder);
    LONG SetLogCallback(UpdaterLogFn log);
    // Runs on the caller's thread. E_UNEXPECTED when not initialised, and
    // HRESULT_FROM_WIN32(ERROR_BUSY) while another download runs.
    LONG DoDownload();
    // Forgets the record and both callbacks; again when already done.
    LONG Uninitialize();

private:
    struct CState {
        const BYTE* pSettings = nullptr;
        UpdaterJournalFn journal = nullptr;
        UpdaterLogFn log = nullptr;
        std::string strEngineFolder;
    };

    std::mutex m_stateMutex;  // guards m_state, never held while a callback runs
    CState m_state;
    std::mutex m_runMutex;  // one download at a time
};

CUpdaterSession& TheUpdater();
