// CAppStateScope: puts the application object's state back as it was when the scope began,
// whatever a test changed: the plain state block, the settings block with its last error and
// overrides, the user tree and the lock time-out.
#pragma once

#include <windows.h>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"

class CAppStateScope {
public:
    CAppStateScope();
    ~CAppStateScope();
    CAppStateScope(const CAppStateScope&) = delete;
    CAppStateScope& operator=(const CAppStateScope&) = delete;

private:
    // Each group is copied whole by the compiler; the user tree, which owns its entries, deeply.
    CPluginAppState m_state;
    CPluginConfigSnapshot m_config;
    CPluginConfigRecords m_configRecords;
    CUserList m_users;
    DWORD m_dwLockTimeout;  // the lock's, which stays with its handle in the lockable base
};
