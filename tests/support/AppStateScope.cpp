#include "tests/support/AppStateScope.h"

#include <memory>

namespace {

void CopyEntries(const CUserMap& source, CUserMap& target) {
    for (const auto& [name, entry] : source) {
        auto copy = std::make_unique<CUserEntry>(entry->m_strName.c_str(), entry->m_strDescription.c_str(),
                                                 entry->m_bGroup, entry->m_nState, entry->m_hostFlag,
                                                 entry->m_hostValue);
        CopyEntries(entry->m_members, copy->m_members);
        target.emplace(name, std::move(copy));
    }
}

}  // namespace

CAppStateScope::CAppStateScope()
    : m_state(theApp), m_config(theApp.m_config), m_configRecords(theApp.m_config),
      m_dwLockTimeout(theApp.m_dwLockTimeout) {
    CopyEntries(g_userList.m_map, m_users.m_map);
    m_users.m_nUsers = g_userList.m_nUsers;
    m_users.m_nGroups = g_userList.m_nGroups;
}

CAppStateScope::~CAppStateScope() {
    static_cast<CPluginAppState&>(theApp) = m_state;
    static_cast<CPluginConfigSnapshot&>(theApp.m_config) = m_config;
    static_cast<CPluginConfigRecords&>(theApp.m_config) = m_configRecords;
    g_userList.Swap(m_users);
    theApp.m_dwLockTimeout = m_dwLockTimeout;
}
