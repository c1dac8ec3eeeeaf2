// Registry values kept protected at rest: text sealed with the machine-bound data
// protection API and stored as REG_BINARY, never as readable text.
#pragma once

#include <windows.h>

#include <string>

// Stores the text protected under root\subkey; an empty text is stored as an empty value.
// When the text cannot be protected the value is deleted rather than written in the clear.
// True when the protected value was written.
bool WriteProtectedString(HKEY hRoot, const char* pszSubKey, const char* pszValueName, const std::string& text);

// The text of a protected value, or of a plain REG_SZ value as it stands; the default when
// the value is missing, of another type or cannot be unprotected on this machine.
std::string ReadProtectedString(HKEY hRoot, const char* pszSubKey, const char* pszValueName,
                                const std::string& def);
