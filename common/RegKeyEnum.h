// CRegKeyEnum: walks the names of the subkeys of one registry key.
#pragma once

#include <windows.h>

#include <string>

#include "common/RegKey.h"

// Usage: for (const char* p = e.Next(); p; p = e.Next()) { ... }. A returned name stays
// valid until the next call of Next or the enumerator's end. Belongs to one thread.
class CRegKeyEnum {
public:
    // Opens root\path for reading; a key that cannot be opened gives an empty walk.
    CRegKeyEnum(HKEY hRoot, const char* pszPath);
    CRegKeyEnum(const CRegKeyEnum&) = delete;
    CRegKeyEnum& operator=(const CRegKeyEnum&) = delete;

    // The next subkey's name, or NULL at the end; after the end it stays NULL.
    const char* Next();
    // The current subkey's name, or NULL before the first step and after the end.
    const char* GetCurrent() const;

private:
    CRegKey m_key;  // null when the key cannot be opened
    std::string m_strCurrent;
    int m_nIndex = 0;
};
