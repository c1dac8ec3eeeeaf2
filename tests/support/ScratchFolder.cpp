#include "tests/support/ScratchFolder.h"

#include <windows.h>

#include <atomic>
#include <fstream>

namespace {

std::atomic<unsigned> g_nextId{0};

}  // namespace

void RemoveTestFolder(const std::string& strFolder) {
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA((strFolder + "*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTestFolder(strFolder + name + "\\");
            else
                ::DeleteFileA((strFolder + name).c_str());
        } while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryA(strFolder.c_str());
}

// Numbered within the process: a test may hold several at once.
CScratchFolder::CScratchFolder() {
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    m_strPath = std::string(temp) + "znt-tests." + std::to_string(::GetCurrentProcessId()) + "." +
                std::to_string(++g_nextId);
    RemoveTestFolder(Folder());
    ::CreateDirectoryA(m_strPath.c_str(), nullptr);
}

CScratchFolder::~CScratchFolder() { RemoveTestFolder(Folder()); }

std::string CScratchFolder::Write(const std::string& strName, const std::string& strContent) const {
    std::string path = File(strName);
    WriteTestFile(path, strContent);
    return path;
}

std::string CScratchFolder::MakeFolder(const std::string& strName) const {
    std::string path = File(strName);
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

void WriteTestFile(const std::string& strPath, const std::string& strBytes) {
    std::ofstream(strPath, std::ios::binary) << strBytes;
}
