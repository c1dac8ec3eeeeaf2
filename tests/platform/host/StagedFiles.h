// What the host tests use from the staged deployment, and scratch files of their own.
#pragma once

#include <string>

// The staged deployment folder, with its trailing backslash.
std::string StageFolder();

// A file that the staged default bases detect as infected, with the threat name they give.
struct InfectedSample {
    std::string strBytes;
    std::string strThreat;
};
InfectedSample StagedInfectedSample();

// A fresh folder under the temporary folder, removed with everything in it when the object goes.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Writes the file and returns its full path.
    std::string Write(const std::string& strName, const std::string& strBytes);
    const std::string& Path() const { return m_strPath; }  // with its trailing backslash

private:
    std::string m_strPath;
};

// Writes the bytes as the whole file.
void WriteTestFile(const std::string& strPath, const std::string& strBytes);

// Copies the folder's files and subfolders into another folder (both with their trailing
// backslash); false when any of them could not be copied.
bool CopyFolder(const std::string& strFrom, const std::string& strTo);
