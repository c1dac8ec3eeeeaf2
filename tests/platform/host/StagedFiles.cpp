#include "StagedFiles.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/BasesFile.h"

std::string StageFolder() {
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    folder.resize(folder.find_last_of('\\') + 1);
    std::string relative = ZNT_STAGE_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    char full[MAX_PATH];
    n = ::GetFullPathNameA((folder + relative).c_str(), sizeof full, full, nullptr);
    return std::string(full, n) + "\\";
}

// The sample comes from the staged bases themselves, so the repository keeps no second copy.
InfectedSample StagedInfectedSample() {
    std::ifstream file(StageFolder() + "bin\\Bases\\main.znb", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<CBasesFile> bases = ParseBasesFile(text.str());
    if (bases)
        for (const CSignature& signature : bases->signatures)
            if (signature.nKind == 1) return InfectedSample{signature.strPattern, signature.strName};
    throw std::runtime_error("the staged bases hold no signature of an infected file");
}

CScratchFolder::CScratchFolder() {
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    m_strPath = std::string(temp) + "host_tests." + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(m_strPath.c_str(), nullptr);
}

CScratchFolder::~CScratchFolder() {
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA((m_strPath + "*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            ::DeleteFileA((m_strPath + found.cFileName).c_str());
        } while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryA(m_strPath.c_str());
}

std::string CScratchFolder::Write(const std::string& strName, const std::string& strBytes) {
    std::string path = m_strPath + strName;
    std::ofstream(path, std::ios::binary) << strBytes;
    return path;
}
