#include "common/RegKeyEnum.h"

namespace {
constexpr DWORD kNameChars = 260;
}  // namespace

CRegKeyEnum::CRegKeyEnum(HKEY hRoot, const char* pszPath)
    : m_key(hRoot, pszPath, TRUE) {}

const char* CRegKeyEnum::Next() {
    DWORD nIndex = DWORD(m_nIndex++);
    char szName[kNameChars];
    DWORD cchName = kNameChars;
    if (!m_key.Get() ||
        RegEnumKeyExA(m_key.Get(), nIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        m_strCurrent.clear();
        return nullptr;
    }
    m_strCurrent.assign(szName, cchName);
    return m_strCurrent.c_str();
}

const char* CRegKeyEnum::GetCurrent() const { return m_strCurrent.empty() ? nullptr : m_strCurrent.c_str(); }
