// File operations of an update: reading small files, listing bases files, and the two-step install.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder and the name with one separator between them; the folder may end in one.
std::string JoinPath(const std::string& strFolder, const std::string& strName);
bool IsFolder(const std::string& strPath);
// The names of the folder's "*.znb" files, in name order; none when it cannot be listed.
std::vector<std::string> ListBasesFileNames(const std::string& strFolder);

// Reads the whole file: ERROR_SUCCESS, or the system's error (ERROR_FILE_TOO_LARGE when it
// holds more than cbMax bytes). The content is untouched on failure.
DWORD ReadSmallFile(const std::string& strPath, size_t cbMax, std::string& strContent);
// Writes the content as the whole file and flushes it to disk: ERROR_SUCCESS, or the
// system's error, with no file left behind.
DWORD WriteWholeFile(const std::string& strPath, const std::string& strContent);
// Renames the complete file into place, replacing an older one in a single step, so a
// reader sees either the old file or the new one: ERROR_SUCCESS or the system's error.
// The source stays where it was on failure.
DWORD MoveIntoPlace(const std::string& strFrom, const std::string& strTo);
