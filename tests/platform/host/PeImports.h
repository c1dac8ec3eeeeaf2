// ImportedModules: the DLL names in a PE file's import and delay-import tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Nothing when the file cannot be read or is no 32-bit PE image.
std::optional<std::vector<std::string>> ImportedModules(const std::string& strPath);
