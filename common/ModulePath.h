// The module's own handle and folder.
#pragma once

#include <windows.h>

// The module that holds the given address (the allocation base of its memory region).
HMODULE GetModuleFromAddress(const void* pAddress);
// The module this code is linked into.
HMODULE GetThisModule();
// Writes the module's folder with its trailing backslash; false, and the buffer untouched,
// when the name cannot be read, has no backslash or nothing after it, or does not fit.
bool GetModuleDirectory(char* pszBuffer, size_t cchBuffer);
