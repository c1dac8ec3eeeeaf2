// CUpdaterProxy: the updater's proxy settings with the raw block handed to the updater library.
#pragma once

#include <windows.h>

#include <string>

#pragma pack(push, 1)
// The updater library's layout: 24 bytes, 4-byte pointers.
struct UpdaterProxyBlock {
    BYTE bUse;
    BYTE bAutoDetect;
    BYTE padding1[2];
    const char* pszAddress;
    INT32 nPort;
    const char* pszLoginName;
    const char* pszPassword;
    BYTE bBypassLocal;
    BYTE bRequiresAuth;
    BYTE bUseNtlm;
    BYTE padding2;
};
#pragma pack(pop)
static_assert(sizeof(UpdaterProxyBlock) == 24, "UpdaterProxyBlock is the updater's 24-byte record");

class CUpdaterProxy {
public:
    CUpdaterProxy();
    // The block's text pointers always refer to this record's own strings.
    CUpdaterProxy(const CUpdaterProxy& other);
    CUpdaterProxy& operator=(const CUpdaterProxy& other);

    void SetAddress(const char* pszAddress);
    void SetLoginName(const char* pszLoginName);
    void SetPassword(const char* pszPassword);

    std::string m_strAddress;
    std::string m_strPassword;
    std::string m_strLoginName;
    UpdaterProxyBlock m_block;
};
