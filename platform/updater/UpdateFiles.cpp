#include "platform/updater/UpdateFiles.h"

#include <algorithm>
#include <cstring>

#include "common/UniqueHandle.h"

namespace {

constexpr char kBasesExtension[] = ".znb";

// "*.znb" also finds longer extensions through their short names; check the real one.
bool HasBasesExtension(const char* pszName) {
    size_t n = strlen(pszName), nExt = sizeof(kBasesExtension) - 1;
    return n > nExt && lstrcmpiA(pszName + n - nExt, kBasesExtension) == 0;
}

}  // namespace

std::string JoinPath(const std::string& strFolder, const std::string& strName) {
    std::string path = strFolder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path + strName;
}

bool IsFolder(const std::string& strPath) {
    DWORD dwAttributes = GetFileAttributesA(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListBasesFileNames(const std::string& strFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    CUniqueFind find(FindFirstFileA(JoinPath(strFolder, "*.znb").c_str(), &fd));
    if (!find) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && HasBasesExtension(fd.cFileName))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(find.Get(), &fd));
    std::sort(names.begin(), names.end());
    return names;
}

DWORD ReadSmallFile(const std::string& strPath, size_t cbMax, std::string& strContent) {
    CUniqueFile file(CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return GetLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return GetLastError();
    if (static_cast<ULONGLONG>(size.QuadPart) > cbMax) return ERROR_FILE_TOO_LARGE;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD cbRead = 0;
    if (!text.empty() && !ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &cbRead, nullptr))
        return GetLastError();
    if (cbRead != text.size()) return ERROR_READ_FAULT;  // the file shrank while it was read
    strContent = std::move(text);
    return ERROR_SUCCESS;
}

DWORD WriteWholeFile(const std::string& strPath, const std::string& strContent) {
    DWORD dwError = ERROR_SUCCESS;
    {
        CUniqueFile file(CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return GetLastError();
        DWORD cbWritten = 0;
        if (!WriteFile(file.Get(), strContent.data(), static_cast<DWORD>(strContent.size()), &cbWritten, nullptr) ||
            !FlushFileBuffers(file.Get()))
            dwError = GetLastError();
        else if (cbWritten != strContent.size())
            dwError = ERROR_WRITE_FAULT;
    }
    if (dwError != ERROR_SUCCESS) DeleteFileA(strPath.c_str());
    return dwError;
}

DWORD MoveIntoPlace(const std::string& strFrom, const std::string& strTo) {
    // No MOVEFILE_COPY_ALLOWED: a copy across volumes would show a half-written file.
    if (MoveFileExA(strFrom.c_str(), strTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ERROR_SUCCESS;
    return GetLastError();
}
