// What the host tests use from the staged deployment, and copies of it.
#pragma once

#include <string>

#include "tests/support/ScratchFolder.h"

// The staged deployment folder, with its trailing backslash.
std::string StageFolder();

// A file that the staged default bases detect as infected, with the threat name they give.
struct InfectedSample {
    std::string strBytes;
    std::string strThreat;
};
InfectedSample StagedInfectedSample();

// Copies the folder's files and subfolders into another folder (both with their trailing
// backslash); false when any of them could not be copied.
bool CopyFolder(const std::string& strFrom, const std::string& strTo);
