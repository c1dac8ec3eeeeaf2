#include "tests/support/AppStateScope.h"

#include <iterator>

#include "Plugins/PluginZNT/PluginZNT.h"

namespace {

int CPluginApp::* const kSwitches[] = {
    &CPluginApp::m_bSessionLoggingCapable, &CPluginApp::m_bLoggingEnabled,   &CPluginApp::m_bLogRequestBlocked,
    &CPluginApp::m_bLogDatabaseUpdates,    &CPluginApp::m_bLogConfigChanges, &CPluginApp::m_bLogDebug,
    &CPluginApp::m_bLogRequestAllowed,     &CPluginApp::m_nAutoRefresh,
};

}  // namespace

CAppStateScope::CAppStateScope()
    : m_config(theApp.m_config),
      m_lastError(theApp.m_config.m_lastError),
      m_overrides(theApp.m_config.m_overrides),
      m_dwHostApiVersion(theApp.m_dwHostApiVersion),
      m_dwLockTimeout(theApp.m_dwLockTimeout),
      m_strStatus(theApp.m_strStatus),
      m_nEngines(theApp.m_nEngines),
      m_nQueues(theApp.m_nQueues),
      m_bBasesFolderKnown(theApp.m_bBasesFolderKnown),
      m_strEngineVersion(theApp.m_strEngineVersion),
      m_nBasesRecords(theApp.m_nBasesRecords),
      m_basesDate(theApp.m_basesDate) {
    static_assert(std::size(kSwitches) == sizeof m_switches / sizeof m_switches[0], "one slot a switch");
    for (size_t i = 0; i < std::size(kSwitches); ++i) m_switches[i] = theApp.*kSwitches[i];
}

CAppStateScope::~CAppStateScope() {
    static_cast<CPluginConfigSnapshot&>(theApp.m_config) = m_config;
    theApp.m_config.m_lastError = m_lastError;
    theApp.m_config.m_overrides = m_overrides;
    for (size_t i = 0; i < std::size(kSwitches); ++i) theApp.*kSwitches[i] = m_switches[i];
    theApp.m_dwHostApiVersion = m_dwHostApiVersion;
    theApp.m_dwLockTimeout = m_dwLockTimeout;
    theApp.m_strStatus = m_strStatus;
    theApp.m_nEngines = m_nEngines;
    theApp.m_nQueues = m_nQueues;
    theApp.m_bBasesFolderKnown = m_bBasesFolderKnown;
    theApp.m_strEngineVersion = m_strEngineVersion;
    theApp.m_nBasesRecords = m_nBasesRecords;
    theApp.m_basesDate = m_basesDate;
}
