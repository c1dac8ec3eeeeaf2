// The update source: the folder that the settings file next to the library names.
#pragma once

#include <windows.h>

#include <string>

constexpr char kUpdSettingsFileName[] = "UpdSdk.ini";

// Reads the line "Source=<folder>" of the settings file; a relative folder is taken from
// strBaseFolder. S_OK and the folder's full path in strSource; otherwise the system's error
// for a file that cannot be read, or HRESULT_FROM_WIN32(ERROR_BAD_CONFIGURATION) for one that
// names no usable folder, with strSource untouched.
HRESULT ReadUpdateSource(const std::string& strSettingsPath, const std::string& strBaseFolder, std::string& strSource);
