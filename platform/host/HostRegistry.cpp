/*
 * Writes values under HKLM, either to stay or for the life of a CScopedRegDword, which saves the
 * old value in its constructor and puts it back in its destructor. Both paths open the key through
 * OpenOrCreate, which creates a missing key.
 */
#include "platform/host/HostRegistry.h"

#include "framework/UniqueHandle.h"
#include "platform/host/HostError.h"

namespace {

CUniqueKey OpenOrCreate(const std::string& strKey) {
    HKEY hKey = nullptr;
    LONG rc = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, strKey.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                nullptr, &hKey, nullptr);
    // Registry calls return their error code directly, so GetLastError is not used here.
    if (rc != ERROR_SUCCESS)
        throw CHostError("cannot open HKLM\\" + strKey + " (error " + std::to_string(rc) + ")");
    return CUniqueKey(hKey);
}

void WriteDword(HKEY hKey, const std::string& strKey, const char* pszValue, DWORD dwValue) {
    LONG rc = ::RegSetValueExA(hKey, pszValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
    if (rc != ERROR_SUCCESS)
        throw CHostError("cannot write " + std::string(pszValue) + " under HKLM\\" + strKey + " (error " +
                         std::to_string(rc) + ")");
}

}  // namespace

void AnnounceSessionLogging() {
    CUniqueKey key = OpenOrCreate(kHostSettingsKey);
    WriteDword(key.Get(), kHostSettingsKey, kSessionLoggingCapableValue, 1);
}

CScopedRegDword::CScopedRegDword(const char* pszKey, const char* pszValue, DWORD dwValue)
    : m_strKey(pszKey), m_strValue(pszValue) {
    CUniqueKey key = OpenOrCreate(m_strKey);
    DWORD cb = 0;
    // The first query gives only the size and type, the second the data. The value is kept as raw
    // bytes with its type, so one that was not a REG_DWORD is restored as it was.
    if (::RegQueryValueExA(key.Get(), pszValue, nullptr, &m_dwType, nullptr, &cb) == ERROR_SUCCESS) {
        m_oldData.resize(cb);
        m_bHadValue = ::RegQueryValueExA(key.Get(), pszValue, nullptr, &m_dwType,
                                         reinterpret_cast<BYTE*>(&m_oldData[0]), &cb) == ERROR_SUCCESS;
        m_oldData.resize(cb);
    }
    // Comes last: the old value must be saved before it is overwritten. If this throws, the
    // destructor does not run.
    WriteDword(key.Get(), m_strKey, pszValue, dwValue);
}

CScopedRegDword::~CScopedRegDword() {
    HKEY hKey = nullptr;
    // Opens without creating: if the key is gone there is nothing to restore, and a destructor
    // should not throw.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_strKey.c_str(), 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return;
    CUniqueKey key(hKey);
    if (m_bHadValue)
        ::RegSetValueExA(hKey, m_strValue.c_str(), 0, m_dwType, reinterpret_cast<const BYTE*>(m_oldData.data()),
                         DWORD(m_oldData.size()));
    else
        ::RegDeleteValueA(hKey, m_strValue.c_str());
}
