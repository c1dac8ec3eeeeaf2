#include "common/RegKeyEnum.h"

#include "common/Registry.h"

namespace {
constexpr DWORD kNameChars = 260;
}  // namespace

CRegKeyEnum::CRegKeyEnum(HKEY hRoot, const char* pszPath)
    : m_hKey(RegOpenOrCreateKey(hRoot, pszPath, TRUE)), m_owner(m_hKey == hRoot ? nullptr : m_hKey) {}

const char* CRegKeyEnum::Next() {
    DWORD nIndex = DWORD(m_nIndex++);
    char szName[kNameChars];
    DWORD cchName = kNameChars;
    if (!m_hKey ||
        RegEnumKeyExA(m_hKey, nIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        m_strCurrent.clear();
        return nullptr;
    }
    m_strCurrent.assign(szName, cchName);
    return m_strCurrent.c_str();
}

const char* CRegKeyEnum::GetCurrent() const { return m_strCurrent.empty() ? nullptr : m_strCurrent.c_str(); }
