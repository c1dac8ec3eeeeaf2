// Registry access: reads with a caller-given default, writes, and deletion of key trees.
// Every call opens the key it needs and closes it again; the caller's root key is never
// closed. Reads never fail towards the caller: whatever goes wrong gives the default.
#pragma once

#include <windows.h>

#include "framework/String.h"

// The opened or created key; the root itself when subkey is NULL; NULL on failure.
// With bOpenOnly the key is opened for reading only and never created.
HKEY RegOpenOrCreateKey(HKEY hRoot, const char* pszSubKey, BYTE bOpenOnly);

// 1 when root\subkey can be opened for reading, else 0.
int RegKeyExists(HKEY hRoot, const char* pszSubKey);

// Any value type of at most 4 bytes is read as a little-endian DWORD; a shorter value
// is zero-extended. A missing key or value, or a longer value, gives the default.
DWORD RegReadDWORD(HKEY hRoot, const char* pszSubKey, const char* pszValueName, DWORD dwDefault);
// Any value type is read as text up to its first zero byte. A read never creates a key.
CString RegReadString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const char* pszDefault);

// 1 on success, 0 on failure. Missing keys along the path are created.
int RegWriteDWORD(HKEY hRoot, const char* pszSubKey, const char* pszValueName, DWORD dwValue);
// A NULL text deletes the value; a NULL value name deletes the key root\subkey itself,
// which fails (0) while it has subkeys, and for a NULL root or a NULL subkey.
int RegWriteString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const char* pszText);

// Deletes root\subkey with every key below it; nothing happens when it cannot be opened.
// A subkey that cannot be deleted is left in place with its parent, and the others go.
void RegDeleteKeyTree(HKEY hRoot, const char* pszSubKey);
