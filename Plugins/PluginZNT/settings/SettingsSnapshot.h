// CSettingsSnapshot: what a settings save writes, copied under the application lock so
// that the registry writes can run without it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Plugins/PluginZNT/settings/PluginConfig.h"

struct SavedUserEntry {
    std::string strName;
    std::string strDescription;
    INT32 bGroup;
    INT32 nState;
};

class CSettingsSnapshot {
public:
    CPluginConfig m_config;               // the overrides included
    std::vector<SavedUserEntry> m_users;  // the tree's top-level entries in name order
    int m_nEngines = 0;
    int m_nQueues = 0;
    int m_nLoggingEnabled = 0;
    DWORD m_dwLogOptions = 0;
    DWORD m_nSequence = 0;  // snapshots are numbered in the order they are taken
};
