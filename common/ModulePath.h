// The module's own handle and folder.
#pragma once

#include <windows.h>

#include <string>

// The module that holds the given address (the allocation base of its memory region).
HMODULE GetModuleFromAddress(const void* pAddress);
// The module this code is linked into: the framework's, which is linked into the same one.
HMODULE GetThisModule();
// The folder of the module's file (null: the program's) with its trailing backslash; empty
// when the name cannot be read in full, has no backslash or nothing after it.
std::string GetModuleFolder(HMODULE hModule);
// Writes this module's folder with its trailing backslash; false, and the buffer untouched,
// when the name cannot be read, has no backslash or nothing after it, or does not fit.
bool GetModuleDirectory(char* pszBuffer, size_t cchBuffer);
