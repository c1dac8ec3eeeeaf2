// File operations of an update beside the bases folder's own (reading, listing): the two-step install.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/engine/BasesFolderFiles.h"

bool IsFolder(const std::string& strPath);
// Writes the content as the whole file and flushes it to disk: ERROR_SUCCESS, or the
// system's error, with no file left behind.
DWORD WriteWholeFile(const std::string& strPath, const std::string& strContent);
// Renames the complete file into place, replacing an older one in a single step, so a
// reader sees either the old file or the new one: ERROR_SUCCESS or the system's error.
// The source stays where it was on failure.
DWORD MoveIntoPlace(const std::string& strFrom, const std::string& strTo);
