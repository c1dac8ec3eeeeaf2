#include "Plugins/PluginZNT/settings/PluginConfig.h"

#include <cstring>

CPluginConfig::CPluginConfig() {
    std::memset(&m_info, 0, sizeof m_info);
    std::memset(m_actions, 0, sizeof m_actions);
}

CPluginConfig& CPluginConfig::operator=(const CPluginConfig& source) {
    if (this != &source) CPluginConfigSnapshot::operator=(source);
    return *this;
}
