// CAppStateScope: puts the application object's settings back as they were when the scope
// began, whatever a test changed: the settings block with its last error and overrides, the
// logging switches, the engine information and the lock time-out.
#pragma once

#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/settings/PluginConfig.h"
#include "framework/DateTime.h"

class CAppStateScope {
public:
    CAppStateScope();
    ~CAppStateScope();
    CAppStateScope(const CAppStateScope&) = delete;
    CAppStateScope& operator=(const CAppStateScope&) = delete;

private:
    CPluginConfigSnapshot m_config;
    CLastError m_lastError;
    std::list<COverride> m_overrides;
    int m_switches[8];  // the logging switches and the refresh setting
    DWORD m_dwHostApiVersion;
    DWORD m_dwLockTimeout;
    std::string m_strStatus;
    int m_nEngines;
    int m_nQueues;
    BYTE m_bBasesFolderKnown;
    std::string m_strEngineVersion;
    int m_nBasesRecords;
    COleDateTime m_basesDate;
};
