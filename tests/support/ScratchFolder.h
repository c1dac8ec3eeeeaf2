// CScratchFolder: a fresh folder under the temporary folder for one test, removed with
// everything in it when the object goes.
#pragma once

#include <string>

class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::string& Path() const { return m_strPath; }       // without a trailing backslash
    std::string Folder() const { return m_strPath + "\\"; }    // with it
    std::string File(const std::string& strName) const { return Folder() + strName; }
    // Creates the file or folder below this one and returns its path.
    std::string Write(const std::string& strName, const std::string& strContent) const;
    std::string MakeFolder(const std::string& strName) const;

private:
    std::string m_strPath;
};

// Writes the bytes as the whole file.
void WriteTestFile(const std::string& strPath, const std::string& strBytes);
// Removes the folder (with its trailing backslash) with everything in it.
void RemoveTestFolder(const std::string& strFolder);
