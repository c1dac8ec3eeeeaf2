// Loading a system DLL by its bare file name from the system folder only, so that the
// DLL search path (the program's and the current folder) cannot supply a planted file.
#pragma once

#include <windows.h>

// Null (with the system's error) when it cannot be loaded; ERROR_INVALID_PARAMETER for a
// name that holds a path.
HMODULE AfxLoadSystemLibrary(const char* pszFileName);
