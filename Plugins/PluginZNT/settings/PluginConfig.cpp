#include "Plugins/PluginZNT/settings/PluginConfig.h"

#include <cstring>

CPluginConfig::CPluginConfig() {
    std::memset(&m_info, 0, sizeof m_info);
    std::memset(m_actions, 0, sizeof m_actions);
}

CPluginConfig& CPluginConfig::operator=(const CPluginConfig& source) {
    if (this == &source) return *this;
    m_info = source.m_info;
    m_nEngineState = source.m_nEngineState;
    m_nConsoleEngineState = source.m_nConsoleEngineState;
    m_bConsole = source.m_bConsole;
    m_bSelectNewUsers = source.m_bSelectNewUsers;
    m_strEngineFolder = source.m_strEngineFolder;
    m_strBasesFolder = source.m_strBasesFolder;
    std::memcpy(m_actions, source.m_actions, sizeof m_actions);
    m_bScanSynchronous = source.m_bScanSynchronous;
    m_bScanPacked = source.m_bScanPacked;
    m_bScanArchives = source.m_bScanArchives;
    m_bScanEmailDatabase = source.m_bScanEmailDatabase;
    m_bScanEmailPlain = source.m_bScanEmailPlain;
    m_bScanHeuristic = source.m_bScanHeuristic;
    m_bScanRedundant = source.m_bScanRedundant;
    m_nHeuristicLevel = source.m_nHeuristicLevel;
    m_bApplyToAllUsers = source.m_bApplyToAllUsers;
    m_responses.m_map = source.m_responses.m_map;
    m_proxy = source.m_proxy;
    return *this;
}
