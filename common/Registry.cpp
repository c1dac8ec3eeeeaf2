#include "common/Registry.h"

#include "common/RegKey.h"

#include <new>
#include <vector>

namespace {

constexpr REGSAM kWriteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
constexpr DWORD kDeleteNameChars = 512;

// The name of the subkey at nIndex; false at the end of the list or on any error.
bool SubKeyName(HKEY hKey, DWORD nIndex, char (&szName)[kDeleteNameChars]) {
    DWORD cchName = kDeleteNameChars;
    return RegEnumKeyExA(hKey, nIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void DeleteChildTree(HKEY hParent, const char* pszChild);

// Deletes every key below the opened key. Each deleted child moves the next into its place;
// a child that stays where it was could not be deleted and is stepped over, so the walk
// always ends.
void DeleteChildren(HKEY hOpened) {
    char szChild[kDeleteNameChars];
    char szAgain[kDeleteNameChars];
    for (DWORD nIndex = 0; SubKeyName(hOpened, nIndex, szChild);) {
        DeleteChildTree(hOpened, szChild);
        if (SubKeyName(hOpened, nIndex, szAgain) && lstrcmpA(szAgain, szChild) == 0) ++nIndex;
    }
}

// Deletes parent\child with every key below it (without a child: only what is below the
// parent), through handles relative to the parent: no path is built, so nothing is
// allocated and a save's deletions cannot stop half-way.
void DeleteChildTree(HKEY hParent, const char* pszChild) {
    HKEY hOpened = nullptr;
    if (RegOpenKeyExA(hParent, pszChild, 0, kWriteAccess, &hOpened) != ERROR_SUCCESS) return;
    DeleteChildren(hOpened);
    RegCloseKey(hOpened);
    if (pszChild) RegDeleteKeyA(hParent, pszChild);
}

}  // namespace

HKEY RegOpenOrCreateKey(HKEY hRoot, const char* pszSubKey, BYTE bOpenOnly) {
    if (!pszSubKey) return hRoot;
    HKEY hKey = nullptr;
    LONG rc = bOpenOnly ? RegOpenKeyExA(hRoot, pszSubKey, 0, KEY_READ, &hKey)
                        : RegCreateKeyExA(hRoot, pszSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr,
                                          &hKey, nullptr);
    return rc == ERROR_SUCCESS ? hKey : nullptr;
}

int RegKeyExists(HKEY hRoot, const char* pszSubKey) {
    CRegKey key(hRoot, pszSubKey, TRUE);
    return key.Get() ? 1 : 0;
}

DWORD RegReadDWORD(HKEY hRoot, const char* pszSubKey, const char* pszValueName, DWORD dwDefault) {
    if (!RegKeyExists(hRoot, pszSubKey)) return dwDefault;
    CRegKey key(hRoot, pszSubKey, TRUE);
    if (!key.Get()) return dwDefault;
    BYTE bytes[4] = {};  // a shorter value leaves the high bytes zero
    DWORD cb = sizeof(bytes);
    if (RegQueryValueExA(key.Get(), pszValueName, nullptr, nullptr, bytes, &cb) != ERROR_SUCCESS) return dwDefault;
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

CString RegReadString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const char* pszDefault) {
    if (!RegKeyExists(hRoot, pszSubKey)) return CString(pszDefault);
    CRegKey key(hRoot, pszSubKey, TRUE);
    if (!key.Get()) return CString(pszDefault);
    DWORD cb = 0;
    if (RegQueryValueExA(key.Get(), pszValueName, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS)
        return CString(pszDefault);
    try {
        // The extra byte stays zero, so the text always ends inside the buffer.
        std::vector<BYTE> buffer(size_t(cb) + 1, 0);
        if (RegQueryValueExA(key.Get(), pszValueName, nullptr, nullptr, buffer.data(), &cb) != ERROR_SUCCESS)
            return CString(pszDefault);
        return CString(reinterpret_cast<const char*>(buffer.data()));
    } catch (const std::bad_alloc&) {
        return CString(pszDefault);
    }
}

int RegWriteDWORD(HKEY hRoot, const char* pszSubKey, const char* pszValueName, DWORD dwValue) {
    CRegKey key(hRoot, pszSubKey, FALSE);
    if (!key.Get()) return 0;
    const BYTE bytes[4] = {BYTE(dwValue), BYTE(dwValue >> 8), BYTE(dwValue >> 16), BYTE(dwValue >> 24)};
    return RegSetValueExA(key.Get(), pszValueName, 0, REG_DWORD, bytes, sizeof(bytes)) == ERROR_SUCCESS ? 1 : 0;
}

int RegWriteString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const char* pszText) {
    if (!pszValueName) {
        // The root itself is never deleted: a NULL subkey would name it.
        if (!hRoot || !pszSubKey) return 0;
        return RegDeleteKeyA(hRoot, pszSubKey) == ERROR_SUCCESS ? 1 : 0;
    }
    CRegKey key(hRoot, pszSubKey, FALSE);
    if (!key.Get()) return 0;
    LONG rc = pszText ? RegSetValueExA(key.Get(), pszValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszText),
                                       DWORD(lstrlenA(pszText) + 1))
                      : RegDeleteValueA(key.Get(), pszValueName);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

void RegDeleteKeyTree(HKEY hRoot, const char* pszSubKey) { DeleteChildTree(hRoot, pszSubKey); }
