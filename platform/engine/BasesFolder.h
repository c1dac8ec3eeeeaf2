// The bases folder: loading every valid one of its files, and a stamp that shows a change.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Bases.h"

// The bases of every valid file in the folder, files in name order; malformed, oversized and
// unreadable files are skipped. Never null: without any valid file the bases are empty.
std::shared_ptr<const CBases> LoadBasesFolder(const std::string& strFolder);

// Names, sizes and write times of the folder's bases files: equal stamps, nothing changed.
std::string BasesFolderStamp(const std::string& strFolder);
