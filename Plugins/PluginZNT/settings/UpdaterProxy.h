// CUpdaterProxy: the updater's proxy settings with the raw block handed to the updater library.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/updater/UpdaterApi.h"

class CUpdaterProxy {
public:
    CUpdaterProxy();
    // The block's text pointers always refer to this record's own strings.
    CUpdaterProxy(const CUpdaterProxy& other);
    CUpdaterProxy& operator=(const CUpdaterProxy& other);
    // Exchanges the two records whole, without allocating.
    void Swap(CUpdaterProxy& other) noexcept;

    void SetAddress(const char* pszAddress);
    void SetLoginName(const char* pszLoginName);
    void SetPassword(const char* pszPassword);

    std::string m_strAddress;
    std::string m_strPassword;
    std::string m_strLoginName;
    UpdaterProxyBlock m_block;

private:
    void PointBlockAtStrings() noexcept;
};
