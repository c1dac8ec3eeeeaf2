#include "Plugins/PluginZNT/settings/UpdaterProxy.h"

#include <utility>

CUpdaterProxy::CUpdaterProxy() : m_strAddress("localhost"), m_block{} {
    m_block.bAutoDetect = 1;
    m_block.nPort = 80;
    m_block.pszAddress = m_strAddress.c_str();
}

CUpdaterProxy::CUpdaterProxy(const CUpdaterProxy& other) : m_block{} { *this = other; }

CUpdaterProxy& CUpdaterProxy::operator=(const CUpdaterProxy& other) {
    m_strAddress = other.m_strAddress;
    m_strPassword = other.m_strPassword;
    m_strLoginName = other.m_strLoginName;
    m_block = other.m_block;
    PointBlockAtStrings();
    return *this;
}

void CUpdaterProxy::Swap(CUpdaterProxy& other) noexcept {
    m_strAddress.swap(other.m_strAddress);
    m_strPassword.swap(other.m_strPassword);
    m_strLoginName.swap(other.m_strLoginName);
    std::swap(m_block, other.m_block);
    PointBlockAtStrings();
    other.PointBlockAtStrings();
}

void CUpdaterProxy::PointBlockAtStrings() noexcept {
    m_block.pszAddress = m_strAddress.c_str();
    m_block.pszLoginName = m_strLoginName.c_str();
    m_block.pszPassword = m_strPassword.c_str();
}

void CUpdaterProxy::SetAddress(const char* pszAddress) {
    m_strAddress = pszAddress ? pszAddress : "";
    m_block.pszAddress = m_strAddress.c_str();
}

void CUpdaterProxy::SetLoginName(const char* pszLoginName) {
    m_strLoginName = pszLoginName ? pszLoginName : "";
    m_block.pszLoginName = m_strLoginName.c_str();
}

void CUpdaterProxy::SetPassword(const char* pszPassword) {
    m_strPassword = pszPassword ? pszPassword : "";
    m_block.pszPassword = m_strPassword.c_str();
}
