// The files of a bases folder as the engine and the updater both see them: which names are
// bases files, in which order, and reading one whole.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The folder and the name with one separator between them; the folder may end in one.
std::string JoinPath(const std::string& strFolder, const std::string& strName);

// The folder's "*.znb" files, in name order; none when it cannot be listed.
std::vector<WIN32_FIND_DATAA> ListBasesFiles(const std::string& strFolder);

// Reads the whole file: ERROR_SUCCESS, or the system's error (ERROR_FILE_TOO_LARGE when it
// holds more than cbMax bytes). The content is untouched on failure.
DWORD ReadSmallFile(const std::string& strPath, size_t cbMax, std::string& strContent);
