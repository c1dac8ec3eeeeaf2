#include <string>

#include "Plugins/PluginZNT/PluginModule.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/StreamBufferCache.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/EngineUse.h"
#include "common/ModulePath.h"
#include "sdk/engine/EngineApi.h"

namespace {

constexpr HRESULT ZNT_E_LOAD_FAILED = HRESULT(0x80040067);
constexpr DWORD kInitialiseFlags = 0x05;
constexpr DWORD kHeuristicEngine = 0x20;
// How long a stop waits for the scans in flight.
constexpr DWORD kStopWaitMs = 10000;
// The state from which the bases information may be asked for.
constexpr int kBasesQueryState = 32;

// The status texts of a ready engine. Without bases it finds every stream clean.
const char kReadyStatus[] = "Ready";
const char kNoBasesStatus[] = "Antivirus engine has no valid bases. An update is needed.";

COleDateTime InvalidDate() {
    COleDateTime date(0.0);
    date.m_status = COleDateTime::invalid;
    return date;
}

}  // namespace

void CPluginApp::SetEngineState(int nState) {
    (m_config.m_bConsole ? m_config.m_nConsoleEngineState : m_config.m_nEngineState) = nState;
}

int CPluginApp::GetEngineState() const {
    return m_config.m_bConsole ? m_config.m_nConsoleEngineState : m_config.m_nEngineState;
}

bool CPluginApp::IsEngineAvailable() {
    if (!m_config.m_bConsole) return GetEngineState() >= ENGINE_LOADED;
    if (!LoadEngineLibraryA(m_config.m_strEngineFolder.c_str())) return false;
    UnloadEngineLibrary();
    return true;
}

void CPluginApp::ComputeEngineFolders() {
    m_bBasesFolderKnown = 0;
    // Without the plug-in module the host's executable is named; unreadable, the folder stays empty.
    const std::string engineFolder = GetModuleFolder(FindPluginModule()) + "bin\\";
    m_bBasesFolderKnown = 1;
    m_config.m_strEngineFolder = engineFolder;
    m_config.m_strBasesFolder = engineFolder + "Bases\\";
}

HRESULT CPluginApp::CallZntInitiase() {
    const std::string& bases = m_config.m_strBasesFolder;
    LogTrace("CallZntInitiase Bases:%s  HeuristicEngine:%d", bases.c_str(), m_config.m_bScanHeuristic ? 1 : 0);
    DWORD flags = kInitialiseFlags | (m_config.m_bScanHeuristic ? kHeuristicEngine : 0);
    return ZntInitialize(0, bases.c_str(), flags, 1, 10, 0xFFFFFFFF, &ScanCallback, 0, 1);
}

bool CPluginApp::InitialiseZanthor() {
    // A stop that had to leave the engine to a scan finishes first; while that scan is still
    // inside the engine there is no new start.
    if (g_engineUse.IsClosed()) {
        Stop();
        if (g_engineUse.IsClosed()) return false;
    }
    const char* engine = m_config.m_strEngineFolder.c_str();
    const char* bases = m_config.m_strBasesFolder.c_str();
    LogTrace("InitialiseZanthor - Engine: %s and Bases: %s", engine, bases);
    if (!LoadEngineLibraryA(engine)) {
        LogTrace("zntLoad - failed error %u", unsigned(::GetLastError()));
        m_config.m_lastError.Set(ZNT_E_LOAD_FAILED, "zntLoad", "Antivirus engine unavailable.");
        SetEngineState(ENGINE_NOT_LOADED);
        return false;
    }
    SetEngineState(ENGINE_LOADED);
    LogTrace("Calling zntInitialize - bases = %s", m_bBasesFolderKnown ? bases : "Not specified");
    HRESULT hr = CallZntInitiase();
    LogTrace("zntInitialize - hr = %x", unsigned(hr));
    if (hr == ZNT_E_NO_VALID_BASES) LogTrace("DB path %s does not contain valid bases, please run update", bases);
    if (hr == ZNT_E_NO_VALID_BASES || hr >= 0) {
        SetEngineState(ENGINE_READY);
        ZntAfterInitialise(1);
        return true;
    }
    if (hr == E_FAIL) {
        m_config.m_lastError.Set(hr, "zntInitialize", "The function failed. Unable to Initialize the Zanthor Engine.");
        LogTrace("zntInitialize - The function failed. Unable to Initialize the Zanthor Engine.");
    } else if (hr == E_INVALIDARG) {
        m_config.m_lastError.Set(hr, "zntInitialize", "One of parameters is wrong.");
        LogTrace("zntInitialize - One of parameters is wrong.");
    } else {
        m_config.m_lastError.Set(hr, "zntInitialize", "Unable to initialize Zanthor AntiVirus Interface");
        LogTrace("zntInitialize - Unable to initialize Zanthor AntiVirus Interface (%x)", unsigned(hr));
    }
    SetEngineState(ENGINE_FAILED);
    return false;
}

void CPluginApp::Refresh() {
    CAppLockSection section(kLockRefresh, CAppLockSection::kLogTarget);
    if (!section.Locked() || m_config.m_bConsole) return;
    try {
        if (m_config.m_nEngineState >= ENGINE_LOADED) {
            DWORD dwVersion = 0;
            DWORD dwBuild = 0;
            if (ZntGetVersion(&dwVersion, &dwBuild) >= 0) {
                CString text;
                text.Format("%d.%d.%d.%d", int(dwVersion >> 16), int(dwVersion & 0xFFFF), int(dwBuild >> 16),
                            int(dwBuild & 0xFFFF));
                m_strEngineVersion = text.ToStdString();
            } else {
                m_strEngineVersion = "Unknown";
            }
            LogTrace("Engine available, setting engine version: %s", m_strEngineVersion.c_str());
        }
        if (m_config.m_nEngineState >= kBasesQueryState) {
            EngineBasesRecord record = {};
            if (ZntGetDatabasesInfo(&record) == S_OK && record.nRecords != 0) {
                LogTrace("znteGetDatabasesInfo succeeded");
                m_nBasesRecords = int(record.nRecords);
                // SetDate marks a value that is no date as invalid, with the value 0.
                m_basesDate.SetDate(int(record.nYear), int(record.nMonth), int(record.nDay));
            } else {
                LogTrace("znteGetDatabasesInfo failed");
                m_nBasesRecords = 0;
                m_basesDate = InvalidDate();
            }
        }
        // Worded here, so that bases that an update brings (the engine's reload) show too.
        if (m_config.m_nEngineState >= ENGINE_READY) m_strStatus = m_nBasesRecords ? kReadyStatus : kNoBasesStatus;
    } catch (...) {
    }
}

bool CPluginApp::UnloadEngine() {
    if (GetEngineState() >= ENGINE_READY && ZntDeinitialize() >= 0) SetEngineState(ENGINE_FAILED);
    if (GetEngineState() >= ENGINE_FAILED) {
        UnloadEngineLibrary();
        SetEngineState(ENGINE_NONE);
    }
    return GetEngineState() == ENGINE_NONE;
}

bool CPluginApp::Stop() {
    if (GetEngineState() >= ENGINE_LOADED) {
        // The engine goes only after the scans inside it. One that outlives the wait keeps
        // it: the engine stays loaded and initialised for it, and no new scan is let in.
        if (!g_engineUse.Close(kStopWaitMs)) {
            LogTrace("Stop: %d scans still running after %u ms; the engine stays loaded", g_engineUse.InFlight(),
                     unsigned(kStopWaitMs));
            return true;
        }
        UnloadEngine();
        g_engineUse.Open();
    }
    g_streamBuffers.Empty();
    return true;
}
