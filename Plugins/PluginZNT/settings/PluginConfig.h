// CPluginConfig: the settings block that every scanning interface copies at creation,
// with the plug-in information record that the host reads.
#pragma once

#include <windows.h>

#include <list>
#include <string>

#include "Plugins/PluginZNT/settings/LastError.h"
#include "Plugins/PluginZNT/settings/Override.h"
#include "Plugins/PluginZNT/settings/ResponseTemplate.h"
#include "Plugins/PluginZNT/settings/UpdaterProxy.h"
#include "sdk/engine/EngineApi.h"
#include "sdk/host/PluginInfo.h"

enum EngineState {
    ENGINE_NONE = 0,
    ENGINE_NOT_LOADED = 1,
    ENGINE_LOADED = 16,
    ENGINE_FAILED = 33,
    ENGINE_READY = 48,
};

// m_actions[0]
enum ViralHandlingMode { VIRAL_QUARANTINE = 0, VIRAL_DISCARD = 1, VIRAL_CUSTOM = 3 };
// m_actions[2..12]
enum ResultAction { ACTION_QUARANTINE = 0, ACTION_DISCARD = 1, ACTION_PASS = 2 };

// Indexes of m_actions.
enum ActionIndex {
    ACT_MODE = 0,
    ACT_CLEAN = 1,
    ACT_NOT_SCANNED = 2,
    ACT_UNEXPECTED_FAILURE = 3,
    ACT_SUSPICIOUS = 4,
    ACT_CLEANED = 5,
    ACT_INFECTED = 6,
    ACT_UNKNOWN = 7,
    ACT_CORRUPTED = 8,
    ACT_PASSWORD_PROTECTED = 9,
    ACT_CANCELLED = 10,
    ACT_ACCESS_DENIED = 11,
    ACT_SKIPPED = 12,
    ACT_COUNT = 13,
};

// The members of the settings block that a snapshot copy takes over. Its copy is the
// compiler's own, so it takes every member: one added here is copied too. (The proxy record's
// own copy points its block at the copy's strings.)
struct CPluginConfigSnapshot {
    PluginInfo m_info;  // filled by the application object's constructor
    int m_nEngineState = ENGINE_NONE;
    int m_nConsoleEngineState = ENGINE_NONE;
    BYTE m_bConsole = 0;
    BYTE m_bSelectNewUsers = 0;
    std::string m_strEngineFolder;
    std::string m_strBasesFolder;
    int m_actions[ACT_COUNT];  // filled by the application object's constructor
    BYTE m_bScanSynchronous = 0;
    BYTE m_bScanPacked = 1;
    BYTE m_bScanArchives = 1;
    BYTE m_bScanEmailDatabase = 1;
    BYTE m_bScanEmailPlain = 1;
    BYTE m_bScanHeuristic = 0;
    BYTE m_bScanRedundant = 0;
    int m_nHeuristicLevel = kScanFlagHeuristicLow;
    CResponseTemplateMap m_responses;
    BYTE m_bApplyToAllUsers = 1;
    CUpdaterProxy m_proxy;
};

// The members of the settings block that a snapshot copy leaves as they are.
struct CPluginConfigRecords {
    CLastError m_lastError{CLastError::kNoFailure, "", ""};
    std::list<COverride> m_overrides;
};

class CPluginConfig : public CPluginConfigSnapshot, public CPluginConfigRecords {
public:
    CPluginConfig();
    CPluginConfig(const CPluginConfig&) = delete;
    // The snapshot copy: every member of CPluginConfigSnapshot; the destination keeps its own
    // last-error record and overrides.
    CPluginConfig& operator=(const CPluginConfig& source);
};
