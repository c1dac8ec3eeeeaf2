/*
 * Carries the host's C entry points and the part of the application object behind them: start-up,
 * the registry of live interfaces and the locked sections. PlugApiVersion has to come first,
 * because the version it stores opens the gate that PlugStart, PlugFabricateInterface and others
 * test. An interface object ends in its own destructor, which comes back to InterfaceRemove under
 * the application lock. One live object at most is the log target, whose label the application's
 * own log lines bear.
 */
#include "Plugins/PluginZNT/PluginZNT.h"

#include <cstdarg>
#include <cstring>
#include <exception>

#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "common/Log.h"
#include "common/LockWrappers.h"
#include "sdk/host/PluginExports.h"

#ifndef ZNT_COMPANY_NAME
#define ZNT_COMPANY_NAME "Tendrix Software"
#endif
#ifndef ZNT_MAKER_WEB_ADDRESS
#define ZNT_MAKER_WEB_ADDRESS "http://www.tendrix.example/"
#endif

const char kDisplayName[] = "Zanthor AntiVirus 3.0.5 for Veltrane";
const char kPluginInfoName[] = "Zanthor AV for Veltrane";
const char kCompanyName[] = ZNT_COMPANY_NAME;
const char kMakerWebAddress[] = ZNT_MAKER_WEB_ADDRESS;

namespace {
const char kInvalidVersionName[] = "Invalid Veltrane Engine Version";
const char kLockName[] = "Zanthor Core";
constexpr DWORD kPluginApiVersion = 2;

// The stored version starts at 0, so the gate is shut until PlugApiVersion has run; a host that
// reports 1 stays locked out, one that reports 2 or 3 passes.
bool GateOpen() { return theApp.m_dwHostApiVersion >= kPluginApiVersion; }

}  // namespace

// Constructed after every other static object of the plug-in (those carry an explicit
// initialisation priority) and so destroyed before them.
CPluginApp theApp;

CPluginApp::CPluginApp() {
    m_config.m_actions[ACT_CLEANED] = ACTION_PASS;
    PluginInfo& info = m_config.m_info;
    info.dwInfo[2] = 1;
    info.dwInfo[3] = 1;
    info.dwInfo[4] = 2;
    std::strncpy(info.szName, kPluginInfoName, sizeof info.szName - 1);
    std::strncpy(info.szCompany, kCompanyName, sizeof info.szCompany - 1);
    LogGates gates;
    // The log gets the addresses of these switches, not their values, which ties it to this
    // object's lifetime; the destructor puts an empty set in their place.
    gates.pSessionLoggingCapable = &m_bSessionLoggingCapable;
    gates.pLoggingEnabled = &m_bLoggingEnabled;
    gates.pLogDebug = &m_bLogDebug;
    gates.pConsole = &m_config.m_bConsole;
    SetLogGates(gates);
}

CPluginApp::~CPluginApp() {
    try {
        UnloadEngine();
    } catch (...) {
    }
    m_hHtmlHelp.Reset();
    m_pfnHtmlHelp = nullptr;
    SetLogGates(LogGates());
}

void CPluginApp::LogTargetLine(int nLevel, BOOL bTrace, const char* pszText) noexcept {
    m_logTargetLabel.Line(nLevel, bTrace, pszText);
}

void CPluginApp::LogTrace(const char* pszFormat, ...) noexcept {
    if (!m_bLogDebug) return;
    va_list args;
    va_start(args, pszFormat);
    m_logTargetLabel.VPrintf(LOG_TRACE, TRUE, pszFormat, args);
    va_end(args);
}

void CPluginApp::LabelChanged(const ZanthorDataScanningInterface* pInterface) noexcept {
    // Interfaces other than the target fall through here, so another stream's new source cannot
    // relabel the application's lines.
    if (pInterface && pInterface == m_pLogTarget)
        m_logTargetLabel.Publish(pInterface->m_dwClientAddress, &pInterface->m_strUser);
}

bool CPluginApp::OnStartup(bool bService, bool bFirstStart) {
    LogTrace("PluginZNT: OnStartup");
    if (bFirstStart) {
        LogTrace("First run, reading registry...");
        m_config.m_bSelectNewUsers = !LoadSettings();
    }
    m_config.m_bConsole = bService ? 0 : 1;
    if (!bService) return true;

    ComputeEngineFolders();
    LogTrace("Calling InitialiseZanthor");
    InitialiseZanthor();
    Refresh();
    // With a ready engine, Refresh has worded the status by the bases that it found.
    if (m_config.m_nEngineState < ENGINE_READY) m_strStatus = m_config.m_lastError.m_strMessage;
    // The start counts as successful in every state but ENGINE_NONE, so the host can get true
    // while the engine is not ready; the status text then holds the last error.
    return m_config.m_nEngineState != ENGINE_NONE;
}

ZanthorDataScanningInterface* CPluginApp::InterfaceAdd() {
    CAppLockSection section(kLockInterfaceAdd, CAppLockSection::kLogTarget);
    if (!section.Locked()) return nullptr;
    ZanthorDataScanningInterface* p = nullptr;
    try {
        // Built inside the section because the constructor takes its settings from
        // theApp.m_config.
        p = new ZanthorDataScanningInterface;
    } catch (...) {
        section.SetFailureNote("InterfaceAdd (Failure to obtain)");
        return nullptr;
    }
    // Only an interface added at count 0 becomes the target. If A is the target and goes while B
    // lives, a new C does not take its place; the next target comes once the count is back at 0.
    if (m_nInterfaces == 0) {
        m_pLogTarget = p;
        LabelChanged(p);
    }
    ++m_nInterfaces;
    if (m_bLogDebug) LogSessionPrintf(m_pLogTarget, LOG_TRACE, FALSE, "[%p] Interface Created (%d)", p, m_nInterfaces);
    return p;
}

// Runs twice for a release by the host: the call with false only deletes, and the destructor then
// calls again with true, holding the lock, to leave the registry. The count therefore drops once
// per object, also when Release starts the deletion.
bool CPluginApp::InterfaceRemove(ZanthorDataScanningInterface* pInterface, bool bAlreadyDestroying) {
    if (!pInterface) return true;
    if (!bAlreadyDestroying) {
        delete pInterface;  // the destructor throws nothing
        return true;
    }
    if (m_pLogTarget == pInterface) {
        m_pLogTarget = nullptr;
        m_logTargetLabel.Publish(0, nullptr);
    }
    --m_nInterfaces;
    return true;
}

CAppLockSection::CAppLockSection(const LockPlace& place, const ZanthorDataScanningInterface* pLabel)
    : m_place(place), m_pLabel(pLabel), m_bTargetLabel(false) {
    Enter();
}

CAppLockSection::CAppLockSection(const LockPlace& place, LogTargetLabel)
    : m_place(place), m_pLabel(nullptr), m_bTargetLabel(true) {
    Enter();
}

void CAppLockSection::Enter() {
    Trace("Obtaining", m_place.pszName);
    SetLockLocation(m_place.pszFile, m_place.nLine);
    m_bLocked = theApp.Lock();
}

CAppLockSection::~CAppLockSection() {
    // The traces come before Unlock, so that an interface's address and user are still read under
    // a lock that was obtained.
    Trace("Releasing", m_place.pszName);
    if (m_pszFailureNote) Trace("Releasing", m_pszFailureNote);
    if (m_bLocked) theApp.Unlock();
}

void CAppLockSection::Trace(const char* pszVerb, const char* pszPlace) const noexcept {
    if (!theApp.m_bLogDebug) return;
    // The target's lines use the published label and do not touch the interface object; the others
    // read m_pLabel itself, which must outlive the section.
    if (m_bTargetLabel)
        theApp.LogTrace("%s lock in %s", pszVerb, pszPlace);
    else
        LogSessionPrintf(m_pLabel, LOG_TRACE, TRUE, "%s lock in %s", pszVerb, pszPlace);
}

// The host's entry points: the C calling convention, undecorated names, and no exception
// ever leaves them.
extern "C" {

IDataScanningInterface* PlugFabricateInterface() {
    if (!GateOpen()) return nullptr;
    try {
        return theApp.InterfaceAdd();
    } catch (...) {
        return nullptr;
    }
}

int PlugReleaseInterface(IDataScanningInterface* pInterface) {
    if (!GateOpen()) return 0;
    try {
        return theApp.InterfaceRemove(static_cast<ZanthorDataScanningInterface*>(pInterface), false) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Both flags reach OnStartup inverted: PlugStart(0, 0) is a first start as a service, PlugStart(1,
// 1) a later start of the console, which touches no engine.
int PlugStart(int nConsole, int nNotFirstRun) {
    if (!GateOpen()) return 0;
    try {
        theApp.m_strLockName = kLockName;
        // A later service start reads no registry: keep the custom templates it holds.
        if (!theApp.m_config.m_bConsole) theApp.LoadDefaultResponses(nNotFirstRun == 0);
        return theApp.OnStartup(nConsole == 0, nNotFirstRun == 0) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int PlugStop() {
    try {
        theApp.Stop();
    } catch (...) {
    }
    return 1;
}

int PlugMode() { return 2; }

DWORD PlugApiVersion(DWORD dwHostVersion) {
    theApp.m_dwHostApiVersion = dwHostVersion;
    return kPluginApiVersion;
}

const char* PlugDisplayName() { return GateOpen() ? kDisplayName : kInvalidVersionName; }

bool PlugSupportsService(int nService) {
    if (!GateOpen()) return false;
    switch (nService) {
        case 2:
        case 3:
        case 5:
        case 24:
        case 27:
            return true;
        default:
            return false;
    }
}

}  // extern "C"
