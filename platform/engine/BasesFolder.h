// The bases folder: its "*.znb" files, loading every valid one, and a stamp that shows a
// change. The updater stand-in reads and installs bases files with the same helpers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Bases.h"

// The folder and the name with one separator between them; the folder may end in one.
std::string JoinPath(const std::string& strFolder, const std::string& strName);

// The folder's "*.znb" files, in name order; none when it cannot be listed.
std::vector<WIN32_FIND_DATAA> ListBasesFiles(const std::string& strFolder);

// Reads the whole file: ERROR_SUCCESS, or the system's error (ERROR_FILE_TOO_LARGE when it
// holds more than cbMax bytes). The content is untouched on failure.
DWORD ReadSmallFile(const std::string& strPath, size_t cbMax, std::string& strContent);

// The bases of every valid file in the folder, files in name order; malformed, oversized and
// unreadable files are skipped. Never null: without any valid file the bases are empty.
std::shared_ptr<const CBases> LoadBasesFolder(const std::string& strFolder);

// Names, sizes and write times of the folder's bases files: equal stamps, nothing changed.
std::string BasesFolderStamp(const std::string& strFolder);
