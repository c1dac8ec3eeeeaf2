// CRegKey: the owner of a key opened below a caller's root key; the root itself, which a
// null subkey names, is never closed.
#pragma once

#include <windows.h>

#include "common/Registry.h"
#include "framework/UniqueHandle.h"

class CRegKey {
public:
    // Opened or created as RegOpenOrCreateKey does; Get() is null when that fails.
    CRegKey(HKEY hRoot, const char* pszSubKey, BYTE bOpenOnly)
        : CRegKey(hRoot, RegOpenOrCreateKey(hRoot, pszSubKey, bOpenOnly)) {}
    // Takes a key the caller opened below the root.
    CRegKey(HKEY hRoot, HKEY hOpened) : m_hKey(hOpened), m_owner(hOpened == hRoot ? nullptr : hOpened) {}

    HKEY Get() const { return m_hKey; }
    // Closes an owned key now; Get() is null afterwards.
    void Reset() {
        m_owner.Reset();
        m_hKey = nullptr;
    }

private:
    HKEY m_hKey;
    CUniqueKey m_owner;
};
