// The host's registry work: its session-logging announcement, and a plug-in setting
// changed for one run and put back afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/host/HostRegistryKeys.h"

// Tells plug-ins that this host takes session log lines (SessionLoggingCapable = 1).
// Throws CHostError when the value cannot be written.
void AnnounceSessionLogging();

// Sets one REG_DWORD under HKLM for its lifetime; the destructor restores the old value,
// or removes the value when there was none.
class CScopedRegDword {
public:
    CScopedRegDword(const char* pszKey, const char* pszValue, DWORD dwValue);  // throws CHostError
    ~CScopedRegDword();
    CScopedRegDword(const CScopedRegDword&) = delete;
    CScopedRegDword& operator=(const CScopedRegDword&) = delete;

private:
    std::string m_strKey;
    std::string m_strValue;
    bool m_bHadValue = false;
    DWORD m_dwType = REG_NONE;
    std::string m_oldData;
};
