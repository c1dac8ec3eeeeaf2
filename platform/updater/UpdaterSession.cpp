/*
 * Keeps what the caller has set up and starts each download from a copy of it. m_runMutex is held
 * for a whole download, m_stateMutex just while the state is copied or changed. A callback can
 * therefore change the state during a run, and the change takes effect with the next download.
 */
#include "platform/updater/UpdaterSession.h"

#include "platform/updater/UpdateRun.h"

LONG CUpdaterSession::Initialize(const BYTE* pSettings, UpdaterJournalFn journal, const char* pszEngineFolder) {
    if (!pSettings || !journal) return E_INVALIDARG;
    std::string folder = pszEngineFolder ? pszEngineFolder : "";
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The log callback is left alone, so SetLogCallback may come before or after this call.
    m_state.pSettings = pSettings;
    m_state.journal = journal;
    m_state.strEngineFolder = std::move(folder);
    return S_OK;
}

LONG CUpdaterSession::SetLogCallback(UpdaterLogFn log) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_state.log = log;
    return S_OK;
}

LONG CUpdaterSession::DoDownload() {
    std::unique_lock<std::mutex> run(m_runMutex, std::try_to_lock);
    // A journal callback that starts another download would otherwise wait for itself.
    if (!run.owns_lock()) return HRESULT_FROM_WIN32(ERROR_BUSY);
    CState state;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        state = m_state;
    }
    if (!state.pSettings) return E_UNEXPECTED;
    return CUpdateRun(state.journal, state.log).Run(state.pSettings, state.strEngineFolder);
}

LONG CUpdaterSession::Uninitialize() {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_state = CState();
    return S_OK;
}

CUpdaterSession& TheUpdater() {
    // Created on the first call; the language makes that initialisation thread-safe.
    static CUpdaterSession session;
    return session;
}
